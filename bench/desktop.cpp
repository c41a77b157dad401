// The desktop application as a user meets it, measured from outside: the real executable on an X
// server of its own (the desktop tests' lab) in network namespaces of its own, its state seeded
// through its own files and through fake LAN devices announcing in its namespace. Prints each
// figure beside its goal; see bench/README.md.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "conditions.h"
#include "desktop_probes.h"
#include "file_drop.h"
#include "integration/desktop/desktop_lab.h"
#include "integration/desktop/lan_peers.h"
#include "support/netns.h"
#include "support/process.h"
#include "ui/devices/favorites.h"
#include "ui/history/history_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using desktop_bench::CallTimer;
using desktop_bench::monotonic_ns;
using desktop_lab::Desktop;
using desktop_lab::Home;
using desktop_lab::Lab;

constexpr const char* kShown = "main window shown before event loop; result=ok";
constexpr const char* kTitle = "RarorUvud";
constexpr int kWidth = 1160, kHeight = 790;
// The rail's entries, 40 pixels apart from the first at the top, at x = 86.
constexpr int kRailX = 86;
int rail_y(int entry) {
  return 65 + entry * 40 + 18;
}
enum RailEntry { kSendEntry = 0, kReceiveEntry = 1, kHistoryEntry = 2 };
// The History page's search field.
constexpr int kSearchX = 765, kSearchY = 96;

struct Options {
  int idle_seconds = 60;
  int growth_minutes = 0;
  int warm_starts = 3;
  uint64_t big_mib = 1024;
  int files = 10000;
  int transfer_rounds = 2;
  int send_click_files = 20000;
  int receive_files = 20000;
  bool page_clicks = false;
  // With --desktop-only the command-line legs are left out, and a --big-mib of 0 leaves out the
  // large file: a desktop-only run of the small files alone.
  bool desktop_only = false;
  // CPUs for desktop A (and the engine children it starts) and for desktop B, as taskset reads
  // them; empty leaves them where the benchmark runs.
  std::string sender_cpus, receiver_cpus;
  // Where `perf record -g` writes 20 s of each desktop's profile from the send's click; empty for
  // none.
  std::string perf_dir;
  // Seconds the desktops sit idle before each desktop leg's click.
  int idle_before_leg = 0;
  // The time between two page clicks during a desktop leg.
  int click_interval_ms = 3000;
  std::string work = fs::temp_directory_path();
  std::set<std::string> only;
  std::string shots;  // folder for screen pictures, empty for none
  bool wants(const std::string& part) const { return only.empty() || only.count(part); }
};

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// One result line: what, the figure, the goal and whether it is met.
void report(const std::string& what, const std::string& figure, const std::string& goal,
            std::optional<bool> met) {
  std::cout << fmt::format("{:<44} {:>22}   goal {:<18} {:<5} load {}\n", what, figure, goal,
                           met ? (*met ? "ok" : "MISS") : "", load_average())
            << std::flush;
}

double ms(uint64_t ns) {
  return double(ns) / 1e6;
}

double median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
double percentile(std::vector<double> values, double p) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

uint64_t now_ms() {
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count());
}

// The wall-clock milliseconds of a lifecycle line "<date> <time>.<ms> [ui-lifecycle] ...".
std::optional<uint64_t> line_time_ms(const std::string& line) {
  std::tm tm{};
  int millis = 0;
  if (std::sscanf(line.c_str(), "%d-%d-%d %d:%d:%d.%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &millis) != 7)
    return std::nullopt;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_isdst = -1;
  return uint64_t(std::mktime(&tm)) * 1000 + uint64_t(millis);
}

// Drops the page-cache pages of the executable and of the Qt libraries, QML modules and plugins,
// so that the next start reads them from the disk again. Pages that a running process maps stay.
void evict_program_files() {
  std::vector<fs::path> files{KAVRI_BINARY};
  std::error_code ignored;
  for (const char* folder : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu/qt6"}) {
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      if (it.depth() > 4) it.disable_recursion_pending();
      const std::string name = it->path().filename().string();
      if (it->is_regular_file(ignored) &&
          (name.starts_with("libQt6") || name.starts_with("libicu") ||
           it->path().string().find("/qt6/") != std::string::npos))
        files.push_back(it->path());
    }
  }
  for (const auto& file : files) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

// The desktop's own process once the wrappers have made way for it.
bool wait_for_exec(pid_t pid) {
  return desktop_lab::wait_until(
      [&] {
        std::error_code ignored;
        return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ignored) ==
               fs::path(KAVRI_BINARY);
      },
      10s);
}

std::map<std::string, std::string> base_settings(const std::string& close_action) {
  return {{"closeAction", close_action},
          {"language", "en"},
          {"allowLanDiscovery", "true"},
          {"notifications", "false"},
          {"windowX", "0"},
          {"windowY", "0"},
          {"windowWidth", std::to_string(kWidth)},
          {"windowHeight", std::to_string(kHeight)}};
}

const std::vector<std::string> kDesktopEnv = {"KAVRI_RENDEZVOUS_URL=http://127.0.0.1:9"};

// A desktop with its probes: the publishing pass, the tick and frames put on the screen.
class Probed {
 public:
  explicit Probed(pid_t pid) : pid_(pid) {
    const std::string binary = KAVRI_BINARY;
    if (auto offset =
            desktop_bench::function_offset(binary, "ui::sync_ui(ui::AppWindow&, ui::AppState&)"))
      pass_ = std::make_unique<CallTimer>(pid, binary, *offset);
    // The heartbeat: the timer's slot that runs the tick.
    if (auto tick = desktop_bench::function_offset(
            binary,
            "ui::(anonymous namespace)::tick(ui::WeakWindow<ui::AppWindow> const&, "
            "std::shared_ptr<ui::StateCell> const&, ui::HookCells&, ui::EventWake&)"))
      tick_ = std::make_unique<CallTimer>(pid, binary, *tick);
    std::string gui = desktop_bench::mapped_file(pid, "libQt6Gui.so");
    if (!gui.empty())
      if (auto offset = desktop_bench::function_offset(
              gui, "QBackingStore::flush(QRegion const&, QWindow*, QPoint const&)"))
        frames_ = std::make_unique<CallTimer>(pid, gui, *offset);
  }
  std::string problems() const {
    std::string why;
    if (!pass_ || !pass_->ok())
      why += "no probe on the publishing pass " + (pass_ ? pass_->error() : "") + "; ";
    if (!tick_ || !tick_->ok())
      why += "no probe on the tick " + (tick_ ? tick_->error() : "") + "; ";
    if (!frames_ || !frames_->ok())
      why += "no probe on frames " + (frames_ ? frames_->error() : "") + "; ";
    return why;
  }
  // Takes what the probes saw into the records.
  void collect() {
    auto add = [](std::unique_ptr<CallTimer>& timer, auto& into) {
      if (!timer) return;
      auto calls = timer->take();
      into.insert(into.end(), calls.begin(), calls.end());
    };
    add(pass_, passes);
    add(tick_, ticks);
    add(frames_, frames);
  }
  void clear() {
    collect();
    passes.clear();
    ticks.clear();
    frames.clear();
  }
  std::vector<std::pair<uint64_t, uint64_t>> passes, ticks, frames;

 private:
  pid_t pid_;
  std::unique_ptr<CallTimer> pass_, tick_, frames_;
};

std::string here(const Lab& lab, const std::string& command, const std::string& ns) {
  return desktop_lab::run_apart(lab.display(), command, ns);
}

void click(const Lab& lab, const std::string& ns, int x, int y) {
  here(lab, fmt::format("xdotool mousemove {} {} click 1", x, y), ns);
}

void shot(const Options& options, const Lab& lab, const std::string& ns, const std::string& name) {
  if (options.shots.empty()) return;
  here(lab, "import -window root " + options.shots + "/" + name + ".png", ns);
}

// Keeps reading the desktop's output so that it never blocks on a full pipe.
void pump_for(Desktop& desktop, std::chrono::milliseconds duration) {
  auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) desktop.process().pump(50ms);
}

bool wait_shown(Desktop& desktop, const Lab& lab) {
  if (!desktop.wait_for_lifecycle(kShown, 60s)) return false;
  return desktop_lab::wait_until(
      [&] {
        desktop.process().pump(1ms);
        auto window = desktop_lab::find_window(lab.display(), kTitle);
        auto info = window ? desktop_lab::window_info(lab.display(), *window) : std::nullopt;
        return info && info->viewable;
      },
      30s);
}

