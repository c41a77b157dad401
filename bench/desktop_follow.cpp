// How closely the desktop's sending card follows the receiver. The real desktop (the desktop
// tests' lab: an X server, a private session bus and a screen reader's bus of its own) runs in a
// network namespace of its own and sends one file to a command-line receiver in another namespace,
// across the WAN benchmark's delay line with a rate limit. The card's progress text is read over
// the accessibility bus every 100 ms, the receiver's "item-progress-bytes:" lines and its partial
// file's size are taken with time stamps, and the lag is the time by which the card's value
// trails the receiver's at the same byte count. With --resume-at, the desktop's send child is
// killed once the receiver holds that share of the file and the file is sent again through the
// window, which resumes it; with --stall-secs as well, the delay line is stopped for that long
// instead, so that the send child itself loses the connection and dials again. The card's rate
// and time left are then read beside the receiver's.
// See bench/README.md.
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "conditions.h"
#include "file_drop.h"
#include "integration/desktop/accessible_tree.h"
#include "integration/desktop/desktop_lab.h"
#include "integration/desktop/lan_peers.h"
#include "support/netns.h"
#include "support/process.h"
#include "util/encoding.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using desktop_lab::AccessibilityBus;
using desktop_lab::AccessibleNode;
using desktop_lab::Desktop;
using desktop_lab::Home;
using desktop_lab::Lab;

constexpr const char* kReceiverName = "Follow R";
constexpr int kWidth = 1160, kHeight = 790;
// The delay line's point-to-point addresses: the desktop's side and the receiver's.
constexpr const char* kSenderAddress = "10.60.0.1";
constexpr const char* kReceiverAddress = "10.60.0.2";

struct Options {
  uint64_t mib = 100;
  int rate_mbit = 100;
  int delay_ms = 10;  // one way
  int queue_ms = 50;
  int rounds = 1;
  std::string work = fs::temp_directory_path();
  std::string shots;  // folder for the mid-transfer picture and the samples, empty for none
  std::string desktop = KAVRI_BINARY;  // another build's executable, for a before and after
  // The six CPUs used are this one and the five after it, so that a run can keep off CPUs that
  // other work holds.
  int first_cpu = 0;
  int resume_at = 0;   // percent of the file after which the first send is killed; 0: no resume
  int stall_secs = 0;  // with resume_at: the delay line stops this long instead of the kill
  pid_t line_pid = 0;
};

// CPUs `from`-`to` counted from the run's first CPU, as taskset takes them.
std::string cpus(const Options& options, int from, int to) {
  if (from == to) return std::to_string(options.first_cpu + from);
  return fmt::format("{}-{}", options.first_cpu + from, options.first_cpu + to);
}

const auto kStart = std::chrono::steady_clock::now();
double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count();
}

struct Sample {
  double t = 0;
  uint64_t bytes = 0;
  // For the card's readings: half its display step (the card shows one decimal of its unit), so
  // that a value the receiver has passed by less than that still rounds to what the card shows.
  uint64_t half_step = 0;
};

// The command-line receiver, read all the while on a thread of its own: every line is stamped
// when it arrives, and the partial file's size is looked at every 20 ms.
class Receiver {
 public:
  Receiver(const test_support::ProcessSpec& spec, fs::path inbox)
      : inbox_(std::move(inbox)),
        child_(spec),
        reader_([this](std::stop_token stop) { run(stop); }) {}

  std::optional<std::string> ticket() {
    std::lock_guard lock(mutex_);
    return ticket_;
  }
  bool exited() const { return exited_; }
  std::vector<Sample> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<Sample> partial() {
    std::lock_guard lock(mutex_);
    return partial_;
  }
  std::string output() {
    std::lock_guard lock(mutex_);
    return child_.out() + child_.err();
  }

