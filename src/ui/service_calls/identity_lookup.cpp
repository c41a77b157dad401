/*
 * Runs identity lookups to their end on the calling thread. `look_up_identity_codes` drives one
 * coroutine on an io_context of its own and hands each outcome to a callback;
 * `verify_identity_code` uses it for a single code and folds the outcome or the failure into one
 * event. Capturing locals by reference works because the loop is run before either function
 * returns.
 */
#include "ui/service_calls/identity_lookup.h"

// GCC 12 takes the frame allocation of an asio coroutine for a mismatched new/delete pair (a known
// false positive).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <exception>
#include <system_error>
#include <utility>

#include "service/client.h"
#include "util/asio.h"
#include "util/encoding.h"

namespace ui {
namespace {

// Rethrowing is how an exception_ptr is read. It must not be null, which the completion handler
// checks before calling.
std::string describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown failure";
}

}  // namespace

// An empty return means the run completed, not that each code was found: a failed lookup reaches
// `found` as an error and the loop goes on.
std::optional<IdentityLookupFailure> look_up_identity_codes(std::optional<std::string> rendezvous,
                                                            const std::vector<std::string>& codes,
                                                            const IdentityFound& found) {
  using Stage = IdentityLookupFailure::Stage;
  // Optional so that construction can be caught while the context outlives the try block.
  std::optional<asio::io_context> io;
  try {
    io.emplace(1);
  } catch (const std::exception& e) {
    return IdentityLookupFailure{Stage::Runtime, e.what()};
  }
  auto client = service::ServiceClient::build(std::move(rendezvous));
  if (!client) return IdentityLookupFailure{Stage::Client, client.error().chain()};
  room::IdentityClient identities(std::move(*client));

  std::optional<IdentityLookupFailure> failure;
  // Only queued here; nothing is asked until `run` below. An exception from `found` ends the loop,
  // leaves the remaining codes unasked and becomes a Runtime failure.
  asio::co_spawn(
      *io,
      [&]() -> asio::awaitable<void> {
        for (const std::string& code : codes) {
          // In a statement of its own: GCC 12 destroys temporaries of a co_await expression twice.
          auto op = identities.get(code);
          util::Result<room::IdentityRecord> outcome = co_await std::move(op);
          found(code, std::move(outcome));
        }
      },
      [&](std::exception_ptr error) {
        if (error) failure = IdentityLookupFailure{Stage::Runtime, describe(error)};
      });
  try {
    io->run();
  } catch (const std::exception& e) {
    failure = IdentityLookupFailure{Stage::Runtime, e.what()};
  }
  return failure;
}

UiEvent::PairedDeviceFound verify_identity_code(std::string_view rendezvous, std::string code) {
  std::optional<std::string> base;
  // A value of only blanks leaves `base` unset.
  if (auto trimmed = util::trim(rendezvous); !trimmed.empty()) base = std::string(trimmed);
  UiEvent::PairedDeviceFound found{code, std::optional<std::string>()};
  auto failure = look_up_identity_codes(
      std::move(base), {code}, [&](const std::string&, util::Result<room::IdentityRecord> outcome) {
        if (outcome)
          found.result = std::move(*outcome);
        else
          found.result = std::optional<std::string>(outcome.error().chain());
      });
  // Replaces whatever the callback stored. Only Runtime errors get the prefix; a Client error
  // keeps its own text.
  if (failure) {
    std::string text = failure->stage == IdentityLookupFailure::Stage::Runtime
                           ? "could not start verification runtime: " + failure->error
                           : failure->error;
    found.result = std::optional<std::string>(std::move(text));
  }
  return found;
}

}  // namespace ui