// ---------------------------------------------------------------------------------------------
// Start-up

struct StartTimes {
  double to_line_ms = NAN, to_mapped_ms = NAN, from_process_line_ms = NAN;
};

std::optional<StartTimes> start_once(const Lab& lab, const Home& home) {
  const uint64_t spawned = now_ms();
  const auto steady = std::chrono::steady_clock::now();
  Desktop desktop(lab, home, kDesktopEnv);
  StartTimes times;
  bool mapped = desktop_lab::wait_until(
      [&] {
        desktop.process().pump(1ms);
        auto window = desktop_lab::find_window(lab.display(), kTitle);
        auto info = window ? desktop_lab::window_info(lab.display(), *window) : std::nullopt;
        return info && info->viewable;
      },
      60s);
  if (!mapped) return std::nullopt;
  times.to_mapped_ms = double(std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - steady)
                                  .count()) /
                       1000.0;
  if (!desktop.wait_for_lifecycle(kShown, 30s)) return std::nullopt;
  // Lines of earlier starts in the same home come first: the last start's lines count.
  std::ifstream file(home.lifecycle_log());
  std::optional<uint64_t> started, shown;
  for (std::string line; std::getline(file, line);) {
    if (line.find("] pid=" + std::to_string(desktop.process().pid()) + " ") == std::string::npos)
      continue;
    if (!started && line.find("process started;") != std::string::npos)
      started = line_time_ms(line);
    if (!shown && line.find(kShown) != std::string::npos) shown = line_time_ms(line);
  }
  if (shown) times.to_line_ms = double(int64_t(*shown) - int64_t(spawned));
  if (shown && started) times.from_process_line_ms = double(int64_t(*shown) - int64_t(*started));
  if (auto window = desktop_lab::find_window(lab.display(), kTitle))
    desktop_lab::request_close(lab.display(), *window);
  desktop.wait_exit(20s);
  return times;
}