 private:
  void run(std::stop_token stop) {
    size_t seen = 0;
    double next_look = 0;
    uint64_t last_size = 0;
    for (bool done = false; !done && !stop.stop_requested();) {
      child_.pump(5ms);
      done = child_.exited();
      const double now = seconds_now();
      std::lock_guard lock(mutex_);
      const std::string& out = child_.out();
      for (size_t end; (end = out.find('\n', seen)) != std::string::npos; seen = end + 1) {
        const std::string line = out.substr(seen, end - seen);
        unsigned long long done_bytes = 0, total = 0;
        if (std::sscanf(line.c_str(), "item-progress-bytes: %llu/%llu", &done_bytes, &total) == 2)
          lines_.push_back({now, done_bytes});
        if (line.starts_with("kn1.") && !ticket_) ticket_ = line;
      }
      if (now >= next_look) {
        next_look = now + 0.02;
        uint64_t size = 0;
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(inbox_, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored))
          if (it->is_regular_file(ignored)) size = std::max<uint64_t>(size, it->file_size(ignored));
        if (size != last_size) partial_.push_back({now, size});
        last_size = size;
      }
    }
    exited_ = true;
  }

  fs::path inbox_;
  std::mutex mutex_;
  test_support::Child child_;
  std::optional<std::string> ticket_;
  std::vector<Sample> lines_, partial_;
  std::atomic<bool> exited_ = false;
  std::jthread reader_;  // last: it stops before the child goes
};

// The ticket with only the delay line's address of the receiver, so that the desktop dials
// across the line.
std::optional<std::string> across_the_line(const std::string& ticket) {
  auto decoded = util::base64url_decode(std::string_view(ticket).substr(4));
  if (!decoded) return std::nullopt;
  auto doc = nlohmann::json::parse(decoded->begin(), decoded->end(), nullptr, false);
  if (doc.is_discarded() || !doc.contains("addrs")) return std::nullopt;
  nlohmann::json kept = nlohmann::json::array();
  for (const auto& addr : doc["addrs"])
    if (addr.is_object() && addr.value("Ip", "").starts_with(std::string(kReceiverAddress) + ":"))
      kept.push_back(addr);
  if (kept.empty()) return std::nullopt;
  doc["addrs"] = kept;
  return "kn1." + util::base64url_encode(doc.dump());
}

struct Shown {
  uint64_t bytes = 0;
  uint64_t half_step = 0;
};

// "40.3 MB / 100.0 MB transferred · 40% overall": the bytes shown first, as the card rounds them.
std::optional<Shown> shown_bytes(const std::string& text) {
  static const std::regex form(R"(^([0-9.]+) (B|KB|MB|GB) / .* transferred · [0-9]+% overall$)");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return std::nullopt;
  const std::map<std::string, double> unit = {
      {"B", 1}, {"KB", 1024.0}, {"MB", 1048576.0}, {"GB", 1073741824.0}};
  const double size = unit.at(m[2]);
  return Shown{uint64_t(std::stod(m[1]) * size), m[2] == "B" ? 0 : uint64_t(size * 0.05)};
}

// When the receiver had `bytes`, between its samples; none before its first sample.
std::optional<double> reached_at(const std::vector<Sample>& reference, uint64_t bytes) {
  for (size_t i = 0; i < reference.size(); ++i) {
    if (reference[i].bytes < bytes) continue;
    if (i == 0) return std::nullopt;
    const Sample& a = reference[i - 1];
    const Sample& b = reference[i];
    return a.t + (b.t - a.t) * double(bytes - a.bytes) / double(b.bytes - a.bytes);
  }
  return std::nullopt;
}

// What the receiver had at time t, between its samples.
double bytes_at(const std::vector<Sample>& reference, double t) {
  for (size_t i = 1; i < reference.size(); ++i)
    if (reference[i].t >= t) {
      const Sample& a = reference[i - 1];
      const Sample& b = reference[i];
      return double(a.bytes) + double(b.bytes - a.bytes) * (t - a.t) / (b.t - a.t);
    }
  return reference.empty() ? 0 : double(reference.back().bytes);
}

struct Spread {
  double median = NAN, p90 = NAN, max = NAN;
  size_t count = 0;
};
Spread spread(std::vector<double> values) {
  Spread s;
  s.count = values.size();
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  s.median = values[values.size() / 2];
  s.p90 = values[std::min(values.size() - 1, size_t(double(values.size()) * 0.9))];
  s.max = values.back();
  return s;
}

struct Lags {
  Spread age, update, behind_mib;
  // The age counted from when the receiver had more than would round to the value shown: what a
  // card with the display's one decimal could at best have shown sooner.
  Spread beyond_rounding;
};

