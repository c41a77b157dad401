/*
 * Turns the process arguments into one typed command and runs it. run_cli first strips the log
 * pairs, then parse_command picks an option walk by the first word; only after that are the log
 * files opened, tracing started and the command dispatched. Each walk begins with the
 * forgotten-value check, lets parse_relay mark the words it took, and reads the rest into an
 * options struct whose defaults stand for whatever was not given. Trouble leaves a walk in two
 * ways: a ShowUsage value prints the usage text and ends the process with status 2, while
 * util::fail travels back to the caller of run_cli as an error.
 */
#include "engine/cli.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include <fmt/format.h>
#include <ngtcp2/ngtcp2.h>

#include "core/output.h"
#include "core/trace_log.h"
#include "engine/log_guard.h"
#include "platform/platform_word.h"
#include "service/room_code.h"
#include "util/encoding.h"

namespace engine {

const char* const kUsageText =
    "usage:\n"
    "  kavri-zori host --room-code <CODE> [--tries N] [--probe-secs N] [--observe-secs N] "
    "[--bind-port PORT] [--no-relay|--lan-only] [--relay-url URL]... [--rendezvous-url URL] "
    "[--log FILE]\n"
    "  kavri-zori pull --room <CODE> [--out DIR] [--bind-port PORT] [--no-relay|--lan-only] "
    "[--relay-url URL]... [--rendezvous-url URL] [--log FILE]\n"
    "  kavri-zori recv [--out DIR] [--bind-port PORT] [--no-relay|--lan-only] [--relay-url URL]... "
    "[--loop] [--claim CODE] [--identity-code CODE] [--identity-token TOKEN] [--manual-accept] "
    "[--log FILE]\n"
    "  kavri-zori send <ticket> <file-or-folder> [<file-or-folder> ...] [--text-file PATH] "
    "[--image PATH] [same options]\n";

void usage(std::string_view problem) {
  // _Exit skips the stdio buffers, so output printed earlier would be lost without this flush.
  std::fflush(stdout);
  std::string text_buffer = problem.empty() ? std::string() : std::string(problem) + "\n";
  text_buffer += kUsageText;
  std::string_view text = text_buffer;
  // write may take only part of the text, so the loop goes on with the rest. An error or a zero
  // return gives up on the message, and the status is still 2.
  while (!text.empty()) {
    ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n <= 0) break;
    text.remove_prefix(size_t(n));
  }
  std::_Exit(2);
}

namespace {

// Unsigned decimal with an optional leading "+", as the command line's numbers are written.
template <typename T>
util::Result<T> parse_unsigned(std::string_view text) {
  // A lone "+" gets past this test and fails the next one as an invalid digit, while empty text
  // has a message of its own. A second sign, as in "++5", is caught by the digit loop.
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  else if (text.empty())
    return util::fail("cannot parse integer from empty string");
  if (text.empty()) return util::fail("invalid digit found in string");
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return util::fail("invalid digit found in string");
    uint64_t digit = uint64_t(c - '0');
    // Tested before the multiplication, so value never passes T's maximum. For uint16_t, "65535"
    // arrives here with value 6553 and digit 5, and (65535 - 5) / 10 is 6553, which fits; a last
    // digit of 6 lowers the bound to 6552 and the number is refused.
    if (value > (std::numeric_limits<T>::max() - digit) / 10) {
      return util::fail("number too large to fit in target type");
    }
    value = value * 10 + digit;
  }
  return T(value);
}

// A number that does not read is bad usage: its problem line is the option's error text and the
// parser's reason.
template <typename T>
std::optional<ShowUsage> read_number(std::string_view text, const char* error_text, T& slot) {
  // T is deduced from the slot, so the field's type sets the range: a uint16_t port refuses 65536,
  // a uint32_t count takes it. The slot is written only on success.
  auto value = util::with_context(parse_unsigned<T>(text), error_text);
  if (!value) return ShowUsage{value.error().chain()};
  slot = *value;
  return std::nullopt;
}