void bench_startup(const Options& options, const Lab& lab) {
  Home home;
  home.write_settings(base_settings("exit"));
  evict_program_files();
  auto cold = start_once(lab, home);
  if (!cold) {
    report("start-up (cold)", "FAILED", "", false);
    return;
  }
  report("start-up cold: spawn → \"main window shown\" line",
         fmt::format("{:.0f} ms", cold->to_line_ms), "", std::nullopt);
  report("start-up cold: spawn → window mapped", fmt::format("{:.0f} ms", cold->to_mapped_ms), "",
         std::nullopt);
  std::vector<double> line, mapped, inside;
  for (int i = 0; i < options.warm_starts; ++i) {
    auto warm = start_once(lab, home);
    if (!warm) continue;
    line.push_back(warm->to_line_ms);
    mapped.push_back(warm->to_mapped_ms);
    inside.push_back(warm->from_process_line_ms);
  }
  const std::string runs = fmt::format(" (median of {})", line.size());
  report("start-up warm: spawn → \"main window shown\" line",
         fmt::format("{:.0f} ms", median(line)), "< 1000 ms", median(line) < 1000);
  report("start-up warm: spawn → window mapped" + runs, fmt::format("{:.0f} ms", median(mapped)),
         "< 1000 ms", median(mapped) < 1000);
  report("start-up warm: \"process started\" → \"shown\"", fmt::format("{:.0f} ms", median(inside)),
         "", std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// Idle and the scaled state

// CPU of the desktop over `seconds`, with the frames and passes it made meanwhile.
struct IdleFigures {
  double cpu_percent = NAN;
  size_t passes = 0, frames = 0;
};

IdleFigures idle_cpu(Desktop& desktop, Probed* probes, int seconds) {
  const pid_t pid = desktop.process().pid();
  if (probes) probes->clear();
  auto before = desktop_bench::sample_process(pid);
  const uint64_t start = monotonic_ns();
  pump_for(desktop, std::chrono::seconds(seconds));
  auto after = desktop_bench::sample_process(pid);
  const double wall = double(monotonic_ns() - start) / 1e9;
  IdleFigures figures;
  if (before && after)
    figures.cpu_percent = 100.0 * (after->cpu_seconds - before->cpu_seconds) / wall;
  if (probes) {
    probes->collect();
    figures.passes = probes->passes.size();
    figures.frames = probes->frames.size();
  }
  return figures;
}

// The CPU of every engine child of the desktop (the receive service) over the same time is not
// the desktop's: only the desktop process itself is counted.
void bench_idle(const Options& options, const Lab& lab) {
  Home home;
  home.write_settings(base_settings("tray"));
  Desktop desktop(lab, home, kDesktopEnv);
  if (!wait_shown(desktop, lab) || !wait_for_exec(desktop.process().pid())) {
    report("idle", "FAILED: no window", "", false);
    return;
  }
  // Start-up work (the update check, the first LAN round) settles first.
  pump_for(desktop, 5s);
  Probed probes(desktop.process().pid());
  if (auto why = probes.problems(); !why.empty()) std::cout << "probes: " << why << "\n";
  auto shown = idle_cpu(desktop, &probes, options.idle_seconds);
  report(fmt::format("idle, window shown ({} s)", options.idle_seconds),
         fmt::format("{:.2f} % of a core", shown.cpu_percent), "< 1 %", shown.cpu_percent < 1.0);
  report("  frames put on screen / passes meanwhile",
         fmt::format("{} / {}", shown.frames, shown.passes), "", std::nullopt);
  auto window = desktop_lab::find_window(lab.display(), kTitle);
  if (!window || !desktop_lab::request_close(lab.display(), *window) ||
      !desktop_lab::wait_until(
          [&] {
            desktop.process().pump(1ms);
            auto info = desktop_lab::window_info(lab.display(), *window);
            return info && !info->viewable;
          },
          10s)) {
    report("idle, hidden in the tray", "FAILED: window not hidden", "", false);
    return;
  }
  pump_for(desktop, 2s);
  auto hidden = idle_cpu(desktop, &probes, options.idle_seconds);
  report(fmt::format("idle, hidden in the tray ({} s)", options.idle_seconds),
         fmt::format("{:.2f} % of a core", hidden.cpu_percent), "< 1 %", hidden.cpu_percent < 1.0);
  report("  frames put on screen / passes meanwhile",
         fmt::format("{} / {}", hidden.frames, hidden.passes), "", std::nullopt);
}

// The footer's tasks button moves with the status text beside it: it is found on the screen by
// its outline, a box 90-130 px wide on the footer's row.
std::optional<std::pair<int, int>> tasks_button(const Lab& lab, const fs::path& work) {
  constexpr int kRow = 760;
  const std::string screen = (work / "slide-screen.png").string();
  here(lab, "import -window root " + screen, "");
  QImage picture(QString::fromStdString(screen));
  const QColor outline("#f3f5f7");
  std::optional<int> left;
  for (int x = 300; x < std::min(picture.width(), kWidth); ++x) {
    if (picture.pixelColor(x, kRow) != outline) continue;
    if (left && x - *left >= 90 && x - *left <= 130) return std::pair{(*left + x) / 2, kRow + 10};
    if (!left || x - *left > 130) left = x;
  }
  return std::nullopt;
}

// The tasks window's slide out of the tasks button and back, alone: the desktop's CPU for the
// first slide in after the start, then for each slide in and each slide out, beyond what it uses
// idle over the same time. The tasks button only opens the window: a slide out is the window's
// own Escape, pressed after a click on the empty panel gave it the keyboard.
void bench_slide(const Options& options, const Lab& lab) {
  Home home;
  home.write_settings(base_settings("tray"));
  Desktop desktop(lab, home, kDesktopEnv);
  if (!wait_shown(desktop, lab) || !wait_for_exec(desktop.process().pid())) {
    report("slide", "FAILED: no window", "", false);
    return;
  }
  // The identity service's first failure changes the footer's status text.
  pump_for(desktop, 8s);
  shot(options, lab, "", "desktop_bench_slide_idle");
  test_support::TempDir work;
  auto button = tasks_button(lab, work.path());
  if (!button) {
    report("slide", "FAILED: no tasks button found", "", false);
    return;
  }
  const pid_t pid = desktop.process().pid();
  // The first slide in, then out and in again this many times.
  constexpr int kPairs = 8;
  constexpr auto kApart = 1000ms;
  // The slide takes 250 ms; what follows it within this time is counted with it.
  constexpr auto kMeasured = 600ms;
  const std::string to_button =
      fmt::format("xdotool mousemove {} {}", button->first, button->second);
  // The tasks window opens centred on the main window; below its header the panel is empty.
  const std::string to_panel = fmt::format("xdotool mousemove {} {}", kWidth / 2, kHeight / 2 + 60);
  // The pointer rests on the button from before the idle seconds on, so that its hover and its
  // tooltip (a window of its own, made the first time) are not counted as the first slide's.
  here(lab, to_button, "");
  pump_for(desktop, 3s);
  // Idle for a while: the idle CPU is taken off each figure at its rate over those seconds.
  const uint64_t idle_from = monotonic_ns();
  auto idle_before = desktop_bench::sample_process(pid);
  pump_for(desktop, kApart * 10);
  const uint64_t idle_until = monotonic_ns();
  auto idle_after = desktop_bench::sample_process(pid);
  if (!idle_before || !idle_after) {
    report("slide", "FAILED: no CPU figures", "", false);
    return;
  }
  const double idle_rate =
      (idle_after->cpu_seconds - idle_before->cpu_seconds) / (double(idle_until - idle_from) / 1e9);
  struct Slide {
    double ms = 0;
    uint64_t faults = 0;
  };
  // One slide: the command that starts it, then its CPU and faults over the measured time.
  auto measure = [&](const std::string& command) -> std::optional<Slide> {
    auto before = desktop_bench::sample_process(pid);
    const uint64_t from = monotonic_ns();
    here(lab, command, "");
    pump_for(desktop, kMeasured);
    auto after = desktop_bench::sample_process(pid);
    const uint64_t until = monotonic_ns();
    pump_for(desktop, kApart - kMeasured);
    if (!before || !after) return std::nullopt;
    return Slide{
        1000 * (after->cpu_seconds - before->cpu_seconds - idle_rate * double(until - from) / 1e9),
        after->minor_faults - before->minor_faults};
  };
  // With --perf, a profile of the first slide in.
  std::unique_ptr<test_support::Child> profiler;
  if (!options.perf_dir.empty())
    profiler = std::make_unique<test_support::Child>(test_support::ProcessSpec{
        .program = "/usr/bin/perf",
        .args = {"record", "-q", "-F", "4000", "--call-graph", "dwarf,16384", "-p",
                 std::to_string(pid), "-o", options.perf_dir + "/slide.data", "--", "sleep", "1.2"},
        .timeout = 2min});
  // perf attaches first.
  if (profiler) pump_for(desktop, 300ms);
  auto first = measure("xdotool click 1");
  shot(options, lab, "", "desktop_bench_slide_shown");
  // Per direction: each slide's CPU and page faults.
  std::vector<double> in_ms, in_faults, out_ms, out_faults;
  bool measured = bool(first);
  for (int pair = 0; pair < kPairs && measured; ++pair) {
    // The click on the panel comes before the measured time: the slide out's figure leaves it out.
    here(lab, to_panel + " click 1", "");
    pump_for(desktop, 300ms);
    auto out = measure("xdotool key Escape");
    here(lab, to_button, "");
    pump_for(desktop, 300ms);
    auto in = measure("xdotool click 1");
    measured = out && in;
    if (!measured) break;
    out_ms.push_back(out->ms);
    out_faults.push_back(double(out->faults));
    in_ms.push_back(in->ms);
    in_faults.push_back(double(in->faults));
  }
  if (profiler) profiler->wait(60s);
  if (!measured) {
    report("slide", "FAILED: no CPU figures", "", false);
    return;
  }
  report("slide: the first slide in, after the start, idle CPU taken off",
         fmt::format("{:.1f} ms ({} page faults)", first->ms, first->faults), "", std::nullopt);
  for (auto [name, ms, faults] :
       {std::tuple{"in", &in_ms, &in_faults}, std::tuple{"out", &out_ms, &out_faults}}) {
    const auto [low, high] = std::minmax_element(ms->begin(), ms->end());
    report(
        fmt::format("slide: a later slide {}, median of {}, idle CPU taken off", name, ms->size()),
        fmt::format("{:.1f} ms ({:.1f}-{:.1f} ms, {:.0f} page faults)", median(*ms), *low, *high,
                    median(*faults)),
        "", std::nullopt);
  }
}

// 500 records, every other one a text with its preview, the rest pictures received into `pictures`.
std::vector<ui::TransferRecord> scaled_history(const fs::path& pictures) {
  fs::create_directories(pictures);
  std::vector<ui::TransferRecord> records;
  const uint64_t now = now_ms();
  std::mt19937 random(7);
  for (size_t i = 0; i < ui::kHistoryLimit; ++i) {
    ui::TransferRecord r;
    r.id = fmt::format("bench-{:03d}", i);
    r.time_ms = now - uint64_t(i) * 3'600'000 / 4;
    r.direction = i % 3 ? ui::TransferDirection::Received : ui::TransferDirection::Sent;
    r.status = "完成";
    r.success = true;
    r.peer = fmt::format("Device {}", i % 20);
    r.target = r.peer;
    if (i % 2 == 0) {
      std::string text = fmt::format("Note {} — ", i);
      for (int w = 0; w < 40; ++w) text += fmt::format("word{} ", random() % 1000);
      r.kind = "text";
      r.title = text.substr(0, 40);
      r.item_names = {r.title};
      r.items = {{r.title, "", "text", "", text}};
      r.bytes = text.size();
    } else {
      const fs::path file = pictures / fmt::format("picture-{:03d}.png", i);
      QImage image(320, 200, QImage::Format_RGB32);
      image.fill(QColor::fromHsv(int(i * 7 % 360), 160, 220));
      image.save(QString::fromStdString(file.string()));
      r.kind = "image";
      r.title = file.filename().string();
      r.location = pictures.string();
      r.item_names = {r.title};
      r.items = {{r.title, "", "image", file.string(), ""}};
      r.bytes = fs::file_size(file);
    }
    records.push_back(std::move(r));
  }
  return records;
}

std::string favourites_setting(int count) {
  ui::FavoriteMap favourites;
  static const char* kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  for (int i = 0; i < count; ++i) {
    ui::FavoriteDevice device;
    for (int k = 0; k < 10; ++k) device.code += kAlphabet[(i * 7 + k * 13) % 32];
    device.alias = fmt::format("Paired {}", i);
    device.endpoint_id = fmt::format("{:064x}", i + 1);
    favourites[device.endpoint_id] = device;
  }
  return ui::favorite_devices_json(favourites);
}

// Announces `count` devices into namespace `ns` every second, as the desktop's own announcer does.
std::unique_ptr<test_support::Child> fake_lan_devices(const std::string& ns, int count,
                                                      const fs::path& folder) {
  std::vector<desktop_lab::AnnouncedDevice> devices;
  // Tickets of the form the desktop accepts; no device answers at them.
  for (int i = 0; i < count; ++i)
    devices.push_back({fmt::format("benchdevice{:02d}", i), fmt::format("Nearby {}", i),
                       fmt::format("kn1.bench{:02d}", i)});
  return desktop_lab::announce_devices(ns, devices, folder);
}

// Statistics of call durations in milliseconds.
std::string durations(const std::vector<std::pair<uint64_t, uint64_t>>& calls,
                      double* worst_median = nullptr) {
  std::vector<double> values;
  for (auto [start, end] : calls) values.push_back(ms(end - start));
  if (worst_median) *worst_median = median(values);
  return fmt::format(
      "median {:.2f} ms, p95 {:.2f}, max {:.2f} (n={})", median(values), percentile(values, 0.95),
      values.empty() ? NAN : *std::max_element(values.begin(), values.end()), values.size());
}

// From the end of an input (a click or a key, delivered by the time xdotool returns) to the end of
// the first pass that began after it, and to the first frame that ended after that pass.
struct Answer {
  double pass_ms = NAN, frame_ms = NAN, settled_ms = NAN;
};
Answer answer_after(Probed& probes, uint64_t input_done) {
  std::this_thread::sleep_for(1500ms);
  probes.collect();
  Answer answer;
  std::optional<uint64_t> pass_end;
  for (auto [start, end] : probes.passes)
    if (start >= input_done) {
      pass_end = end;
      break;
    }
  if (pass_end) answer.pass_ms = ms(*pass_end - input_done);
  for (auto [start, end] : probes.frames)
    if (pass_end && end >= *pass_end) {
      answer.frame_ms = ms(end - input_done);
      break;
    }
  for (auto [start, end] : probes.frames)
    if (end >= input_done) answer.settled_ms = ms(end - input_done);
  return answer;
}

void bench_scale(const Options& options, const Lab& lab) {
  netns::Namespaces spaces;
  const std::string ns = "kzbench" + netns::unique_tag();
  if (!spaces.add(ns) || !spaces.run("ip -n " + ns + " route add 224.0.0.0/4 dev lo")) {
    report("scaled state", "FAILED: " + spaces.failure(), "", false);
    return;
  }
  Home home;
  test_support::TempDir data;
  auto settings = base_settings("tray");
  settings["favoriteDevices"] = favourites_setting(50);
  home.write_settings(settings);
  test_support::TempDir pictures;
  {
    std::ofstream(home.data_dir() / ui::kHistoryFileName)
        << ui::history_file_text(scaled_history(pictures.path()));
  }
  auto announcer = fake_lan_devices(ns, 20, data.path());
  Desktop desktop(lab, home, kDesktopEnv, ns);
  if (!wait_shown(desktop, lab) || !wait_for_exec(desktop.process().pid())) {
    report("scaled state", "FAILED: no window", "", false);
    return;
  }
  const pid_t pid = desktop.process().pid();
  Probed probes(pid);
  if (auto why = probes.problems(); !why.empty()) std::cout << "probes: " << why << "\n";
  // The devices announce themselves and the favourites' check fails once.
  pump_for(desktop, 6s);
  shot(options, lab, ns, "desktop_bench_scaled_send");
  probes.clear();
  pump_for(desktop, 10s);
  probes.collect();
  double pass_median = NAN, tick_median = NAN;
  // Each median is taken before its report: the order in which a call's arguments are evaluated
  // is not fixed.
  std::string passes = durations(probes.passes, &pass_median);
  std::string ticks = durations(probes.ticks, &tick_median);
  report("scaled: one publishing pass (Send page)", passes, "< 2 ms", pass_median < 2.0);
  report("scaled: one tick (Send page)", ticks, "< 5 ms", tick_median < 5.0);
  report("  frames put on screen in 10 s unchanged", std::to_string(probes.frames.size()),
         "0 (nothing written)", probes.frames.empty());

  // The History page from the rail.
  // Every answer counts from the moment the input is sent: the desktop may handle it before
  // xdotool has returned. The figures include xdotool's own start.
  probes.clear();
  const uint64_t clicked = monotonic_ns();
  here(lab, fmt::format("xdotool mousemove {} {} click 1", kRailX, rail_y(kHistoryEntry)), ns);
  Answer page = answer_after(probes, clicked);
  report("scaled: switch to History → pass / frame",
         fmt::format("{:.0f} / {:.0f} ms", page.pass_ms, page.frame_ms), "< 120 ms (a tick)",
         page.frame_ms < 120);
  report("  last frame of the switch", fmt::format("{:.0f} ms", page.settled_ms), "", std::nullopt);
  shot(options, lab, ns, "desktop_bench_scaled_history");
  probes.clear();
  pump_for(desktop, 10s);
  probes.collect();
  passes = durations(probes.passes, &pass_median);
  ticks = durations(probes.ticks, &tick_median);
  report("scaled: one publishing pass (History page)", passes, "< 2 ms", pass_median < 2.0);
  report("scaled: one tick (History page)", ticks, "< 5 ms", tick_median < 5.0);
  report("  frames put on screen in 10 s unchanged", std::to_string(probes.frames.size()),
         "0 (nothing written)", probes.frames.empty());

  // A search: one key into the focused field narrows the list.
  click(lab, ns, kSearchX, kSearchY);
  std::this_thread::sleep_for(500ms);
  probes.clear();
  const uint64_t typed = monotonic_ns();
  here(lab, "xdotool type --delay 0 7", ns);
  Answer search = answer_after(probes, typed);
  report("scaled: search \"7\" in History → pass / frame",
         fmt::format("{:.0f} / {:.0f} ms", search.pass_ms, search.frame_ms), "< 120 ms (a tick)",
         search.frame_ms < 120);
  report("  last frame of the search", fmt::format("{:.0f} ms", search.settled_ms), "",
         std::nullopt);
  shot(options, lab, ns, "desktop_bench_scaled_search");
  probes.clear();
  here(lab, "xdotool key BackSpace", ns);
  pump_for(desktop, 2s);

  // The same switch again, once the page has been built before: Send, then History.
  click(lab, ns, kRailX, rail_y(kSendEntry));
  pump_for(desktop, 2s);
  probes.clear();
  const uint64_t clicked_again = monotonic_ns();
  here(lab, fmt::format("xdotool mousemove {} {} click 1", kRailX, rail_y(kHistoryEntry)), ns);
  Answer again = answer_after(probes, clicked_again);
  report("scaled: switch to History again → pass / frame",
         fmt::format("{:.0f} / {:.0f} ms", again.pass_ms, again.frame_ms), "< 120 ms (a tick)",
         again.frame_ms < 120);

  auto idle = idle_cpu(desktop, &probes, std::min(options.idle_seconds, 20));
  report(fmt::format("scaled: idle on History ({} s)", std::min(options.idle_seconds, 20)),
         fmt::format("{:.2f} % of a core", idle.cpu_percent), "< 1 %", idle.cpu_percent < 1.0);
  auto memory = desktop_bench::sample_process(pid);
  if (memory) {
    report("scaled: RSS peak", fmt::format("{:.1f} MiB", memory->peak_rss_mib), "< 200 MiB",
           memory->peak_rss_mib < 200);
    report("scaled: RSS steady", fmt::format("{:.1f} MiB", memory->rss_mib), "< 200 MiB",
           memory->rss_mib < 200);
  }
  if (options.growth_minutes > 0 && memory) {
    const double first = memory->rss_mib;
    double last = first;
    for (int minute = 1; minute <= options.growth_minutes; ++minute) {
      pump_for(desktop, 60s);
      if (auto sample = desktop_bench::sample_process(pid)) last = sample->rss_mib;
      std::cout << fmt::format("  RSS after {} min idle: {:.1f} MiB\n", minute, last) << std::flush;
    }
    report(fmt::format("scaled: RSS growth over {} min idle", options.growth_minutes),
           fmt::format("{:+.1f} MiB", last - first), "none (< 1 MiB)", last - first < 1.0);
  }
}

// ---------------------------------------------------------------------------------------------
// Transfers through the window against the command line

// Positions on desktop A's Send page (window at 0,0 of kWidth × kHeight, English).
constexpr int kNearbyTabX = 345, kNearbyTabY = 403;
constexpr int kFirstCardX = 260, kFirstCardY = 480;
// The card's choice mark, filled with the accent colour while the card is chosen.
constexpr int kCardMarkX = 214, kCardMarkY = 442;
constexpr int kSendAreaX = 1050, kSendAreaY = 711;
// A folder in the list adds the filter panel above the device panel.
constexpr int kFilterPanelHeight = 73;

void make_file(const fs::path& path, uint64_t size) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 random(1);
  std::vector<uint64_t> block(1 << 17);
  for (uint64_t left = size; left > 0;) {
    for (auto& word : block) word = random();
    const uint64_t n = std::min<uint64_t>(left, block.size() * 8);
    out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(n));
    left -= n;
  }
}

