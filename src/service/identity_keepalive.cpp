#include "service/identity_keepalive.h"

// GCC 12 takes the frame allocation of a long asio coroutine for a mismatched new/delete pair (a
// known false positive).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <cstdlib>

#include "core/engine_events.h"
#include "core/identity.h"
#include "core/output.h"
#include "service/identity_client.h"
#include "service/settings.h"
#include "service/staged_pickup.h"

namespace service {
namespace {

constexpr std::string_view kMachineMismatch = "403 Forbidden machine_mismatch";
constexpr std::string_view kRemoved = "404 Not Found";

bool contains(const std::string& text, std::string_view marker) {
  return text.find(marker) != std::string::npos;
}

bool code_taken(const std::string& text) {
  return contains(text, "already exists") || contains(text, "409 Conflict");
}

class IdentityKeepAlive {
 public:
  IdentityKeepAlive(ServiceClient client, IdentityKeepAliveInputs in, KeepAliveOutput out)
      : identities_(std::move(client)), in_(std::move(in)), out_(std::move(out)) {
    if (!in_.machine_id_hash) in_.machine_id_hash = engine::machine_id_hash();
    if (in_.known_edit_token && in_.known_edit_token->empty()) in_.known_edit_token.reset();
  }

  asio::awaitable<void> run() {
    bool started = co_await start();
    if (started) co_await keep_alive();
  }

 private:
  Clock& clock() { return identities_.service().clock(); }
  const std::string& code() const { return in_.identity_code; }

  void report_token() {
    if (in_.token_channel || std::getenv("KAVRI_IDENTITY_TOKEN_IPC")) {
      out_.status("REMOTE_IDENTITY_TOKEN\t" + token_);
    }
  }

  void failed(const std::string& error) {
    out_.status("REMOTE_IDENTITY_FAILED\t" + engine::safe_log_line(error));
    engine::events::print(engine::events::IdentityFailed{code_taken(error), error});
  }

  asio::awaitable<util::Result<std::string>> register_now(const std::string& ticket) {
    // The call is made in a statement of its own: GCC 12 destroys temporaries of a co_await
    // expression twice.
    auto op = identities_.register_code(code(), in_.device_name, in_.endpoint_id, ticket,
                                        in_.machine_id_hash, std::string(kClientVersion));
    co_return co_await std::move(op);
  }

  asio::awaitable<util::Result<uint64_t>> heartbeat(const std::string& token,
                                                    const std::string& ticket) {
    auto op = identities_.heartbeat(code(), token, in_.device_name, ticket, in_.machine_id_hash,
                                    std::string(kClientVersion));
    co_return co_await std::move(op);
  }

  // The start phase; false when the task ends.
  asio::awaitable<bool> start() {
    while (true) {
      std::string ticket = in_.ticket();
      std::string error;
      bool was_heartbeat = bool(in_.known_edit_token);
      if (was_heartbeat) {
        auto beat = co_await heartbeat(*in_.known_edit_token, ticket);
        if (beat) {
          token_ = *in_.known_edit_token;
        } else {
          error = beat.error().chain();
        }
      } else {
        auto registered = co_await register_now(ticket);
        if (registered) {
          token_ = *registered;
        } else {
          error = registered.error().chain();
        }
      }
      if (error.empty()) {
        out_.log("identity code " + code() + " is online");
        report_token();
        out_.status("REMOTE_IDENTITY_ONLINE");
        co_return true;
      }
      if (was_heartbeat) {
        if (contains(error, kMachineMismatch)) {
          out_.status("REMOTE_IDENTITY_MACHINE_MISMATCH");
          co_return false;
        }
        if (contains(error, kRemoved)) {
          out_.log("identity code " + code() + " was removed; registering it again");
          in_.known_edit_token.reset();
          continue;
        }
      }
      out_.log("WARNING: identity startup request failed for " + code() + ": " + error);
      if (code_taken(error)) {
        failed(error);
        co_return false;
      }
      out_.status("REMOTE_IDENTITY_OFFLINE");
      co_await clock().sleep(kIdentityStartRetryDelay);
    }
  }

  asio::awaitable<void> keep_alive() {
    while (true) {
      co_await clock().sleep(kIdentityInterval);
      std::string ticket = in_.ticket();
      auto beat = co_await heartbeat(token_, ticket);
      if (beat) {
        out_.log("identity heartbeat refreshed for " + code());
        out_.status("REMOTE_IDENTITY_ONLINE");
        if (*beat > 0) co_await pickup(*beat);
        continue;
      }
      std::string error = beat.error().chain();
      if (contains(error, kMachineMismatch)) {
        out_.status("REMOTE_IDENTITY_MACHINE_MISMATCH");
        co_return;
      }
      out_.log("WARNING: identity heartbeat failed for " + code() + ": " + error);
      if (!contains(error, kRemoved)) {
        out_.status("REMOTE_IDENTITY_OFFLINE");
        continue;
      }
      out_.log("identity code " + code() + " was removed; registering it again");
      auto registered = co_await register_now(ticket);
      if (registered) {
        token_ = *registered;
        out_.log("identity code " + code() + " was registered again");
        report_token();
        out_.status("REMOTE_IDENTITY_ONLINE");
        continue;
      }
      std::string again = registered.error().chain();
      out_.log("WARNING: identity re-registration failed for " + code() + ": " + again);
      if (code_taken(again)) {
        failed(again);
        co_return;
      }
      out_.status("REMOTE_IDENTITY_OFFLINE");
    }
  }

  asio::awaitable<void> pickup(uint64_t pending) {
    out_.log("STAGING_PENDING\t" + std::to_string(pending));
    if (!in_.staged_pickup) co_return;
    StagedPickupRequest request{in_.rendezvous_url, code(), token_, in_.secret_key_hex,
                                in_.receive_folder};
    auto op = in_.staged_pickup(std::move(request));
    auto pass = co_await std::move(op);
    if (!pass) {
      out_.log("WARNING: staged-file retrieval failed: " + pass.error().chain());
    } else if (*pass > 0) {
      out_.log("received " + std::to_string(*pass) + " staged file(s)");
    }
  }

  room::IdentityClient identities_;
  IdentityKeepAliveInputs in_;
  KeepAliveOutput out_;
  std::string token_;
};

}  // namespace

asio::awaitable<void> run_persistent_receiver_identity(util::Result<ServiceClient> client,
                                                       IdentityKeepAliveInputs inputs,
                                                       KeepAliveOutput out) {
  if (!client) {
    std::string error = client.error().chain();
    out.log("WARNING: identity service is unavailable: " + error);
    out.status("REMOTE_IDENTITY_FAILED\t" + engine::safe_log_line(error));
    // The desktop shows this one to its user, in the window's language.
    engine::events::print(engine::events::IdentityFailed{
        code_taken(error), error, engine::events::detail_parts(client.error())});
    co_return;
  }
  IdentityKeepAlive task(std::move(*client), std::move(inputs), std::move(out));
  co_await task.run();
}

}  // namespace service