constexpr const char* kBadBindPort = "bad --bind-port (expected 0-65535)";

std::string needs_value(std::string_view option) {
  return util::quoted(option) + " needs a value";
}

// The words of one command's options, and which of them take the next word as their value.
struct OptionWords {
  std::vector<std::string_view> with_value;
  std::vector<std::string_view> flags;
  bool has(std::string_view word) const {
    return std::find(with_value.begin(), with_value.end(), word) != with_value.end() ||
           std::find(flags.begin(), flags.end(), word) != flags.end();
  }
  bool takes_value(std::string_view word) const {
    return std::find(with_value.begin(), with_value.end(), word) != with_value.end();
  }
};

// These tables serve value_taken_by_option alone; the walks compare the words themselves, so a new
// option has to go into both. The relay words are listed although parse_relay reads them, since
// they too can land where a value was expected. "--room" is a plain flag for recv but takes a code
// in pull and send.
const OptionWords kRecvWords{
    {"--out", "--bind-port", "--claim", "--room-code", "--room-token", "--identity-code",
     "--identity-token", "--rendezvous-url", "--relay-url"},
    {"--loop", "--room", "--manual-accept", "--no-relay", "--lan-only"}};
const OptionWords kHostWords{{"--room-code", "--tries", "--probe-secs", "--observe-secs",
                              "--bind-port", "--rendezvous-url", "--relay-url"},
                             {"--no-relay", "--lan-only"}};
const OptionWords kPullWords{{"--room", "--out", "--bind-port", "--rendezvous-url", "--relay-url"},
                             {"--no-relay", "--lan-only"}};
const OptionWords kSendWords{
    {"--tries", "--probe-secs", "--observe-secs", "--bind-port", "--text-file", "--image", "--room",
     "--expected-peer-id", "--rendezvous-url", "--relay-url"},
    {"--plan-stdin", "--cancel-stdin", "--no-relay", "--lan-only"}};

// An option followed by another of the command's options has lost its value: "--out --no-relay"
// is a forgotten folder, not a folder named "--no-relay" (which would also turn the relay off).
std::optional<ShowUsage> value_taken_by_option(const std::vector<std::string>& args,
                                               const OptionWords& words) {
  // A value option in last place has no next word to compare, so it is left to the walks.
  for (size_t i = 1; i + 1 < args.size(); ++i) {
    if (!words.takes_value(args[i])) continue;
    if (words.has(args[i + 1])) {
      return ShowUsage{needs_value(args[i]) + ", but " + util::quoted(args[i + 1]) +
                       " is an option of " + args[0]};
    }
    ++i;
  }
  return std::nullopt;
}