void make_folder(const fs::path& path, int count) {
  std::mt19937 random(2);
  std::string bytes(4096, '\0');
  for (int i = 0; i < count; ++i) {
    const fs::path sub = path / fmt::format("d{:02d}", i / 1000);
    if (i % 1000 == 0) fs::create_directories(sub);
    for (auto& c : bytes) c = char(random());
    std::ofstream(sub / fmt::format("f{:05d}.bin", i), std::ios::binary) << bytes;
  }
}

// Whether `out` holds the whole of `source` (one file at its size, or a folder with every file)
// under the source's name.
bool arrived(const fs::path& out, const fs::path& source, uint64_t bytes, int files) {
  std::error_code ignored;
  const fs::path target = out / source.filename();
  if (files == 0)
    return fs::is_regular_file(target, ignored) && fs::file_size(target, ignored) == bytes;
  if (!fs::is_directory(target, ignored)) return false;
  int found = 0;
  for (auto it = fs::recursive_directory_iterator(target, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored))
    if (it->is_regular_file(ignored) && !it->path().filename().string().starts_with(".")) ++found;
  return found == files;
}

struct Leg {
  double seconds = NAN;
  double sender_cpu = NAN, receiver_cpu = NAN;  // desktop processes only, seconds
  // The slowest answer to a page click during the transfer, sender and receiver, in ms.
  double sender_click_ms = NAN, receiver_click_ms = NAN;
  std::string failure;
};

