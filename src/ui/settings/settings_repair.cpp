#include "ui/settings/settings_repair.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>

#include "ui/settings/relay_settings.h"
#include "ui/values/clock_ids.h"
#include "util/decimal.h"
#include "util/utf8.h"

namespace ui {

namespace {

void set_default(SettingsMap& settings, const char* key, std::string value) {
  settings.try_emplace(key, std::move(value));
}

bool is_true(const SettingsMap& settings, const char* key) {
  auto found = settings.find(key);
  return found != settings.end() && found->second == "true";
}

// Replaces the value by `fallback` unless it is one of `allowed`; true when it did.
template <size_t N>
bool keep_known_word(SettingsMap& settings, const char* key,
                     const std::array<std::string_view, N>& allowed, const char* fallback) {
  std::string& value = settings[key];
  if (std::find(allowed.begin(), allowed.end(), value) != allowed.end()) return false;
  value = fallback;
  return true;
}

// A number setting handed to the engine, its start value and the range the engine accepts.
struct EngineNumber {
  const char* key;
  const char* start;
  uint64_t least;
  uint64_t most;
};

constexpr EngineNumber kEngineNumbers[] = {
    {"sendBindPort", "0", 0, std::numeric_limits<uint16_t>::max()},
    {"recvBindPort", "0", 0, std::numeric_limits<uint16_t>::max()},
    {"tries", "4", 1, std::numeric_limits<uint32_t>::max()},
    {"probeSecs", "8", 0, std::numeric_limits<uint64_t>::max()},
    // `send` refuses more than 540 seconds, which stay below the receiver's 600-second wait for
    // the sender's close; the same value goes to `host`.
    {"observeSecs", "0", 0, 540},
};

// Puts the start value in place of a missing value or one the engine would refuse; true when a
// present value was replaced.
bool keep_engine_number(SettingsMap& settings, const EngineNumber& number) {
  auto [entry, inserted] = settings.try_emplace(number.key, number.start);
  if (inserted) return false;
  auto value = util::parse_unsigned_decimal(entry->second);
  if (value && *value >= number.least && *value <= number.most) return false;
  entry->second = number.start;
  return true;
}

}  // namespace

std::string local_month_text() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buffer[16];
  return std::string(buffer, std::strftime(buffer, sizeof buffer, "%Y-%m", &tm));
}

std::filesystem::path receive_home_folder() {
  for (const char* name : {"USERPROFILE", "HOME"}) {
    if (const char* value = std::getenv(name)) return value;
  }
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : temp;
}

SettingsRepair repair_settings_at_start(SettingsMap& settings, std::string_view current_month,
                                        const std::filesystem::path& home) {
  SettingsRepair repair;
  repair_custom_relays(settings);

  set_default(settings, "recvOut", utf8::to_valid((home / "Downloads" / "RarorUvud").string()));
  set_default(settings, "folderFilterProfiles", "[]");
  set_default(settings, "folderFilterOverrides", "{}");
  set_default(settings, "folderFilterSelected", "none");
  settings.erase("folderFilterDraft");
  if (settings.erase("trustedAnnouncementKeys") > 0) {
    repair.retired_announcement_keys = true;
    repair.save_due = true;
  }
  set_default(settings, "deviceId", new_id());

  // The engine options go on every child's command line as they stand, and an engine refuses a
  // command line whose number it cannot read: a hand-edited value that no engine takes would make
  // every transfer end before it starts.
  for (const EngineNumber& number : kEngineNumbers)
    if (keep_engine_number(settings, number)) repair.save_due = true;

  if (!settings.count("connectionMode")) {
    bool no_relay = is_true(settings, "sendNoRelay") || is_true(settings, "recvNoRelay");
    settings["connectionMode"] = no_relay ? "direct" : "auto";
  }
  keep_known_word(settings, "connectionMode",
                  std::array<std::string_view, 3>{"auto", "direct", "lan"}, "auto");

  auto month = settings.find("relayUsageMonthKey");
  if (month == settings.end() || month->second != current_month) {
    settings["relayUsageMonthKey"] = std::string(current_month);
    settings["relayUsageMonthBytes"] = "0";
  }
  auto bytes = settings.find("relayUsageMonthBytes");
  if (bytes != settings.end()) {
    repair.relay_usage_month_bytes = util::parse_unsigned_decimal(bytes->second).value_or(0);
  }

  set_default(settings, "notifications", "true");
  set_default(settings, "closeAction", "tray");
  keep_known_word(settings, "closeAction", std::array<std::string_view, 2>{"exit", "tray"}, "tray");
  set_default(settings, "autoAcceptRequests", "false");
  set_default(settings, "allowLanDiscovery", "true");
  set_default(settings, "enhancedDeviceDiscovery", "false");
  set_default(settings, "transferLogsEnabled", "false");

  if (settings.erase("remoteReceiveEnabled") > 0) repair.save_due = true;
  set_default(settings, "remoteReceiveCode", "");
  set_default(settings, "remoteReceiveToken", "");
  set_default(settings, "remoteReceiveSecret", "");

  set_default(settings, "favoriteDevices", "");
  set_default(settings, "theme", "system");
  if (keep_known_word(settings, "theme", std::array<std::string_view, 3>{"light", "dark", "system"},
                      "system"))
    repair.save_due = true;
  set_default(settings, "accentTheme", "teal");
  constexpr std::array<std::string_view, 10> kAccents = {
      "blue", "purple", "orange", "rose", "pine", "mustard", "coffee", "slate", "bean", "teal"};
  if (keep_known_word(settings, "accentTheme", kAccents, "teal")) repair.save_due = true;

  set_default(settings, "language", "system");
  auto delay_entry = settings.find("announcementStartupDelaySeconds");
  std::optional<int64_t> delay;
  if (delay_entry != settings.end()) delay = util::parse_signed_decimal(delay_entry->second);
  std::string delay_text = std::to_string(std::clamp<int64_t>(delay.value_or(20), 0, 120));
  if (delay_entry == settings.end() || delay_entry->second != delay_text) {
    settings["announcementStartupDelaySeconds"] = delay_text;
    repair.save_due = true;
  }

  // Enhanced discovery needs a firewall request that this run has not made.
  std::string& enhanced = settings["enhancedDeviceDiscovery"];
  if (enhanced != "false") {
    enhanced = "false";
    repair.save_due = true;
  }
  return repair;
}

}  // namespace ui