util::Result<CliCommand> parse_recv(const std::vector<std::string>& args) {
  if (auto bad = value_taken_by_option(args, kRecvWords)) return *bad;
  KZ_TRY(ParsedRelay relay, parse_relay(args, 1));
  RecvOptions o;
  o.relay = relay.choice;
  for (size_t i = 1; i < args.size(); ++i) {
    // Words that parse_relay took are skipped by position, so consumed has to be indexed like
    // args. Among the others a repeated option overwrites the earlier one, and a bare word ends in
    // the unknown-option branch.
    if (relay.consumed[i]) continue;
    const std::string& a = args[i];
    bool has_value = i + 1 < args.size();
    // Fills an optional field and moves i onto the value, so that the loop's own increment reaches
    // the next option. False means the option was the last word, and the slot is left untouched.
    auto value_option = [&](std::optional<std::string>& slot) -> bool {
      if (!has_value) return false;
      slot = args[++i];
      return true;
    };
    auto no_value = [&] { return ShowUsage{needs_value(a)}; };
    if (a == "--loop") {
      o.loop = true;
    } else if (a == "--room") {
      o.room = true;
    } else if (a == "--manual-accept") {
      o.manual_accept = true;
    } else if (a == "--out") {
      if (!has_value) return no_value();
      o.out_dir = args[++i];
    } else if (a == "--bind-port") {
      if (!has_value) return no_value();
      if (auto bad = read_number(args[++i], kBadBindPort, o.bind_port)) return *bad;
    } else if (a == "--claim") {
      if (!value_option(o.claim_code)) return no_value();
    } else if (a == "--room-code") {
      if (!value_option(o.room_code)) return no_value();
    } else if (a == "--room-token") {
      if (!value_option(o.room_token)) return no_value();
    } else if (a == "--identity-code") {
      if (!value_option(o.identity_code)) return no_value();
    } else if (a == "--identity-token") {
      if (!value_option(o.identity_token)) return no_value();
    } else if (a == "--rendezvous-url") {
      if (!value_option(o.rendezvous_url)) return no_value();
    } else {
      return ShowUsage{"unknown recv option " + util::quoted(a)};
    }
  }
  // Checked after the walk, so the order in which the options were typed does not matter. These
  // conflicts are errors and not ShowUsage, so the usage text is not printed for them.
  if (o.room && o.claim_code) return util::fail("--room and --claim are mutually exclusive");
  if (o.loop && o.claim_code) {
    return util::fail("--claim accepts one transfer per room and cannot be combined with --loop");
  }
  return o;
}

util::Result<CliCommand> parse_host(const std::vector<std::string>& args) {
  if (auto bad = value_taken_by_option(args, kHostWords)) return *bad;
  KZ_TRY(ParsedRelay relay, parse_relay(args, 1));
  // Comes before the option walk, so LAN-only mode is refused with this reason even when a later
  // option is unknown.
  if (relay.choice.kind == RelayChoice::Kind::LanOnly) {
    return util::fail(
        "LAN-only mode cannot create an internet pairing room; use LAN device discovery instead");
  }
  HostOptions o;
  o.relay = relay.choice;
  std::optional<std::string> room_code;
  for (size_t i = 1; i < args.size(); ++i) {
    if (relay.consumed[i]) continue;
    const std::string& a = args[i];
    bool known = a == "--room-code" || a == "--tries" || a == "--probe-secs" ||
                 a == "--observe-secs" || a == "--bind-port" || a == "--rendezvous-url";
    // Every option left to this walk takes a value, so one bounds test serves them all and lets
    // the next line read args[++i].
    if (!known || i + 1 >= args.size()) return ShowUsage{"unknown host option " + util::quoted(a)};
    // The reference a stays bound to the option while i moves on to its value, so the comparisons
    // below still test the option.
    const std::string& v = args[++i];
    if (a == "--room-code") {
      room_code = v;
    } else if (a == "--tries") {
      if (auto bad = read_number(v, "bad --tries", o.tries)) return *bad;
    } else if (a == "--probe-secs") {
      if (auto bad = read_number(v, "bad --probe-secs", o.probe_secs)) return *bad;
    } else if (a == "--observe-secs") {
      if (auto bad = read_number(v, "bad --observe-secs", o.observe_secs)) return *bad;
    } else if (a == "--bind-port") {
      if (auto bad = read_number(v, kBadBindPort, o.bind_port)) return *bad;
    } else {
      // Only "--rendezvous-url" can get here. An option added to known without a branch of its own
      // would be stored as the URL.
      o.rendezvous_url = v;
    }
  }
  if (!room_code) return util::fail("host requires --room-code <6–8 letters or digits>");
  o.room_code = room::normalize_code(*room_code);
  // The length is measured on the normalised code, the form that is stored: seven characters pass,
  // five or nine are refused. The CodeFormat kind lets a caller tell this error from others.
  if (o.room_code.size() < 6 || o.room_code.size() > 8) {
    return util::fail(util::Error("bad --room-code (expected 6–8 letters or digits)")
                          .with_kind(util::ErrorKind::CodeFormat));
  }
  return o;
}