// The slowest of the clicks' answers: from each click to the first frame that ended after the
// first pass that began after it (NAN for a click nothing answered).
double slowest_answer(Probed& probes, const std::vector<uint64_t>& clicks) {
  probes.collect();
  double slowest = 0;
  for (uint64_t click : clicks) {
    std::optional<uint64_t> pass_end, frame_end;
    for (auto [start, end] : probes.passes)
      if (start >= click) {
        pass_end = end;
        break;
      }
    for (auto [start, end] : probes.frames)
      if (pass_end && end >= *pass_end) {
        frame_end = end;
        break;
      }
    if (!frame_end) return NAN;
    slowest = std::max(slowest, ms(*frame_end - click));
  }
  return slowest;
}

// `kavri-zori recv` in B's namespace, `kavri-zori send` in A's, the time from the send's start
// until the receive folder holds everything.
Leg command_line_leg(const std::string& a, const std::string& b, const fs::path& source,
                     const fs::path& out, uint64_t bytes, int files, const fs::path& home) {
  fs::create_directories(out);
  auto engine = [&](std::vector<std::string> args) {
    test_support::ProcessSpec spec = test_support::engine(std::move(args));
    spec.env["HOME"] = home.string();
    spec.env["XDG_CONFIG_HOME"] = home.string();
    spec.env["KAVRI_TRACE"] = "warn";
    spec.timeout = 1h;
    return spec;
  };
  Leg leg;
  test_support::Child recv(netns::inside(b, engine({"recv", "--out", out.string(), "--no-relay"})));
  std::string ticket;
  desktop_lab::wait_until(
      [&] {
        recv.pump(20ms);
        std::istringstream lines(recv.out());
        for (std::string line; std::getline(lines, line);)
          if (line.starts_with("kn1.")) ticket = line;
        return !ticket.empty() && recv.out().find("(Ctrl-C to quit)") != std::string::npos;
      },
      20s);
  if (ticket.empty()) {
    leg.failure = "recv printed no ticket: " + recv.err();
    return leg;
  }
  while (!ticket.empty() && std::isspace(static_cast<unsigned char>(ticket.back())))
    ticket.pop_back();
  const uint64_t start = monotonic_ns();
  test_support::Child send(
      netns::inside(a, engine({"send", ticket, source.string(), "--no-relay"})));
  bool done = desktop_lab::wait_until(
      [&] {
        send.pump(1ms);
        recv.pump(1ms);
        return arrived(out, source, bytes, files);
      },
      30min);
  leg.seconds = double(monotonic_ns() - start) / 1e9;
  if (!done) leg.failure = "the receive folder stayed incomplete: " + send.out() + send.err();
  send.wait(60s);
  recv.wait(60s);
  return leg;
}

// The main window of a desktop: the tray icon's window carries the same name, the main window is
// the one of its size.
std::optional<uint32_t> main_window(const Lab& lab, pid_t pid, const std::string& ns) {
  auto pid_windows = here(
      lab, "xdotool search --onlyvisible --pid " + std::to_string(pid) + " --name '^RarorUvud$'",
      ns);
  std::istringstream ids(pid_windows);
  std::optional<uint32_t> found;
  for (std::string id; std::getline(ids, id);) {
    if (id.empty() || !std::isdigit(static_cast<unsigned char>(id[0]))) continue;
    auto info = desktop_lab::window_info(lab.display(), uint32_t(std::stoul(id)));
    if (info && info->width == kWidth) found = uint32_t(std::stoul(id));
  }
  return found;
}