// The card's samples against one reference of the receiver, while the transfer runs: how old the
// value shown is at each reading (the time since the receiver had it), the same for the readings
// that show a new value, and how many MiB the card shows less than the receiver has.
Lags lags(const std::vector<Sample>& card, const std::vector<Sample>& reference, uint64_t total) {
  std::vector<double> age, update, behind, beyond;
  uint64_t previous = 0;
  for (const Sample& s : card) {
    const bool fresh = s.bytes != previous;
    previous = s.bytes;
    if (s.bytes == 0 || s.bytes >= total) continue;
    auto at = reached_at(reference, s.bytes);
    if (!at) continue;
    age.push_back(std::max(0.0, s.t - *at));
    if (fresh) update.push_back(std::max(0.0, s.t - *at));
    behind.push_back(std::max(0.0, bytes_at(reference, s.t) - double(s.bytes)) / 1048576.0);
    // Not yet had more than rounds to the value: as current as the card can show.
    auto passed = reached_at(reference, s.bytes + s.half_step);
    beyond.push_back(passed ? std::max(0.0, s.t - *passed) : 0.0);
  }
  return {spread(age), spread(update), spread(behind), spread(beyond)};
}

std::string seconds_text(const Spread& s) {
  return fmt::format("median {:.2f} s, p90 {:.2f}, max {:.2f} (n={})", s.median, s.p90, s.max,
                     s.count);
}

void make_file(const fs::path& path, uint64_t size) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 random(7);
  std::vector<uint64_t> block(1 << 17);
  for (uint64_t left = size; left > 0;) {
    for (auto& word : block) word = random();
    const uint64_t n = std::min<uint64_t>(left, block.size() * sizeof(uint64_t));
    out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(n));
    left -= n;
  }
}

std::string here(const Lab& lab, const std::string& command, const std::string& ns) {
  return desktop_lab::run_apart(lab.display(), command, ns);
}

void click(const Lab& lab, const std::string& ns, const AccessibleNode& node) {
  here(lab, fmt::format("xdotool mousemove {} {} click 1", node.centre_x(), node.centre_y()), ns);
}

// The desktop's own process once the wrappers have made way for `program`.
bool wait_for_exec(pid_t pid, const std::string& program) {
  return desktop_lab::wait_until(
      [&] {
        std::error_code ignored;
        return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ignored) ==
               fs::canonical(program, ignored);
      },
      10s);
}

// "Speed 34.9 MB/s" as bytes per second, the card's "About 1 min 3 s remaining" as seconds.
std::optional<double> shown_rate(const std::string& text) {
  static const std::regex form(R"(^Speed ([0-9.]+) (B|KB|MB)/s$)");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return std::nullopt;
  const double unit = m[2] == "MB" ? 1048576.0 : m[2] == "KB" ? 1024.0 : 1.0;
  return std::stod(m[1]) * unit;
}
std::optional<double> shown_left(const std::string& text) {
  static const std::regex form(R"(^About (?:([0-9]+) min )?([0-9]+) s remaining$)");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return std::nullopt;
  return (m[1].matched ? std::stod(m[1]) * 60 : 0.0) + std::stod(m[2]);
}

// The engine children of the desktop that send, by pid.
std::vector<pid_t> send_children(pid_t desktop) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    int parent = 0;
    char state = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
    if (parent != desktop) continue;
    std::ifstream cmdline(entry.path() / "cmdline");
    std::string args((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    if (args.find(std::string("\0send\0", 6)) != std::string::npos) found.push_back(std::stoi(pid));
  }
  return found;
}

// The card's rate and time left against the receiver's file over the `window` seconds before
// each reading: the ratios card / real, after the first seconds of the resumed send.
struct ResumedReadings {
  Spread rate_ratio, left_ratio;
  double real_rate_mib = NAN, card_rate_mib = NAN, real_left = NAN, card_left = NAN;
};

struct Round {
  std::string failure;
  std::optional<ResumedReadings> resumed;
  Lags by_lines, by_partial;
  double card_done_after = NAN;  // from the receiver's last byte to the card's 100 %
  double transfer_seconds = NAN;
};