util::Result<CliCommand> parse_pull(const std::vector<std::string>& args) {
  if (auto bad = value_taken_by_option(args, kPullWords)) return *bad;
  KZ_TRY(ParsedRelay relay, parse_relay(args, 1));
  if (relay.choice.kind == RelayChoice::Kind::LanOnly) {
    return util::fail(
        "LAN-only mode cannot receive through a remote pairing room; use LAN device discovery "
        "instead");
  }
  PullOptions o;
  o.relay = relay.choice;
  std::optional<std::string> room_code;
  for (size_t i = 1; i < args.size(); ++i) {
    if (relay.consumed[i]) continue;
    const std::string& a = args[i];
    // As in parse_host, each of these takes a value, and the last branch below relies on this list
    // leaving it nothing but "--rendezvous-url".
    bool known = a == "--room" || a == "--out" || a == "--bind-port" || a == "--rendezvous-url";
    if (!known || i + 1 >= args.size()) return ShowUsage{"unknown pull option " + util::quoted(a)};
    const std::string& v = args[++i];
    if (a == "--room") {
      room_code = v;
    } else if (a == "--out") {
      o.out_dir = v;
    } else if (a == "--bind-port") {
      if (auto bad = read_number(v, kBadBindPort, o.bind_port)) return *bad;
    } else {
      o.rendezvous_url = v;
    }
  }
  if (!room_code) return util::fail("pull requires --room <CODE>");
  // Unlike host, pull neither normalises the code nor checks its length here.
  o.room_code = *room_code;
  return o;
}

// Every option `send` takes, for the line that refuses another one: the usage text leaves most of
// them to "[same options]".
constexpr const char* kSendOptionList =
    "--tries, --probe-secs, --observe-secs, --bind-port, --text-file, --image, --plan-stdin, "
    "--cancel-stdin, --room, --expected-peer-id, --rendezvous-url, --no-relay, --lan-only or "
    "--relay-url";

// The options of `send` that take the next word as their value. The room and relay options reach
// the walk only where no value followed them; "--log" only as the very last word.
bool is_send_value_option(std::string_view word) {
  for (std::string_view option :
       {"--tries", "--probe-secs", "--observe-secs", "--bind-port", "--text-file", "--image",
        "--room", "--expected-peer-id", "--rendezvous-url", "--relay-url", "--log"}) {
    if (word == option) return true;
  }
  return false;
}