void bench_transfers(const Options& options, const Lab& lab) {
  netns::Namespaces spaces;
  const std::string tag = netns::unique_tag();
  const std::string a = "kzbta" + tag, b = "kzbtb" + tag;
  if (!spaces.link(a, "bta" + tag, "10.79.0.1/24", b, "btb" + tag, "10.79.0.2/24") ||
      !spaces.run("ip -n " + a + " route add 224.0.0.0/4 dev bta" + tag) ||
      !spaces.run("ip -n " + b + " route add 224.0.0.0/4 dev btb" + tag)) {
    report("transfers", "FAILED: " + spaces.failure(), "", false);
    return;
  }
  const fs::path work = fs::path(options.work) / fmt::format("kavri-desktop-bench-{}", getpid());
  fs::create_directories(work / "src");
  const fs::path big = work / "src" / "big.bin", folder = work / "src" / "small-files";
  const uint64_t big_bytes = options.big_mib << 20;
  std::cout << "making " << options.big_mib << " MiB and " << options.files << " × 4 KiB files in "
            << work << "\n"
            << std::flush;
  if (big_bytes > 0) make_file(big, big_bytes);
  make_folder(folder, options.files);
  // The new data reach the disk before any transfer reads them.
  ::sync();

  Home home_a, home_b;
  auto settings_a = base_settings("exit");
  settings_a["sendQuickGuideDismissed"] = "true";
  settings_a["connectionMode"] = "lan";
  settings_a["deviceName"] = "Bench A";
  home_a.write_settings(settings_a);
  auto settings_b = base_settings("exit");
  settings_b["deviceName"] = "Bench B";
  settings_b["autoAcceptRequests"] = "true";
  settings_b["connectionMode"] = "lan";
  settings_b["recvOut"] = (work / "desktop-out").string();
  fs::create_directories(work / "desktop-out");
  home_b.write_settings(settings_b);
  // B first, so that A's window lies above it.
  Desktop desktop_b(lab, home_b, kDesktopEnv, b);
  if (!wait_shown(desktop_b, lab)) {
    report("transfers", "FAILED: desktop B showed no window", "", false);
    return;
  }
  Desktop desktop_a(lab, home_a, kDesktopEnv, a);
  if (!desktop_a.wait_for_lifecycle(kShown, 60s) || !wait_for_exec(desktop_a.process().pid()) ||
      !wait_for_exec(desktop_b.process().pid())) {
    report("transfers", "FAILED: desktop A showed no window", "", false);
    return;
  }
  // Each desktop on CPUs of its own, every thread, so that the engine children they start later
  // inherit them: two computers, not one.
  for (auto [pid, cpus] : {std::pair{desktop_a.process().pid(), options.sender_cpus},
                           std::pair{desktop_b.process().pid(), options.receiver_cpus}})
    if (!cpus.empty() && !spaces.run(fmt::format("taskset -a -p -c {} {} >/dev/null", cpus, pid))) {
      report("transfers", "FAILED: taskset " + cpus, "", false);
      return;
    }
  pump_for(desktop_a, 4s);
  desktop_b.process().pump(1ms);
  // A's window: the mapped one of the two with the title, which is the later, upper one.
  const std::optional<uint32_t> window_a = main_window(lab, desktop_a.process().pid(), a);
  const std::optional<uint32_t> window_b = main_window(lab, desktop_b.process().pid(), b);
  if (!window_a || !window_b) {
    report("transfers", "FAILED: A's window not found", "", false);
    return;
  }
  here(lab, "xdotool windowraise " + std::to_string(*window_a), a);

  struct Work {
    std::string name;
    fs::path source;
    uint64_t bytes;
    int files;
  };
  std::vector<Work> works;
  if (options.big_mib > 0)
    works.push_back({fmt::format("{} MiB file", options.big_mib), big, big_bytes, 0});
  works.push_back({fmt::format("{} × 4 KiB files", options.files), folder,
                   uint64_t(options.files) * 4096, options.files});
  int round = 0;
  // Through the window: dropped on A's Send page, B's card chosen on the Nearby tab, sent.
  auto desktop_leg = [&](const Work& w) {
    Leg leg;
    ++round;
    std::string dropped = desktop_bench::drop_files(lab.display(), *window_a, 600, 300, {w.source});
    if (!dropped.empty()) {
      leg.failure = dropped;
      return leg;
    }
    pump_for(desktop_a, 1500ms);
    shot(options, lab, a, fmt::format("desktop_bench_transfer_dropped_{}", round));
    const int shift = w.files ? kFilterPanelHeight : 0;
    click(lab, a, kNearbyTabX, kNearbyTabY + shift);
    pump_for(desktop_a, 1000ms);
    // The card stays chosen after a send; a second click would let it go.
    const std::string screen = (work / "screen.png").string();
    here(lab, "import -window root " + screen, a);
    QImage picture(QString::fromStdString(screen));
    if (picture.pixelColor(kCardMarkX, kCardMarkY + shift) != QColor("#0f766e")) {
      click(lab, a, kFirstCardX, kFirstCardY + shift);
      pump_for(desktop_a, 1000ms);
    }
    shot(options, lab, a, fmt::format("desktop_bench_transfer_ready_{}", round));
    std::unique_ptr<Probed> probes_a, probes_b;
    if (options.page_clicks) {
      probes_a = std::make_unique<Probed>(desktop_a.process().pid());
      probes_b = std::make_unique<Probed>(desktop_b.process().pid());
    }
    // A user's send mostly comes after the desktops sat idle, not seconds after the last one.
    if (options.idle_before_leg > 0)
      pump_for(desktop_a, std::chrono::seconds(options.idle_before_leg));
    auto a_before = desktop_bench::sample_process(desktop_a.process().pid());
    auto b_before = desktop_bench::sample_process(desktop_b.process().pid());
    // The profiles start with the click and end on their own 20 s later.
    std::vector<std::unique_ptr<test_support::Child>> profilers;
    if (!options.perf_dir.empty())
      for (auto [pid, side] : {std::pair{desktop_a.process().pid(), "sender"},
                               std::pair{desktop_b.process().pid(), "receiver"}})
        profilers.push_back(std::make_unique<test_support::Child>(test_support::ProcessSpec{
            .program = "/usr/bin/perf",
            .args = {"record", "-q", "-F", "1000", "--call-graph", "dwarf,8192", "-p",
                     std::to_string(pid), "-o",
                     fmt::format("{}/{}-{}.data", options.perf_dir, side, round), "--", "sleep",
                     "20"},
            .timeout = 2min}));
    click(lab, a, kSendAreaX, kSendAreaY);
    const uint64_t start = monotonic_ns();
    const fs::path out = work / "desktop-out";
    // Every few seconds a page click on one of the two windows, raised for it: History, then
    // Send.
    std::vector<uint64_t> clicks_a, clicks_b;
    const uint64_t click_interval = uint64_t(options.click_interval_ms) * 1'000'000ull;
    uint64_t next_click = start + click_interval;
    int clicks = 0;
    bool done = desktop_lab::wait_until(
        [&] {
          desktop_a.process().pump(1ms);
          desktop_b.process().pump(1ms);
          if (options.page_clicks && monotonic_ns() >= next_click) {
            const bool on_a = clicks % 2 == 0;
            const int entry = (clicks / 2) % 2 == 0 ? kHistoryEntry : kSendEntry;
            const std::string& ns = on_a ? a : b;
            here(lab, "xdotool windowraise " + std::to_string(on_a ? *window_a : *window_b), ns);
            (on_a ? clicks_a : clicks_b).push_back(monotonic_ns());
            click(lab, ns, kRailX, rail_y(entry));
            ++clicks;
            next_click = monotonic_ns() + click_interval;
          }
          return arrived(out, w.source, w.bytes, w.files);
        },
        30min);
    leg.seconds = double(monotonic_ns() - start) / 1e9;
    // The desktops' CPU counts their finishing work too (the cards' last state, History), so it
    // is read 1.5 s after the files arrived; the click back to Send below readies the next leg
    // and is not counted.
    pump_for(desktop_a, 1500ms);
    auto a_after = desktop_bench::sample_process(desktop_a.process().pid());
    auto b_after = desktop_bench::sample_process(desktop_b.process().pid());
    if (options.page_clicks) {
      leg.sender_click_ms = slowest_answer(*probes_a, clicks_a);
      leg.receiver_click_ms = slowest_answer(*probes_b, clicks_b);
      // What each window did meanwhile: its publishing passes and the frames it put on screen.
      for (auto [probes, side] : {std::pair{probes_a.get(), "A"}, std::pair{probes_b.get(), "B"}}) {
        auto during = [&](const std::vector<std::pair<uint64_t, uint64_t>>& calls) {
          size_t n = 0;
          double total = 0;
          for (auto [begin, end] : calls)
            if (begin >= start) ++n, total += ms(end - begin);
          return fmt::format("{} taking {:.1f} ms", n, total);
        };
        std::cout << fmt::format(
                         "  {} from the click to 1.5 s after the end: passes {}, frames {}\n", side,
                         during(probes->passes), during(probes->frames))
                  << std::flush;
      }
      std::cout << fmt::format(
                       "  page clicks during the send: {} on A, slowest {:.0f} ms; {} on B, "
                       "slowest {:.0f} ms\n",
                       clicks_a.size(), leg.sender_click_ms, clicks_b.size(), leg.receiver_click_ms)
                << std::flush;
      // Back to A's Send page, raised, for the next leg.
      here(lab, "xdotool windowraise " + std::to_string(*window_a), a);
      click(lab, a, kRailX, rail_y(kSendEntry));
      pump_for(desktop_a, 1000ms);
    }
    shot(options, lab, a, fmt::format("desktop_bench_transfer_done_{}", round));
    if (!done) leg.failure = "nothing arrived";
    if (a_before && a_after && b_before && b_after) {
      leg.sender_cpu = a_after->cpu_seconds - a_before->cpu_seconds;
      leg.receiver_cpu = b_after->cpu_seconds - b_before->cpu_seconds;
    }
    std::cout << fmt::format(
                     "  desktop leg {}: {:.2f} s, desktop CPU {:.3f} s / {:.3f} s (sender / "
                     "receiver), {:.2f} / {:.2f} % of the wall time\n",
                     round, leg.seconds, leg.sender_cpu, leg.receiver_cpu,
                     100 * leg.sender_cpu / leg.seconds, 100 * leg.receiver_cpu / leg.seconds)
              << std::flush;
    // Pages a desktop touches for the first time cost it far more than pages it reuses, so a leg
    // that grows the process shows here.
    if (a_before && a_after && b_before && b_after)
      std::cout << fmt::format(
                       "  desktop leg {} memory: {} / {} page faults ({} / {} from disk), RSS "
                       "{:.0f} -> {:.0f} / {:.0f} "
                       "-> {:.0f} MiB\n",
                       round, a_after->minor_faults - a_before->minor_faults,
                       b_after->minor_faults - b_before->minor_faults,
                       a_after->major_faults - a_before->major_faults,
                       b_after->major_faults - b_before->major_faults, a_before->rss_mib,
                       a_after->rss_mib, b_before->rss_mib, b_after->rss_mib)
                << std::flush;
    // The UI thread alone, without the threads that read the children's output or the window
    // system's events.
    if (a_before && a_after && b_before && b_after) {
      const double a_ui = a_after->ui_thread_seconds - a_before->ui_thread_seconds;
      const double b_ui = b_after->ui_thread_seconds - b_before->ui_thread_seconds;
      std::cout << fmt::format(
                       "  desktop leg {} UI thread: CPU {:.3f} s / {:.3f} s, {:.2f} / {:.2f} % of "
                       "the wall time, woken {} / {} times\n",
                       round, a_ui, b_ui, 100 * a_ui / leg.seconds, 100 * b_ui / leg.seconds,
                       a_after->ui_thread_runs - a_before->ui_thread_runs,
                       b_after->ui_thread_runs - b_before->ui_thread_runs)
                << std::flush;
    }
    for (auto& profiler : profilers) profiler->wait(60s);
    std::error_code ignored;
    fs::remove_all(out / w.source.filename(), ignored);
    return leg;
  };
  auto cli_leg = [&](const Work& w) {
    ++round;
    Leg leg = command_line_leg(a, b, w.source, work / fmt::format("cli-out-{}", round), w.bytes,
                               w.files, work / "cli-home");
    std::error_code ignored;
    fs::remove_all(work / fmt::format("cli-out-{}", round), ignored);
    return leg;
  };
  for (const auto& w : works) {
    // Alternating, so that neither way always meets the disk's write-back of the one before.
    std::vector<Leg> cli, desktop;
    for (int pass = 0; pass < options.transfer_rounds; ++pass) {
      if (options.desktop_only) {
        desktop.push_back(desktop_leg(w));
      } else if (pass % 2 == 0) {
        cli.push_back(cli_leg(w));
        desktop.push_back(desktop_leg(w));
      } else {
        desktop.push_back(desktop_leg(w));
        cli.push_back(cli_leg(w));
      }
    }
    std::vector<double> cli_times, desktop_times;
    std::string cli_list, desktop_list;
    double cpu_a = 0, cpu_b = 0, desktop_total = 0;
    bool failed = false;
    for (const auto& leg : cli) {
      if (!leg.failure.empty()) std::cout << "  command line: " << leg.failure << "\n";
      failed = failed || !leg.failure.empty();
      cli_times.push_back(leg.seconds);
      cli_list += fmt::format("{}{:.2f}", cli_list.empty() ? "" : ", ", leg.seconds);
    }
    for (const auto& leg : desktop) {
      if (!leg.failure.empty()) std::cout << "  desktop: " << leg.failure << "\n";
      failed = failed || !leg.failure.empty();
      desktop_times.push_back(leg.seconds);
      desktop_list += fmt::format("{}{:.2f}", desktop_list.empty() ? "" : ", ", leg.seconds);
      cpu_a += leg.sender_cpu;
      cpu_b += leg.receiver_cpu;
      desktop_total += leg.seconds;
    }
    if (failed) {
      report("transfer " + w.name, "FAILED", "", false);
      continue;
    }
    report("transfer " + w.name + ", desktop", desktop_list + " s", "", std::nullopt);
    if (!cli.empty()) {
      report("transfer " + w.name + ", command line", cli_list + " s", "", std::nullopt);
      double sum_cli = 0;
      for (double t : cli_times) sum_cli += t;
      const double ratio = sum_cli / desktop_total;
      report("  desktop rate / command line rate (totals)", fmt::format("{:.1f} %", 100 * ratio),
             "≥ 95 %", ratio >= 0.95);
    }
    const double a_percent = 100 * cpu_a / desktop_total, b_percent = 100 * cpu_b / desktop_total;
    report("  desktop CPU, sender / receiver",
           fmt::format("{:.0f} / {:.0f} % of a core", a_percent, b_percent), "< 100 % each",
           a_percent < 100 && b_percent < 100);
    if (options.page_clicks) {
      double slowest_a = 0, slowest_b = 0;
      for (const auto& leg : desktop) {
        slowest_a = std::max(slowest_a, leg.sender_click_ms);
        slowest_b = std::max(slowest_b, leg.receiver_click_ms);
      }
      report("  slowest page click during the send, sender / receiver",
             fmt::format("{:.0f} / {:.0f} ms", slowest_a, slowest_b), "< 1000 ms each",
             slowest_a < 1000 && slowest_b < 1000);
      report("  desktop CPU / wall time, sender / receiver",
             fmt::format("{:.1f} / {:.1f} %", a_percent, b_percent), "< 10 % each",
             a_percent < 10 && b_percent < 10);
      std::vector<double> shares_a, shares_b;
      for (const auto& leg : desktop) {
        shares_a.push_back(100 * leg.sender_cpu / leg.seconds);
        shares_b.push_back(100 * leg.receiver_cpu / leg.seconds);
      }
      const double median_a = median(shares_a), median_b = median(shares_b);
      report("  the same, median of the legs", fmt::format("{:.1f} / {:.1f} %", median_a, median_b),
             "< 10 % each", median_a < 10 && median_b < 10);
    }
  }
  std::error_code ignored;
  fs::remove_all(work, ignored);
}

