#include "desktop_probes.h"

#include <elf.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace desktop_bench {
namespace {

constexpr size_t kRingPages = 64;

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "address name" of every defined function, demangled, from `nm`.
std::vector<std::pair<uint64_t, std::string>> functions(const std::string& binary, bool dynamic) {
  std::vector<std::pair<uint64_t, std::string>> found;
  std::string command =
      "nm -C --defined-only " + std::string(dynamic ? "-D " : "") + "'" + binary + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return found;
  char line[8192];
  while (fgets(line, sizeof line, pipe)) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    // "<hex> <type> <name>"
    auto first = text.find(' ');
    if (first == std::string::npos || first + 3 > text.size()) continue;
    char type = text[first + 1];
    if (type != 'T' && type != 't' && type != 'W' && type != 'w') continue;
    // Dynamic symbols carry their version after an "@".
    std::string name = text.substr(first + 3);
    if (dynamic) name = name.substr(0, name.find('@'));
    found.emplace_back(std::stoull(text.substr(0, first), nullptr, 16), std::move(name));
  }
  pclose(pipe);
  return found;
}

// A virtual address of the file as the offset in it, through its loadable segments.
std::optional<uint64_t> file_offset(const std::string& binary, uint64_t address) {
  std::ifstream in(binary, std::ios::binary);
  Elf64_Ehdr header{};
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return std::nullopt;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
    return std::nullopt;
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    in.seekg(std::streamoff(header.e_phoff + uint64_t(i) * header.e_phentsize));
    if (!in.read(reinterpret_cast<char*>(&segment), sizeof segment)) return std::nullopt;
    if (segment.p_type == PT_LOAD && address >= segment.p_vaddr &&
        address < segment.p_vaddr + segment.p_filesz)
      return address - segment.p_vaddr + segment.p_offset;
  }
  return std::nullopt;
}

}  // namespace

uint64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
}

std::optional<uint64_t> function_offset(const std::string& binary, const std::string& name) {
  for (bool dynamic : {false, true})
    for (const auto& [address, found] : functions(binary, dynamic))
      if (found == name) return file_offset(binary, address);
  return std::nullopt;
}

std::optional<std::pair<std::string, uint64_t>> function_containing(
    const std::string& binary, const std::vector<std::string>& parts) {
  for (const auto& [address, name] : functions(binary, false)) {
    bool all = true;
    for (const auto& part : parts) all = all && name.find(part) != std::string::npos;
    if (!all || name.find("[clone") != std::string::npos) continue;
    if (auto offset = file_offset(binary, address)) return std::make_pair(name, *offset);
  }
  return std::nullopt;
}

std::string mapped_file(pid_t pid, const std::string& needle) {
  std::istringstream maps(read_text("/proc/" + std::to_string(pid) + "/maps"));
  for (std::string line; std::getline(maps, line);) {
    auto slash = line.find('/');
    if (slash == std::string::npos) continue;
    std::string path = line.substr(slash);
    if (path.find(needle) != std::string::npos) return path;
  }
  return {};
}