util::Result<CliCommand> parse_send(const std::vector<std::string>& args) {
  if (auto bad = value_taken_by_option(args, kSendWords)) return *bad;
  KZ_TRY(ParsedRelay relay, parse_relay(args, 1));
  service::SendRoomArgs room = service::parse_send_room(args);
  SendCommandOptions o;
  o.args = args;
  o.relay = relay.choice;
  o.consumed.resize(args.size());
  // The relay and room readers each go over the full word list, and the walk sees only what
  // neither took. Both mark arrays must cover every index of args.
  for (size_t i = 0; i < args.size(); ++i) o.consumed[i] = relay.consumed[i] || room.consumed[i];
  o.room_code = room.room_code;
  o.rendezvous_url = room.rendezvous_url;
  o.expected_peer_id = room.expected_peer_id;

  if (relay.choice.kind == RelayChoice::Kind::LanOnly && o.room_code) {
    return util::fail(
        "LAN-only mode cannot resolve a remote pairing code; select a device discovered over LAN");
  }
  // parse_send_room reports no error of its own, so an option that is present while its field is
  // still unset is treated as one without a value.
  auto occurs = [&](std::string_view word) {
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == word) return true;
    }
    return false;
  };
  if (occurs("--room") && !o.room_code) return ShowUsage{needs_value("--room")};
  if (occurs("--rendezvous-url") && !o.rendezvous_url) {
    return ShowUsage{needs_value("--rendezvous-url")};
  }
  if (occurs("--expected-peer-id") && !o.expected_peer_id) {
    return ShowUsage{needs_value("--expected-peer-id")};
  }
  if (o.expected_peer_id && !o.room_code) {
    return util::fail("--expected-peer-id requires --room");
  }
  // Position 1 holds the ticket (or whatever the send command makes of it); the walk starts after.
  for (size_t i = 2; i < args.size(); ++i) {
    if (o.consumed[i]) continue;
    const std::string& a = args[i];
    // Past this test a value option is known to have a next word, so the branches below read
    // args[++i] without checking again.
    if (i + 1 >= args.size() && is_send_value_option(a)) {
      if (a == "--text-file" || a == "--image") return ShowUsage{a + " needs a path"};
      return ShowUsage{needs_value(a)};
    }
    if (a == "--tries") {
      if (auto bad = read_number(args[++i], "bad --tries", o.tries)) return *bad;
    } else if (a == "--probe-secs") {
      if (auto bad = read_number(args[++i], "bad --probe-secs", o.probe_secs)) return *bad;
    } else if (a == "--observe-secs") {
      if (auto bad = read_number(args[++i], "bad --observe-secs", o.observe_secs)) return *bad;
      // 540 itself passes and 541 is refused. The default of 0 needs no check, so the test sits in
      // this branch.
      if (o.observe_secs > 540) {
        return util::fail("--observe-secs must be <= 540 (receiver limit 600s)");
      }
    } else if (a == "--bind-port") {
      if (auto bad = read_number(args[++i], kBadBindPort, o.bind_port)) return *bad;
    } else if (a == "--text-file") {
      // Text files, images and plain paths share one list, which keeps the order in which they
      // were typed.
      o.sources.push_back({CliSource::Kind::TextFile, args[++i]});
    } else if (a == "--image") {
      o.sources.push_back({CliSource::Kind::Image, args[++i]});
    } else if (a == "--plan-stdin") {
      o.plan_stdin = true;
    } else if (a == "--cancel-stdin") {
      o.cancel_stdin = true;
    } else if (a.empty() || a.front() != '-') {
      // Empty words and words without a leading dash are taken as paths. A file called "-name" has
      // to be given as "./-name", or it is refused as an unknown option.
      o.sources.push_back({CliSource::Kind::FileOrFolder, a});
    } else {
      return ShowUsage{"unknown option " + util::quoted(a) + "; use " + kSendOptionList};
    }
  }
  // With "--plan-stdin" an empty source list is accepted. For "send" alone args.size() is 1, and
  // the message asks for the ticket as well.
  if (o.sources.empty() && !o.plan_stdin) {
    return ShowUsage{args.size() < 2 ? "send needs a ticket and at least one file or folder"
                                     : "send needs at least one file or folder"};
  }
  // read_number knows only the range of the type and accepts 0, so the lower bound is set here.
  if (o.tries == 0) return ShowUsage{"bad --tries: 0 (expected at least 1)"};
  return o;
}

// Settled when the engine is built: it names the architecture the binary was compiled for, which
// need not be the machine's own.
const char* target_arch() {
#if defined(__aarch64__)
  return "aarch64";
#elif defined(__x86_64__)
  return "x86_64";
#elif defined(__arm__)
  return "arm";
#else
  return "unknown";
#endif
}

// The receive folder with its missing parents. One this process cannot write into is refused at
// once rather than when the first sender is already waiting.
util::Result<void> create_dir_all(const std::string& path) {
  // An empty path would leave the message without a name at its end, so it is shown as a pair of
  // quotes.
  const std::string shown = path.empty() ? std::string("\"\"") : path;
  std::error_code ec;
  // A directory that already exists is no error here, so success says nothing about write access;
  // the next test does.
  std::filesystem::create_directories(path, ec);
  if (ec)
    return util::fail(util::Error::from_os(ec)
                          .context("create receive directory " + shown)
                          .with_kind(util::ErrorKind::FolderUnavailable));
  // Creating entries in a directory takes both write and search permission. AT_EACCESS asks for
  // the effective user and group, where the default would ask for the real ones.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return util::fail(util::Error::last_os_error()
                          .context("write into receive directory " + shown)
                          .with_kind(util::ErrorKind::FolderUnavailable));
  }
  return {};
}

}  // namespace