// ---------------------------------------------------------------------------------------------
// A large receive from the command line into the desktop's History

// The records of the desktop's history file; none while it cannot be read.
std::optional<size_t> history_records(const Home& home) {
  std::ifstream in(home.data_dir() / "history.tsv", std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return ui::parse_history_text(text.str()).records.size();
}

// The LAN ticket the desktop's receive service printed into its transfer log.
std::string service_ticket(const Home& home) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(home.data_dir() / "logs", ignored)) {
    if (entry.path().filename().string().find("-lan-recv-") == std::string::npos) continue;
    std::ifstream in(entry.path());
    std::string ticket;
    for (std::string line; std::getline(in, line);)
      if (line.starts_with("kn1.")) ticket = line;
    if (!ticket.empty()) return ticket;
  }
  return {};
}

// Desktop B receives a folder of N files of 1 KiB that `kavri-zori send` in A's namespace sends
// to its receive service, accepted automatically. The figures: how long after the sender's exit
// the receive is in History (the history file holds its record), and B's resident size before the
// send and 30 s after its end.
void bench_cli_receive(const Options& options, const Lab& lab) {
  netns::Namespaces spaces;
  const std::string tag = netns::unique_tag();
  const std::string a = "kzbra" + tag, b = "kzbrb" + tag;
  if (!spaces.link(a, "bra" + tag, "10.78.0.1/24", b, "brb" + tag, "10.78.0.2/24")) {
    report("receive into History", "FAILED: " + spaces.failure(), "", false);
    return;
  }
  const fs::path work = fs::path(options.work) / fmt::format("kavri-desktop-recv-{}", getpid());
  const fs::path folder = work / "src" / "small-files";
  fs::create_directories(folder);
  std::cout << "making " << options.receive_files << " × 1 KiB files in " << work << "\n"
            << std::flush;
  {
    std::mt19937 random(3);
    std::string bytes(1024, '\0');
    for (int i = 0; i < options.receive_files; ++i) {
      const fs::path sub = folder / fmt::format("d{:02d}", i / 1000);
      if (i % 1000 == 0) fs::create_directories(sub);
      for (auto& c : bytes) c = char(random());
      std::ofstream(sub / fmt::format("f{:05d}.bin", i), std::ios::binary) << bytes;
    }
  }
  ::sync();

  Home home;
  auto settings = base_settings("exit");
  settings["deviceName"] = "Bench B";
  settings["autoAcceptRequests"] = "true";
  settings["connectionMode"] = "lan";
  settings["transferLogsEnabled"] = "true";
  settings["recvOut"] = (work / "out").string();
  fs::create_directories(work / "out");
  home.write_settings(settings);
  Desktop desktop(lab, home, kDesktopEnv, b);
  if (!wait_shown(desktop, lab) || !wait_for_exec(desktop.process().pid())) {
    report("receive into History", "FAILED: the desktop showed no window", "", false);
    return;
  }
  std::string ticket;
  desktop_lab::wait_until(
      [&] {
        desktop.process().pump(20ms);
        ticket = service_ticket(home);
        return !ticket.empty();
      },
      30s);
  if (ticket.empty()) {
    report("receive into History", "FAILED: the receive service printed no ticket", "", false);
    return;
  }
  pump_for(desktop, 5s);
  const auto before = desktop_bench::sample_process(desktop.process().pid());
  const size_t records_before = history_records(home).value_or(0);

  test_support::ProcessSpec spec =
      test_support::engine({"send", ticket, folder.string(), "--no-relay"});
  spec.env["HOME"] = (work / "cli-home").string();
  spec.env["XDG_CONFIG_HOME"] = (work / "cli-home").string();
  spec.env["KAVRI_TRACE"] = "warn";
  spec.timeout = 1h;
  const uint64_t start = monotonic_ns();
  test_support::Child send(netns::inside(a, std::move(spec)));
  bool ended = desktop_lab::wait_until(
      [&] {
        send.pump(1ms);
        desktop.process().pump(1ms);
        return send.exited();
      },
      30min);
  const uint64_t sender_end = monotonic_ns();
  if (!ended || send.wait(1s).exit_status != 0) {
    report("receive into History", "FAILED: the sender did not end well: " + send.err(), "", false);
    return;
  }
  std::optional<uint64_t> recorded;
  const auto cpu_at_end = desktop_bench::sample_process(desktop.process().pid());
  desktop_lab::wait_until(
      [&] {
        desktop.process().pump(5ms);
        if (history_records(home).value_or(0) > records_before) recorded = monotonic_ns();
        return recorded.has_value();
      },
      120s);
  const double send_seconds = double(sender_end - start) / 1e9;
  report(fmt::format("send of {} × 1 KiB from the command line", options.receive_files),
         fmt::format("{:.1f} s", send_seconds), "", std::nullopt);
  if (!recorded) {
    report("  in History after the sender's end", "never (120 s)", "≤ 5 s", false);
  } else {
    const double after = double(int64_t(*recorded) - int64_t(sender_end)) / 1e9;
    report("  in History after the sender's end", fmt::format("{:.2f} s", after), "≤ 5 s",
           after <= 5);
  }
  pump_for(desktop, 30s);
  const auto later = desktop_bench::sample_process(desktop.process().pid());
  if (before && later && cpu_at_end) {
    const double growth = later->rss_mib - before->rss_mib;
    report("  resident size before / 30 s after",
           fmt::format("{:.0f} / {:.0f} MiB (+{:.0f} MiB, peak {:.0f})", before->rss_mib,
                       later->rss_mib, growth, later->peak_rss_mib),
           "≤ +60 MiB", growth <= 60);
    report("  desktop CPU during the send",
           fmt::format("{:.1f} s of {:.1f} s", cpu_at_end->cpu_seconds - before->cpu_seconds,
                       send_seconds),
           "", std::nullopt);
  }
  click(lab, b, kRailX, rail_y(kHistoryEntry));
  pump_for(desktop, 1500ms);
  shot(options, lab, b, "desktop_bench_cli_receive_history");
  std::error_code ignored;
  fs::remove_all(work, ignored);
}