Uprobe::Uprobe(pid_t thread, const std::string& binary, uint64_t offset, bool on_return) {
  std::string type_text = read_text("/sys/bus/event_source/devices/uprobe/type");
  if (type_text.empty()) {
    error_ = "no uprobe event source in this kernel";
    return;
  }
  perf_event_attr attr{};
  attr.size = sizeof attr;
  attr.type = uint32_t(std::stoul(type_text));
  attr.config = on_return ? 1 : 0;  // the "retprobe" bit of the event source's format
  attr.config1 = reinterpret_cast<uint64_t>(binary.c_str());
  attr.config2 = offset;
  attr.sample_period = 1;
  attr.sample_type = PERF_SAMPLE_TIME;
  attr.use_clockid = 1;
  attr.clockid = CLOCK_MONOTONIC;
  attr.wakeup_events = 1;
  fd_ = int(syscall(SYS_perf_event_open, &attr, thread, -1, -1, PERF_FLAG_FD_CLOEXEC));
  if (fd_ < 0) {
    error_ = "perf_event_open: " + std::string(std::strerror(errno));
    return;
  }
  ring_size_ = (kRingPages + 1) * size_t(sysconf(_SC_PAGESIZE));
  ring_ = mmap(nullptr, ring_size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (ring_ == MAP_FAILED) {
    ring_ = nullptr;
    error_ = "mmap of the perf ring: " + std::string(std::strerror(errno));
    close(fd_);
    fd_ = -1;
  }
}

Uprobe::~Uprobe() {
  if (ring_) munmap(ring_, ring_size_);
  if (fd_ >= 0) close(fd_);
}

std::vector<uint64_t> Uprobe::take() {
  std::vector<uint64_t> times;
  if (!ring_) return times;
  auto* page = static_cast<perf_event_mmap_page*>(ring_);
  const auto* data = static_cast<const unsigned char*>(ring_) + page->data_offset;
  const uint64_t size = page->data_size;
  uint64_t head = __atomic_load_n(&page->data_head, __ATOMIC_ACQUIRE);
  uint64_t tail = page->data_tail;
  auto copy = [&](uint64_t at, void* out, size_t n) {
    for (size_t i = 0; i < n; ++i) static_cast<unsigned char*>(out)[i] = data[(at + i) % size];
  };
  while (tail < head) {
    perf_event_header header{};
    copy(tail, &header, sizeof header);
    if (header.size == 0) break;
    if (header.type == PERF_RECORD_SAMPLE) {
      uint64_t time = 0;
      copy(tail + sizeof header, &time, sizeof time);
      times.push_back(time);
    }
    tail += header.size;
  }
  __atomic_store_n(&page->data_tail, tail, __ATOMIC_RELEASE);
  return times;
}

CallTimer::CallTimer(pid_t thread, const std::string& binary, uint64_t offset)
    : entry_(thread, binary, offset, false), exit_(thread, binary, offset, true) {}

std::vector<std::pair<uint64_t, uint64_t>> CallTimer::take() {
  // Both rings are read after each other: a return may be read whose entry came after the
  // entries read, so the entries are taken first and kept until their return comes.
  auto entries = entry_.take();
  auto exits = exit_.take();
  starts_.insert(starts_.end(), entries.begin(), entries.end());
  std::vector<std::pair<uint64_t, uint64_t>> calls;
  size_t used = 0;
  for (uint64_t end : exits) {
    // The latest entry before this return: the calls do not nest.
    size_t match = used;
    while (match + 1 < starts_.size() && starts_[match + 1] <= end) ++match;
    if (match < starts_.size() && starts_[match] <= end) {
      calls.emplace_back(starts_[match], end);
      used = match + 1;
    }
  }
  starts_.erase(starts_.begin(), starts_.begin() + long(std::min(used, starts_.size())));
  return calls;
}

// The fields of a /proc stat line after the name, from the state (field 3) on.
std::vector<std::string> stat_fields(const std::string& stat) {
  auto close_paren = stat.rfind(')');
  if (stat.empty() || close_paren == std::string::npos) return {};
  std::istringstream fields(stat.substr(close_paren + 2));
  std::vector<std::string> values;
  for (std::string value; fields >> value;) values.push_back(value);
  return values;
}

// utime + stime (fields 14 and 15) of a stat line's fields, in clock ticks.
std::optional<double> ticks_of(const std::vector<std::string>& values) {
  if (values.size() < 13) return std::nullopt;
  return std::stod(values[11]) + std::stod(values[12]);
}

std::optional<double> stat_ticks(const std::string& stat) {
  return ticks_of(stat_fields(stat));
}

std::optional<ProcessSample> sample_process(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  const auto values = stat_fields(read_text(proc + "/stat"));
  auto process_ticks = ticks_of(values);
  if (!process_ticks) return std::nullopt;
  ProcessSample sample;
  // minflt (field 10) and majflt (12): the pages the process touched for the first time, and
  // those it had to wait on a read from disk for.
  sample.minor_faults = std::stoull(values[7]);
  sample.major_faults = std::stoull(values[9]);
  const double tick = double(sysconf(_SC_CLK_TCK));
  // Where the process's CPU clock below cannot be read: the process's ticks count in steps of
  // 10 ms, most of a percent of a short transfer, so each living thread's time on a CPU is read
  // in nanoseconds instead; what threads that already ended used stays in ticks, as the
  // process's ticks less those of its living threads.
  double thread_seconds = 0, thread_ticks = 0;
  bool precise = true;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(proc + "/task", error)) {
    const std::string task = entry.path().string();
    auto ticks = stat_ticks(read_text(task + "/stat"));
    // Time on a CPU, time waiting for one, and how many times it was put on one.
    std::istringstream schedstat(read_text(task + "/schedstat"));
    uint64_t on_cpu_ns = 0, waited_ns = 0, runs = 0;
    if (!ticks || !(schedstat >> on_cpu_ns >> waited_ns >> runs)) {
      precise = false;
      break;
    }
    if (entry.path().filename() == std::to_string(pid)) {
      sample.ui_thread_seconds = double(on_cpu_ns) / 1e9;
      sample.ui_thread_runs = runs;
    }
    thread_ticks += *ticks;
    thread_seconds += double(on_cpu_ns) / 1e9;
  }
  sample.cpu_seconds = precise && !error
                           ? thread_seconds + std::max(0.0, *process_ticks - thread_ticks) / tick
                           : *process_ticks / tick;
  // The process's own CPU clock counts every thread in nanoseconds, those that ended too: a
  // transfer's output readers end with its child, inside the leg, and their ticks alone were
  // off by up to a tick each.
  clockid_t process_clock;
  timespec used{};
  if (clock_getcpuclockid(pid, &process_clock) == 0 && clock_gettime(process_clock, &used) == 0)
    sample.cpu_seconds = double(used.tv_sec) + double(used.tv_nsec) / 1e9;
  std::istringstream status(read_text("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    auto kib = [&] { return std::stod(line.substr(line.find(':') + 1)) / 1024.0; };
    if (line.starts_with("VmRSS:")) sample.rss_mib = kib();
    if (line.starts_with("VmHWM:")) sample.peak_rss_mib = kib();
  }
  return sample;
}

}  // namespace desktop_bench