LogOptions take_log_options(const std::vector<std::string>& args) {
  LogOptions taken;
  for (size_t i = 0; i < args.size(); ++i) {
    // Pairs are found at any position, even before the subcommand: "--log a.txt recv --loop" keeps
    // "recv --loop" and yields a.txt. A final "--log" with no word after it stays in kept for
    // parse_command to deal with.
    if (args[i] == "--log" && i + 1 < args.size()) {
      taken.log_files.push_back(args[i + 1]);
      ++i;
      continue;
    }
    taken.kept.push_back(args[i]);
  }
  return taken;
}

// ShowUsage and ShowVersion are successful results; a failed one comes only from the subcommand
// walks.
util::Result<CliCommand> parse_command(const std::vector<std::string>& args) {
  if (args.empty()) return ShowUsage{"no command given"};
  const std::string& sub = args[0];
  if (sub == "recv") return parse_recv(args);
  if (sub == "host") return parse_host(args);
  if (sub == "pull") return parse_pull(args);
  if (sub == "send") return parse_send(args);
  if (sub == "--version" || sub == "-V") return ShowVersion{};
  // Asking for help is no mistake to point out; it gets the usage text all the same.
  if (sub == "--help" || sub == "-h") return ShowUsage{};
  return ShowUsage{"unknown command " + util::quoted(sub)};
}

std::string banner_line() {
  // The argument 0 asks ngtcp2_version for no minimum version, so it returns the linked library's
  // details and not null.
  return fmt::format("kavri-zori {} | os={} arch={} pid={} | kavri-p2p={} ngtcp2={}", KAVRI_VERSION,
                     platform::platform_word(), target_arch(), ::getpid(), KAVRI_VERSION,
                     ngtcp2_version(0)->version_str);
}

// The words are taken by value because an awaitable starts only once it is awaited or spawned,
// when a caller's temporary might be gone.
asio::awaitable<util::Result<void>> run_cli(std::vector<std::string> raw_args) {
  auto [args, log_files] = take_log_options(raw_args);
  // The arguments are read before any log file is opened: the log must not be a file the command
  // works on.
  util::Result<CliCommand> parsed = parse_command(args);
  // Reads parsed before it is moved from below. A failed parse is passed in too, since the log
  // files are opened in that case as well.
  const LogFileCheck check = log_file_check(parsed, args);
  for (const std::string& path : log_files) open_log_file(path, check);
  // Trace records go to the log file where there is one, so the files are opened first. The banner
  // follows before the parse result is acted on, and so appears for bad arguments too.
  trace::init_tracing();
  log_line(banner_line());
  KZ_CO_TRY(CliCommand command, std::move(parsed));
  // usage does not return, so a ShowUsage never reaches the tests below.
  if (auto* show = std::get_if<ShowUsage>(&command)) usage(show->problem);
  // The banner already carries the version, so nothing is left to print.
  if (std::holds_alternative<ShowVersion>(command)) co_return util::Result<void>{};
  if (auto* recv = std::get_if<RecvOptions>(&command)) {
    KZ_CO_TRY_VOID(create_dir_all(recv->out_dir));
    co_return co_await run_recv(std::move(*recv));
  }
  if (auto* host = std::get_if<HostOptions>(&command)) {
    co_return co_await run_host(std::move(*host));
  }
  if (auto* pull = std::get_if<PullOptions>(&command)) {
    KZ_CO_TRY_VOID(create_dir_all(pull->out_dir));
    co_return co_await run_pull(std::move(*pull));
  }
  // Every other alternative has been handled, so std::get cannot throw here. A new member of
  // CliCommand needs its own test above this line.
  co_return co_await run_send_command(std::move(std::get<SendCommandOptions>(command)));
}

}  // namespace engine