// One send through the window, from the drop of the file to the card's 100 %.
Round one_round(const Options& options, const Lab& lab, AccessibilityBus& reader,
                const std::string& a, const std::string& b, const fs::path& work,
                const fs::path& file, uint64_t total, int round) {
  Round result;
  const fs::path inbox = work / fmt::format("in-{}", round);
  const fs::path receiver_home = work / fmt::format("receiver-home-{}", round);
  fs::create_directories(inbox);
  fs::create_directories(receiver_home);
  test_support::ProcessSpec spec;
  spec.program = "/usr/bin/taskset";
  spec.args = {"-c",    cpus(options, 3, 4), KAVRI_BINARY, "recv",
               "--out", inbox.string(),      "--no-relay"};
  // The first send is killed: the receiver stays for the second, which resumes its partial.
  if (options.resume_at > 0) spec.args.push_back("--loop");
  spec.env["HOME"] = receiver_home.string();
  spec.env["XDG_CONFIG_HOME"] = receiver_home.string();
  spec.env["XDG_DATA_HOME"] = receiver_home.string();
  spec.timeout = 30min;
  Receiver receiver(netns::inside(b, spec), inbox);
  std::optional<std::string> ticket;
  desktop_lab::wait_until([&] { return (ticket = receiver.ticket()).has_value(); }, 20s);
  const auto line_ticket = ticket ? across_the_line(*ticket) : std::nullopt;
  if (!line_ticket) {
    result.failure = "the receiver gave no ticket with the line's address: " + receiver.output();
    return result;
  }
  auto announcer = desktop_lab::announce_devices(
      a, {{fmt::format("followreceiver{}", round), kReceiverName, *line_ticket}}, work);

  Home home;
  home.write_settings({{"closeAction", "exit"},
                       {"language", "en"},
                       {"connectionMode", "direct"},
                       {"deviceName", "Follow S"},
                       {"allowLanDiscovery", "true"},
                       {"notifications", "false"},
                       {"recvOut", (work / "desktop-in").string()},
                       {"sendQuickGuideDismissed", "true"},
                       {"stagingQuickGuideDismissed", "true"},
                       {"windowX", "0"},
                       {"windowY", "0"},
                       {"windowWidth", std::to_string(kWidth)},
                       {"windowHeight", std::to_string(kHeight)}});
  std::vector<std::string> env = reader.env();
  env.push_back("KAVRI_RENDEZVOUS_URL=http://127.0.0.1:9");
  desktop_lab::Launch launch;
  launch.program = options.desktop;
  Desktop desktop(lab, home, env, a, launch);
  if (!desktop.wait_for_lifecycle(desktop_lab::kShown, 60s) ||
      !wait_for_exec(desktop.process().pid(), options.desktop)) {
    result.failure = "the desktop showed no window";
    return result;
  }
  // The desktop and the engine children it starts from now on: the sending computer's CPUs.
  netns::sh("taskset -a -p -c " + cpus(options, 1, 2) + " " +
            std::to_string(desktop.process().pid()) + " >/dev/null");
  auto pump = [&](std::chrono::milliseconds d) {
    const auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) desktop.process().pump(20ms);
  };
  std::optional<uint32_t> window;
  desktop_lab::wait_until(
      [&] {
        desktop.process().pump(1ms);
        window = desktop_lab::find_window(lab.display(), "RarorUvud");
        auto info = window ? desktop_lab::window_info(lab.display(), *window) : std::nullopt;
        return info && info->viewable;
      },
      30s);
  if (!window) {
    result.failure = "no main window";
    return result;
  }
  pump(2s);
  // Drops the file, picks the receiver and presses Send; the failure's text, empty when sent.
  auto send_through_window = [&]() -> std::string {
    if (std::string dropped = desktop_bench::drop_files(lab.display(), *window, 600, 300, {file});
        !dropped.empty())
      return "drop: " + dropped;
    auto nearby = reader.wait_for("Nearby (1)", desktop_lab::kRoleRadioButton, 30s);
    if (!nearby) return "the receiver was not listed nearby: " + reader.dump();
    click(lab, a, *nearby);
    auto listed = reader.wait_for(kReceiverName, 0, 10s);
    if (!listed) return "no card of the receiver: " + reader.dump();
    click(lab, a, *listed);
    pump(1s);
    std::optional<AccessibleNode> send;
    for (const auto& node : reader.showing())
      if (node.name == "Send" && node.x > 900 && (!send || node.y > send->y)) send = node;
    if (!send) return "no Send button: " + reader.dump();
    click(lab, a, *send);
    return {};
  };
  if (std::string failed = send_through_window(); !failed.empty()) {
    result.failure = failed;
    return result;
  }
  double resumed_at = NAN;
  if (options.resume_at > 0) {
    const uint64_t cut = total / 100 * uint64_t(options.resume_at);
    if (!desktop_lab::wait_until(
            [&] {
              desktop.process().pump(1ms);
              auto grown = receiver.partial();
              return !grown.empty() && grown.back().bytes >= cut;
            },
            20min)) {
      result.failure = "the receiver never held the share to cut at: " + receiver.output();
      return result;
    }
    if (options.stall_secs > 0) {
      // The same send goes on once its connection is lost and dialled again.
      ::kill(options.line_pid, SIGSTOP);
      std::cout << fmt::format("stopped the delay line at {:.1f} MiB for {} s\n",
                               double(receiver.partial().back().bytes) / 1048576.0,
                               options.stall_secs)
                << std::flush;
      pump(std::chrono::seconds(options.stall_secs));
      ::kill(options.line_pid, SIGCONT);
    } else {
      const auto children = send_children(desktop.process().pid());
      if (children.empty()) {
        result.failure = "no send child to kill";
        return result;
      }
      for (pid_t child : children) ::kill(child, SIGKILL);
      std::cout << fmt::format("killed the send child at {:.1f} MiB\n",
                               double(receiver.partial().back().bytes) / 1048576.0)
                << std::flush;
      // The failed card leaves the list a few seconds after its end.
      pump(8s);
      if (std::string failed = send_through_window(); !failed.empty()) {
        result.failure = "again: " + failed;
        return result;
      }
    }
    resumed_at = seconds_now();
  }

  // The card's progress text, read every 100 ms until the card shows the whole file; after a
  // resume its rate and time left every 500 ms as well.
  std::vector<Sample> card;
  struct RateReading {
    double t, rate, left;
  };
  std::vector<RateReading> rates;
  double next_rate = 0;
  std::optional<AccessibleNode> progress;
  bool pictured = options.shots.empty();
  double done_at = NAN;
  const double began = seconds_now();
  for (double next = began; seconds_now() - began < 1800;) {
    desktop.process().pump(1ms);
    if (!progress) {
      for (const auto& node : reader.showing())
        if (shown_bytes(node.name)) progress = node;
    } else if (auto name = reader.name_now(*progress); !name || !shown_bytes(*name)) {
      progress.reset();
    } else {
      const Shown shown = *shown_bytes(*name);
      const uint64_t bytes = shown.bytes;
      card.push_back({seconds_now(), shown.bytes, shown.half_step});
      if (!pictured && bytes * 5 >= total * 2) {
        pictured = true;
        here(lab,
             "import -window root " + options.shots + fmt::format("/desktop_follow_{}.png", round),
             a);
      }
      if (bytes >= total && std::isnan(done_at)) done_at = seconds_now();
    }
    if (!std::isnan(resumed_at) && seconds_now() >= next_rate && std::isnan(done_at)) {
      next_rate = seconds_now() + 0.5;
      std::optional<double> rate, left;
      for (const auto& node : reader.showing()) {
        if (auto r = shown_rate(node.name)) rate = r;
        if (auto l = shown_left(node.name)) left = l;
      }
      if (rate && left) rates.push_back({seconds_now(), *rate, *left});
    }
    if (!std::isnan(done_at) && seconds_now() - done_at > 1) break;
    if (receiver.exited() && seconds_now() - began > 5 && card.empty()) break;
    // A send that failed leaves no card for long; a receiver kept for a resume never exits.
    if (!progress && !card.empty() && seconds_now() - card.back().t > 15) break;
    next += 0.1;
    const double wait = next - seconds_now();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }
  desktop_lab::wait_until([&] { return receiver.exited(); }, 20s);
  const auto lines = receiver.lines();
  const auto partial = receiver.partial();
  if (card.empty() || lines.empty()) {
    result.failure = fmt::format("{} card readings, {} receiver lines: {}", card.size(),
                                 lines.size(), receiver.output());
    return result;
  }
  if (!options.shots.empty()) {
    std::ofstream csv(options.shots + fmt::format("/desktop_follow_{}.csv", round));
    csv << "source,seconds,bytes\n";
    using Named = std::pair<const char*, const std::vector<Sample>*>;
    for (const auto& [name, samples] :
         {Named{"card", &card}, Named{"receiver-lines", &lines}, Named{"receiver-file", &partial}})
      for (const Sample& s : *samples) csv << fmt::format("{},{:.3f},{}\n", name, s.t, s.bytes);
  }
  if (!std::isnan(resumed_at)) {
    // The receiver's real rate over the 3 s before each reading and the time left at that rate,
    // from its file; readings in the resumed send's first 5 s and its last 3 s are left out.
    constexpr double kWindow = 3;
    std::vector<double> rate_ratio, left_ratio;
    ResumedReadings r;
    const double end = partial.empty() ? 0 : partial.back().t;
    for (const auto& reading : rates) {
      if (reading.t < resumed_at + 5 || reading.t > end - kWindow) continue;
      const double now = bytes_at(partial, reading.t);
      const double real = (now - bytes_at(partial, reading.t - kWindow)) / kWindow;
      if (real <= 0) continue;
      const double left = (double(total) - now) / real;
      rate_ratio.push_back(reading.rate / real);
      left_ratio.push_back(reading.left / left);
      if (std::isnan(r.real_rate_mib)) {
        r.real_rate_mib = real / 1048576.0;
        r.card_rate_mib = reading.rate / 1048576.0;
        r.real_left = left;
        r.card_left = reading.left;
      }
    }
    r.rate_ratio = spread(rate_ratio);
    r.left_ratio = spread(left_ratio);
    result.resumed = r;
  }
  result.by_lines = lags(card, lines, total);
  result.by_partial = lags(card, partial, total);
  if (auto whole = reached_at(lines, total); whole && !std::isnan(done_at))
    result.card_done_after = done_at - *whole;
  if (!partial.empty()) result.transfer_seconds = partial.back().t - partial.front().t;
  return result;
}

