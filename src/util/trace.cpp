/*
 * Turns a directive text into levels per target and hands out spdlog loggers that share one sink.
 * logger() applies the current filter when it makes a logger, and install() applies the new one to
 * those that already exist. Both hold the registry's mutex, so a logger made while install() runs
 * still ends up with the installed level.
 */
#include "util/trace.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>

namespace util::trace {

namespace {

// Case does not matter but the whole word must match: `WARN` is accepted, `warning` is not.
std::optional<spdlog::level::level_enum> parse_level(std::string_view text) {
  std::string lower;
  for (char c : text) lower.push_back(char(std::tolower(static_cast<unsigned char>(c))));
  if (lower == "trace") return spdlog::level::trace;
  if (lower == "debug") return spdlog::level::debug;
  if (lower == "info") return spdlog::level::info;
  if (lower == "warn") return spdlog::level::warn;
  if (lower == "error") return spdlog::level::err;
  if (lower == "off") return spdlog::level::off;
  return std::nullopt;
}

bool valid_target(std::string_view t) {
  if (t.empty()) return false;
  for (char c : t) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-'))
      return false;
  }
  return true;
}

bool write_stderr(std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stderr) == bytes.size();
}

class TraceSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Atomic because install() stores it under the registry's mutex, while records are written under
  // the sink's own.
  std::atomic<Writer> writer{&write_stderr};

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    writer.load()(std::string_view(formatted.data(), formatted.size()));
  }
  void flush_() override {}
};

struct Registry {
  std::mutex mutex;
  Filter filter = *Filter::parse("warn");
  std::shared_ptr<TraceSink> sink = std::make_shared<TraceSink>();
  std::unordered_map<std::string, std::shared_ptr<spdlog::logger>> loggers;
  bool installed = false;
};

// The registry is never destroyed, so logging from static destructors at exit still finds it.
Registry& registry() {
  static Registry* r = [] {
    auto* reg = new Registry();
    reg->sink->set_formatter(std::make_unique<spdlog::pattern_formatter>(
        "%Y-%m-%dT%H:%M:%S.%fZ %l %n: %v", spdlog::pattern_time_type::utc));
    return reg;
  }();
  return *r;
}

}  // namespace

std::optional<Filter> Filter::parse(std::string_view text) {
  Filter f;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t comma = text.find(',', pos);
    std::string_view item =
        text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    pos = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
    // Skipping empty items makes `warn,` equal to `warn`. An empty text gives a filter without
    // directives, which silences every target.
    if (item.empty()) continue;
    size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      auto level = parse_level(item);
      if (!level) return std::nullopt;
      f.directives_.push_back({"", *level});
    } else {
      auto target = item.substr(0, eq);
      auto level = parse_level(item.substr(eq + 1));
      if (!level || !valid_target(target)) return std::nullopt;
      f.directives_.push_back({std::string(target), *level});
    }
  }
  return f;
}

spdlog::level::level_enum Filter::level_for(std::string_view target) const {
  // A target that no directive names stays silent.
  spdlog::level::level_enum best = spdlog::level::off;
  size_t best_len = 0;
  bool found = false;
  for (const auto& d : directives_) {
    // The prefix must end at a "::" or at the target's end: `p2p` covers `p2p` and `p2p::socket`,
    // but not `p2px`.
    bool matches =
        d.target.empty() ||
        (target.substr(0, d.target.size()) == d.target &&
         (target.size() == d.target.size() || target.substr(d.target.size(), 2) == "::"));
    // Order matters only between equal lengths, where the later directive wins: `warn,debug` gives
    // debug. With `p2p=info,warn`, the target `p2p::socket` stays at info, because the bare level
    // has length 0 against 3.
    if (matches && (!found || d.target.size() >= best_len)) {
      best = d.level;
      best_len = d.target.size();
      found = true;
    }
  }
  return best;
}

void install(const Filter& filter, Writer writer) {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  if (reg.installed) return;
  reg.installed = true;
  reg.filter = filter;
  reg.sink->writer.store(writer);
  // Callers share these logger objects, so the new level also reaches loggers they already hold.
  for (auto& [name, lg] : reg.loggers) lg->set_level(reg.filter.level_for(name));
}

std::shared_ptr<spdlog::logger> logger(std::string_view target) {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  auto it = reg.loggers.find(std::string(target));
  if (it != reg.loggers.end()) return it->second;
  auto lg = std::make_shared<spdlog::logger>(std::string(target), reg.sink);
  lg->set_level(reg.filter.level_for(target));
  reg.loggers.emplace(std::string(target), lg);
  return lg;
}

}  // namespace util::trace