// ---------------------------------------------------------------------------------------------
// A Send click with a large folder in the send list

// The longest time the UI thread was busy in one go around a Send click: the click's own handler
// (`ui::start_send`) and every 120 ms tick (which runs what a worker reported back), from the
// click until the send's engine child has started and 3 s more.
void bench_send_click(const Options& options, const Lab& lab) {
  netns::Namespaces spaces;
  const std::string ns = "kzbsend" + netns::unique_tag();
  if (!spaces.add(ns) || !spaces.run("ip -n " + ns + " link set lo multicast on") ||
      !spaces.run("ip -n " + ns + " route add 224.0.0.0/4 dev lo")) {
    report("send click", "FAILED: " + spaces.failure(), "", false);
    return;
  }
  const int files = options.send_click_files;
  const fs::path work =
      fs::path(options.work) / fmt::format("kavri-desktop-bench-send-{}", getpid());
  const fs::path folder = work / "twenty-thousand";
  std::cout << "making " << files << " × 4 KiB files in " << folder << "\n" << std::flush;
  make_folder(folder, files);
  auto devices = fake_lan_devices(ns, 1, work);
  Home home;
  auto settings = base_settings("exit");
  settings["sendQuickGuideDismissed"] = "true";
  settings["connectionMode"] = "lan";
  settings["deviceName"] = "Bench S";
  home.write_settings(settings);
  Desktop desktop(lab, home, kDesktopEnv, ns);
  if (!wait_shown(desktop, lab) || !wait_for_exec(desktop.process().pid())) {
    report("send click", "FAILED: no window", "", false);
    return;
  }
  const pid_t pid = desktop.process().pid();
  const std::string binary = KAVRI_BINARY;
  auto start_send = desktop_bench::function_containing(binary, {"ui::start_send(ui::AppState&"});
  Probed probes(pid);
  std::unique_ptr<CallTimer> handler;
  if (start_send) handler = std::make_unique<CallTimer>(pid, binary, start_send->second);
  if (!handler || !handler->ok() || !probes.problems().empty()) {
    report("send click", "FAILED: " + probes.problems() + (handler ? handler->error() : ""), "",
           false);
    return;
  }
  pump_for(desktop, 3s);
  auto window = desktop_lab::find_window(lab.display(), kTitle);
  if (!window) {
    report("send click", "FAILED: no window found", "", false);
    return;
  }
  std::string dropped = desktop_bench::drop_files(lab.display(), *window, 600, 300, {folder});
  if (!dropped.empty()) {
    report("send click", "FAILED: " + dropped, "", false);
    return;
  }
  // The list's own count of the folder ends before the click.
  pump_for(desktop, 4s);
  click(lab, ns, kNearbyTabX, kNearbyTabY + kFilterPanelHeight);
  pump_for(desktop, 1000ms);
  click(lab, ns, kFirstCardX, kFirstCardY + kFilterPanelHeight);
  pump_for(desktop, 1000ms);
  shot(options, lab, ns, "desktop_bench_send_click_ready");
  // The ticks of the 3 s before the click, for comparison.
  probes.clear();
  pump_for(desktop, 3s);
  probes.collect();
  double idle_tick_ms = 0;
  for (auto [start, end] : probes.ticks) idle_tick_ms = std::max(idle_tick_ms, ms(end - start));
  probes.clear();
  handler->take();
  click(lab, ns, kSendAreaX, kSendAreaY);
  const uint64_t clicked = monotonic_ns();
  bool launched = desktop_lab::wait_until(
      [&] {
        desktop.process().pump(5ms);
        for (const auto& line : home.lifecycle())
          if (line.find("starting child process; key=send:") != std::string::npos) return true;
        return false;
      },
      60s);
  pump_for(desktop, 3s);
  shot(options, lab, ns, "desktop_bench_send_click_after");
  probes.collect();
  auto handled = handler->take();
  double longest = 0, handler_ms = 0, tick_ms = 0;
  for (auto [start, end] : handled)
    if (start + 500'000'000 >= clicked) handler_ms = std::max(handler_ms, ms(end - start));
  for (auto [start, end] : probes.ticks)
    if (end >= clicked) tick_ms = std::max(tick_ms, ms(end - start));
  longest = std::max(handler_ms, tick_ms);
  if (!launched) std::cout << "  the send's engine child did not start\n";
  report(fmt::format("send click, folder of {} files: handler", files),
         fmt::format("{:.1f} ms (n={})", handler_ms, handled.size()), "", std::nullopt);
  report("  longest tick in the 3 s before it", fmt::format("{:.1f} ms", idle_tick_ms), "",
         std::nullopt);
  report("  longest tick after the click", fmt::format("{:.1f} ms", tick_ms), "", std::nullopt);
  report("  longest UI-thread stall", fmt::format("{:.1f} ms", longest), "< 100 ms",
         launched && longest < 100);
  devices.reset();
  std::error_code ignored;
  fs::remove_all(work, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  bench::Conditions conditions;
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << arg << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--idle-seconds") {
      options.idle_seconds = std::stoi(value());
    } else if (arg == "--growth-minutes") {
      options.growth_minutes = std::stoi(value());
    } else if (arg == "--warm-starts") {
      options.warm_starts = std::stoi(value());
    } else if (arg == "--big-mib") {
      options.big_mib = std::stoull(value());
    } else if (arg == "--files") {
      options.files = std::stoi(value());
    } else if (arg == "--send-click-files") {
      options.send_click_files = std::stoi(value());
    } else if (arg == "--page-clicks") {
      options.page_clicks = true;
    } else if (arg == "--desktop-only") {
      options.desktop_only = true;
    } else if (arg == "--sender-cpus") {
      options.sender_cpus = value();
    } else if (arg == "--receiver-cpus") {
      options.receiver_cpus = value();
    } else if (arg == "--click-interval-ms") {
      options.click_interval_ms = std::max(100, std::stoi(value()));
    } else if (arg == "--idle-before-leg") {
      options.idle_before_leg = std::max(0, std::stoi(value()));
    } else if (arg == "--perf") {
      options.perf_dir = value();
    } else if (arg == "--receive-files") {
      options.receive_files = std::stoi(value());
    } else if (arg == "--rounds") {
      options.transfer_rounds = std::max(1, std::stoi(value()));
    } else if (arg == "--work") {
      options.work = value();
    } else if (arg == "--shots") {
      options.shots = value();
    } else if (arg == "--only") {
      std::stringstream parts(value());
      for (std::string part; std::getline(parts, part, ',');) options.only.insert(part);
    } else {
      std::cerr << "usage: desktop [--only startup,idle,slide,scale,transfer,sendclick,clireceive] "
                   "[--idle-seconds N] [--growth-minutes M] [--warm-starts N] [--big-mib N] "
                   "[--files N] [--rounds N] [--send-click-files N] [--receive-files N] "
                   "[--page-clicks] [--desktop-only] [--sender-cpus LIST] [--receiver-cpus LIST] "
                   "[--perf DIR] [--click-interval-ms N] [--idle-before-leg SECONDS] "
                   "[--work DIR] [--shots DIR]\n";
      return 2;
    }
  }
  if (auto why = netns::impossible({"xdotool", "python3", "nm"}); !why.empty()) {
    std::cerr << "cannot run: " << why << "\n";
    return 2;
  }
  std::cout << "desktop benchmark, " << KAVRI_BINARY << ", load " << load_average() << "\n";
  Lab lab(true);
  if (options.wants("startup")) bench_startup(options, lab);
  if (options.wants("idle")) bench_idle(options, lab);
  if (options.wants("slide")) bench_slide(options, lab);
  if (options.wants("scale")) bench_scale(options, lab);
  if (options.wants("transfer")) bench_transfers(options, lab);
  if (options.wants("sendclick")) bench_send_click(options, lab);
  if (options.wants("clireceive")) bench_cli_receive(options, lab);
  return 0;
}