void print_lags(const std::string& reference, const Lags& l) {
  std::cout << fmt::format("  against the receiver's {}:\n", reference)
            << "    age of the value shown: " << seconds_text(l.age) << "\n"
            << "    age of each new value:  " << seconds_text(l.update) << "\n"
            << "    beyond the card's rounding: " << seconds_text(l.beyond_rounding) << "\n"
            << fmt::format("    MiB behind: median {:.1f}, max {:.1f}\n", l.behind_mib.median,
                           l.behind_mib.max);
}

}  // namespace

int main(int argc, char** argv) {
  bench::Conditions conditions;
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << arg << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--mib") {
      options.mib = std::stoull(value());
    } else if (arg == "--rate") {
      options.rate_mbit = std::stoi(value());
    } else if (arg == "--delay") {
      options.delay_ms = std::stoi(value());
    } else if (arg == "--rounds") {
      options.rounds = std::max(1, std::stoi(value()));
    } else if (arg == "--work") {
      options.work = value();
    } else if (arg == "--desktop") {
      options.desktop = value();
    } else if (arg == "--first-cpu") {
      options.first_cpu = std::max(0, std::stoi(value()));
    } else if (arg == "--resume-at") {
      options.resume_at = std::clamp(std::stoi(value()), 0, 95);
    } else if (arg == "--stall-secs") {
      options.stall_secs = std::max(0, std::stoi(value()));
    } else if (arg == "--shots") {
      options.shots = fs::absolute(value()).string();
    } else {
      std::cerr << "usage: desktop_follow [--mib N] [--rate MBIT] [--delay ONE_WAY_MS] "
                   "[--rounds N] [--work DIR] [--shots DIR] [--desktop OTHER-kavri-zori] "
                   "[--first-cpu N] [--resume-at PERCENT [--stall-secs N]]\n";
      return 2;
    }
  }
  if (auto why = netns::impossible({"xdotool", "import", "gcc", "taskset"}); !why.empty()) {
    std::cerr << "cannot run: " << why << "\n";
    return 2;
  }
  // This program, the X server and the buses on the sixth CPU; the delay line, sender and
  // receiver get CPUs of their own below.
  cpu_set_t own;
  CPU_ZERO(&own);
  CPU_SET(options.first_cpu + 5, &own);
  sched_setaffinity(0, sizeof own, &own);

  const fs::path work = fs::path(options.work) / fmt::format("kavri-desktop-follow-{}", getpid());
  fs::create_directories(work);
  const std::string built = netns::sh("gcc -O2 -o " + (work / "delayline").string() +
                                      " " KAVRI_SOURCE_DIR "/bench/wan/delayline.c 2>&1");
  if (built.starts_with("ERROR")) {
    std::cerr << built;
    return 2;
  }
  netns::Namespaces spaces;
  const std::string tag = netns::unique_tag();
  const std::string a = "kzfa" + tag, b = "kzfb" + tag;
  if (!spaces.add(a) || !spaces.add(b) || !spaces.run("ip -n " + a + " link set lo multicast on") ||
      !spaces.run("ip -n " + a + " route add 224.0.0.0/4 dev lo")) {
    std::cerr << spaces.failure() << "\n";
    return 2;
  }
  const std::string line_spec =
      fmt::format("{},0,{},{}", options.delay_ms, options.rate_mbit, options.queue_ms);
  test_support::ProcessSpec line;
  line.program = "/usr/bin/taskset";
  line.args = {"-c", cpus(options, 0, 0), (work / "delayline").string(), a, b, line_spec};
  line.timeout = 24h;
  test_support::Child delay_line(line);
  if (!delay_line.wait_for_output("ready", 10s) ||
      !spaces.run(fmt::format("ip -n {} addr add {} peer {} dev dla", a, kSenderAddress,
                              kReceiverAddress)) ||
      !spaces.run(fmt::format("ip -n {} addr add {} peer {} dev dlb", b, kReceiverAddress,
                              kSenderAddress))) {
    std::cerr << "delay line: " << delay_line.err() << spaces.failure() << "\n";
    return 2;
  }

  options.line_pid = delay_line.pid();
  const fs::path file = work / "payload.bin";
  const uint64_t total = options.mib << 20;
  make_file(file, total);
  ::sync();
  std::cout << fmt::format(
                   "desktop follow: {}, {} MiB from the desktop to `recv` across a delay line of "
                   "{} Mbit/s, {} ms one way ({} ms RTT), queue {} ms\n",
                   options.desktop, options.mib, options.rate_mbit, options.delay_ms,
                   2 * options.delay_ms, options.queue_ms)
            << std::flush;
  int failed = 0;
  {
    Lab lab(true);
    AccessibilityBus reader(lab);
    for (int round = 1; round <= options.rounds; ++round) {
      Round r = one_round(options, lab, reader, a, b, work, file, total, round);
      if (!r.failure.empty()) {
        std::cout << fmt::format("round {}: FAILED: {}\n", round, r.failure);
        ++failed;
        continue;
      }
      std::cout << fmt::format(
          "round {}: file grew for {:.1f} s; card at 100 % {:.2f} s after "
          "the receiver's last byte line\n",
          round, r.transfer_seconds, r.card_done_after);
      if (r.resumed) {
        const ResumedReadings& s = *r.resumed;
        std::cout << fmt::format(
            "  resumed: card rate / real rate median {:.3f}, p90 {:.3f}, max {:.3f} (n={}); "
            "card time left / real median {:.3f}, p90 {:.3f}, max {:.3f}; first reading: card "
            "{:.1f} MiB/s, {:.0f} s left, receiver {:.1f} MiB/s, {:.0f} s left\n",
            s.rate_ratio.median, s.rate_ratio.p90, s.rate_ratio.max, s.rate_ratio.count,
            s.left_ratio.median, s.left_ratio.p90, s.left_ratio.max, s.card_rate_mib, s.card_left,
            s.real_rate_mib, s.real_left);
      }
      print_lags("progress lines (every second)", r.by_lines);
      print_lags("partial file size (every 20 ms)", r.by_partial);
      std::cout << std::flush;
    }
  }
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return failed ? 1 : 0;
}
