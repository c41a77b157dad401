// What a benchmark's figures were measured under, printed with them: the build, the CPUs this
// process may run on, and the machine's load over the run (the same lines as bench/conditions.py).
#pragma once

#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <utility>

namespace bench {

class Conditions {
 public:
  // Prints the date, the build and this process's CPUs; the load is printed when it goes.
  Conditions() : start_(cpu_times()), low_(load()), high_(low_) {
    std::time_t now = std::time(nullptr);
    char date[64];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&now));
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    exe[n > 0 ? n : 0] = '\0';
    std::printf("date %s\nbuild %s (%s)\nCPUs of this process: %s of %ld\n", date, exe,
                KAVRI_BENCH_BUILD_TYPE[0] ? KAVRI_BENCH_BUILD_TYPE : "no type (plain)",
                allowed_cpus().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
    std::fflush(stdout);
  }
  Conditions(const Conditions&) = delete;
  Conditions& operator=(const Conditions&) = delete;
  ~Conditions() {
    sample();
    auto end = cpu_times();
    double total = double(end.first - start_.first);
    double busy = total > 0 ? 100.0 * (total - double(end.second - start_.second)) / total : 0.0;
    std::printf(
        "machine load during the run: 1-min load average %.1f–%.1f, all %ld CPUs %.0f %% "
        "busy\n",
        low_, high_, sysconf(_SC_NPROCESSORS_ONLN), busy);
  }

  // Takes the load average once more; a long run calls it between its rounds.
  void sample() {
    double now = load();
    low_ = std::min(low_, now);
    high_ = std::max(high_, now);
  }

 private:
  static double load() {
    double avg[1] = {0};
    return getloadavg(avg, 1) == 1 ? avg[0] : 0.0;
  }

  // (all jiffies, idle jiffies) of the whole machine.
  static std::pair<unsigned long long, unsigned long long> cpu_times() {
    std::ifstream stat("/proc/stat");
    std::string cpu;
    unsigned long long v[8] = {}, total = 0;
    stat >> cpu;
    for (auto& x : v) {
      stat >> x;
      total += x;
    }
    return {total, v[3] + v[4]};
  }

  static std::string allowed_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return "?";
    std::string out;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
      if (!CPU_ISSET(c, &set)) continue;
      int last = c;
      while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set)) ++last;
      if (!out.empty()) out += ",";
      out += last == c ? std::to_string(c) : std::to_string(c) + "-" + std::to_string(last);
      c = last;
    }
    return out;
  }

  std::pair<unsigned long long, unsigned long long> start_;
  double low_, high_;
};

}  // namespace bench
