// Building the state in a real data folder: start values, migrations, repairs and what reaches the
// settings file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>

#include "core/identity.h"
#include "state_test_support.h"
#include "support/files_and_tickets.h"
#include "ui/devices/codes.h"
#include "ui/settings/relay_settings.h"
#include "ui/windows/list_model.h"

namespace {

using state_test::read_settings;
using state_test::settings_path;
using state_test::start_state;
using state_test::TempDir;
using test_support::read_file;
using test_support::write_file;

// A settings file as a first start leaves it, with `changes` applied (an empty value with `erase`
// removes the key), written with a time stamp far in the past so that a rewrite shows.
const auto kOld = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);

struct Change {
  std::string key;
  std::optional<std::string> value;  // nothing: the key is removed
};

void write_started_settings(const std::filesystem::path& dir, const std::vector<Change>& changes) {
  ui::SettingsMap settings;
  {
    TempDir first;
    settings = start_state(first.path()).settings;
  }
  for (const auto& change : changes) {
    if (change.value) {
      settings[change.key] = *change.value;
    } else {
      settings.erase(change.key);
    }
  }
  ASSERT_TRUE(ui::save_settings(dir, settings));
  std::filesystem::last_write_time(settings_path(dir), kOld);
}

bool rewritten(const std::filesystem::path& dir) {
  return std::filesystem::last_write_time(settings_path(dir)) != kOld;
}

TEST(AppStateCreate, FirstStartWritesEveryStartValue) {
  TempDir dir;
  auto now = state_test::clock_at_start();
  auto state = start_state(dir.path(), ui::make_event_queue(), now);

  ui::SettingsMap expected{
      {"accentTheme", "teal"},
      {"allowLanDiscovery", "true"},
      {"announcementStartupDelaySeconds", "20"},
      {"autoAcceptRequests", "false"},
      {"closeAction", "tray"},
      {"connectionMode", "auto"},
      {"customRelays", ""},
      {"deviceName", engine::default_device_name()},
      {"deviceNameDefaultMigration", "1"},
      {"enhancedDeviceDiscovery", "false"},
      {"favoriteDevices", ""},
      {"folderFilterEditorSelected", "source"},
      {"folderFilterOverrides", "{}"},
      {"folderFilterProfiles", "[]"},
      {"folderFilterSelected", "none"},
      {"language", "system"},
      {"notifications", "true"},
      {"observeSecs", "0"},
      {"probeSecs", "8"},
      {"recvBindPort", "0"},
      {"recvOut",
       (std::filesystem::path(std::getenv("HOME")) / "Downloads" / "RarorUvud").string()},
      {"relayUsageMonthBytes", "0"},
      {"relayUsageMonthKey", state_test::kMonth},
      {"remoteReceiveToken", ""},
      {"sendBindPort", "0"},
      {"theme", "system"},
      {"transferLogsEnabled", "false"},
      {"tries", "4"},
  };
  ui::SettingsMap made = state.settings;
  EXPECT_TRUE(std::regex_match(made["deviceId"], std::regex("[0-9a-f]+-[0-9a-f]+-[0-9a-f]+")));
  EXPECT_TRUE(ui::is_valid_identity_code(made["remoteReceiveCode"])) << made["remoteReceiveCode"];
  EXPECT_TRUE(std::regex_match(made["remoteReceiveSecret"], std::regex("[0-9a-f]{64}")));
  for (const char* key : {"deviceId", "remoteReceiveCode", "remoteReceiveSecret"}) made.erase(key);
  EXPECT_EQ(made, expected);

  // The whole map is on disk, for its owner only.
  EXPECT_EQ(read_settings(dir.path()), state.settings);
  struct stat info {};
  ASSERT_EQ(::stat(settings_path(dir.path()).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  EXPECT_TRUE(state.settings_may_save);
  EXPECT_FALSE(state.transfer_logs_enabled->load());
  EXPECT_EQ(state.current_page, "send");
  EXPECT_EQ(state.status_text, "就绪");
  EXPECT_EQ(state.history_filter, "all");
  EXPECT_EQ(state.record_counter, 1u);
  EXPECT_EQ(state.folder_scan_counter, 1u);
  EXPECT_TRUE(state.kill_on_close_job);
  EXPECT_EQ(state.staging_capabilities_due, *now);
  EXPECT_EQ(state.relay_usage_saved_at, *now);
  EXPECT_EQ(state.favorite_status_due, *now + std::chrono::seconds(30));
  EXPECT_EQ(state.staging_capabilities, staging::StagingCapabilities{});
  EXPECT_FALSE(state.server_backup_active);
  EXPECT_FALSE(state.server_unavailable);
  EXPECT_TRUE(state.history.empty());
  EXPECT_TRUE(state.favorites.empty());
  EXPECT_EQ(state.models.custom_relays->count(), 0);

  EXPECT_EQ(state.folder_filter_draft.folders,
            "bin, obj, debug, release, node_modules, target, .git");
  EXPECT_EQ(state.folder_filter_draft.extensions, ".dll, .exe, .pdb");
  EXPECT_EQ(state.folder_filter_draft.patterns, "*.log, *.tmp");
  EXPECT_EQ(state.folder_filter_draft.rules.folders.size(), 7u);

  EXPECT_TRUE(state.lan_discovery.enabled->load());
  EXPECT_TRUE(state.lan_discovery.running->load());
  EXPECT_TRUE(state.lan_refresh_running) << "the first refresh runs";
  auto announced = state.lan_discovery.announcement();
  EXPECT_EQ(announced.device_id, state.settings["deviceId"]);
  EXPECT_EQ(announced.device_name, state.settings["deviceName"]);
}

TEST(AppStateCreate, SecondStartKeepsTheIdentityAndWritesNothing) {
  TempDir dir;
  ui::SettingsMap first = start_state(dir.path()).settings;
  std::filesystem::last_write_time(settings_path(dir.path()), kOld);
  auto second = start_state(dir.path());
  EXPECT_EQ(second.settings, first);
  EXPECT_FALSE(rewritten(dir.path()));
}

TEST(AppStateCreate, DeviceNameMigration) {
  const std::string fallback = engine::default_device_name();
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    std::optional<std::string> marker;
    std::string expected;
    bool saved;
  };
  const std::vector<Case> cases = {
      {"absent", std::nullopt, "1", fallback, false},
      {"old default in other case", "kAVRI dEVICE", "1", fallback, false},
      {"old Chinese default", "KAVRI 设备", "1", fallback, false},
      {"old default and more", "Kavri Devices", "1", "Kavri Devices", false},
      {"blanks only", " \t ", "1", fallback, false},
      {"empty", "", "1", fallback, false},
      {"product name while due", "raroruvud", std::nullopt, fallback, true},
      {"product name, marker not 1", "RarorUvud", "2", fallback, true},
      {"product name after the migration", "RarorUvud", "1", "RarorUvud", false},
      {"own name while due", "Studio Mac", std::nullopt, "Studio Mac", true},
      {"own name", "Studio Mac", "1", "Studio Mac", false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_started_settings(dir.path(),
                           {{"deviceName", c.stored}, {"deviceNameDefaultMigration", c.marker}});
    auto state = start_state(dir.path());
    EXPECT_EQ(state.settings["deviceName"], c.expected) << c.name;
    EXPECT_EQ(state.settings["deviceNameDefaultMigration"], "1") << c.name;
    EXPECT_EQ(rewritten(dir.path()), c.saved) << c.name;
    if (c.saved) {
      EXPECT_EQ(read_settings(dir.path()), state.settings) << c.name;
    }
    EXPECT_EQ(state.lan_discovery.announcement().device_name, c.expected) << c.name;
  }
}

TEST(AppStateCreate, ConnectionModeIsRepairedWithoutASave) {
  struct Case {
    const char* name;
    std::vector<Change> changes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"absent, receive without relay",
       {{"connectionMode", std::nullopt}, {"recvNoRelay", "true"}},
       "direct"},
      {"absent, send without relay",
       {{"connectionMode", std::nullopt}, {"sendNoRelay", "true"}},
       "direct"},
      {"absent, relays allowed",
       {{"connectionMode", std::nullopt}, {"sendNoRelay", "TRUE"}},
       "auto"},
      {"lan", {{"connectionMode", "lan"}}, "lan"},
      {"unknown word", {{"connectionMode", "relay"}, {"recvNoRelay", "true"}}, "auto"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_started_settings(dir.path(), c.changes);
    auto state = start_state(dir.path());
    EXPECT_EQ(state.settings["connectionMode"], c.expected) << c.name;
    EXPECT_FALSE(rewritten(dir.path())) << c.name;
  }
}

TEST(AppStateCreate, AnnouncementDelayIsClampedAndSavedWhenItsTextChanges) {
  struct Case {
    std::optional<std::string> stored;
    std::string expected;
    bool saved;
  };
  const std::vector<Case> cases = {
      {"500", "120", true}, {"-3", "0", true},     {"soon", "20", true},       {"20", "20", false},
      {"+7", "7", true},    {"120", "120", false}, {std::nullopt, "20", true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_started_settings(dir.path(), {{"announcementStartupDelaySeconds", c.stored}});
    auto state = start_state(dir.path());
    std::string label = c.stored.value_or("(absent)");
    EXPECT_EQ(state.settings["announcementStartupDelaySeconds"], c.expected) << label;
    EXPECT_EQ(rewritten(dir.path()), c.saved) << label;
    EXPECT_EQ(read_settings(dir.path())["announcementStartupDelaySeconds"], c.expected) << label;
  }
}

TEST(AppStateCreate, RelayUsageMonth) {
  struct Case {
    std::string key, bytes, expected_bytes;
    uint64_t counted;
  };
  const std::vector<Case> cases = {
      {"2026-11", "12345", "0", 0},
      {state_test::kMonth, "12345", "12345", 12345},
      {state_test::kMonth, "+500", "+500", 500},
      {state_test::kMonth, "lots", "lots", 0},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_started_settings(dir.path(),
                           {{"relayUsageMonthKey", c.key}, {"relayUsageMonthBytes", c.bytes}});
    auto state = start_state(dir.path());
    EXPECT_EQ(state.settings["relayUsageMonthKey"], state_test::kMonth) << c.key << c.bytes;
    EXPECT_EQ(state.settings["relayUsageMonthBytes"], c.expected_bytes) << c.key << c.bytes;
    EXPECT_EQ(state.relay_usage_month_bytes, c.counted) << c.key << c.bytes;
    EXPECT_FALSE(rewritten(dir.path())) << c.key << c.bytes;
  }
}

TEST(AppStateCreate, RepairsThatAreSavedAtOnce) {
  struct Case {
    const char* name;
    std::vector<Change> changes;
    std::string key;
    std::optional<std::string> expected;  // nothing: the key is gone
  };
  const std::vector<Case> cases = {
      {"enhanced discovery on",
       {{"enhancedDeviceDiscovery", "true"}},
       "enhancedDeviceDiscovery",
       "false"},
      {"enhanced discovery unknown word",
       {{"enhancedDeviceDiscovery", "yes"}},
       "enhancedDeviceDiscovery",
       "false"},
      {"retired receive switch",
       {{"remoteReceiveEnabled", "true"}},
       "remoteReceiveEnabled",
       std::nullopt},
      {"unknown accent", {{"accentTheme", "lime"}}, "accentTheme", "teal"},
      {"editor scheme gone",
       {{"folderFilterEditorSelected", "custom:gone"}},
       "folderFilterEditorSelected",
       "source"},
      {"editor scheme none, sending documents",
       {{"folderFilterEditorSelected", "none"}, {"folderFilterSelected", "documents"}},
       "folderFilterEditorSelected",
       "documents"},
      {"editor scheme absent",
       {{"folderFilterEditorSelected", std::nullopt}},
       "folderFilterEditorSelected",
       "source"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_started_settings(dir.path(), c.changes);
    auto state = start_state(dir.path());
    auto on_disk = read_settings(dir.path());
    EXPECT_TRUE(rewritten(dir.path())) << c.name;
    EXPECT_EQ(on_disk, state.settings) << c.name;
    if (c.expected) {
      EXPECT_EQ(state.settings[c.key], *c.expected) << c.name;
    } else {
      EXPECT_FALSE(state.settings.contains(c.key)) << c.name;
    }
  }
}

TEST(AppStateCreate, EditorSchemeAndItsDraft) {
  const std::string saved =
      R"([{"id":"custom:1","name":"Work","rules":{"folders":["tmp"],"extensions":[],)"
      R"("patterns":[]}},{"id":"custom:2","name":"No rules"}])";
  struct Case {
    const char* name;
    std::optional<std::string> editor, sending;
    std::string chosen;
    std::optional<std::string> patterns;  // a built-in scheme's rules in the draft
  };
  const std::vector<Case> cases = {
      {"photos kept", "photos", "none", "photos", ".DS_Store, Thumbs.db"},
      {"documents kept", "documents", "source", "documents", "~$*"},
      {"saved scheme kept", "custom:1", "none", "custom:1", std::nullopt},
      {"entry without rules is no scheme", "custom:2", "custom:1", "custom:1", std::nullopt},
      {"sending none is no editor scheme", "custom:9", "none", "source", "*.log, *.tmp"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_started_settings(dir.path(), {{"folderFilterProfiles", saved},
                                        {"folderFilterEditorSelected", c.editor},
                                        {"folderFilterSelected", c.sending},
                                        {"folderFilterDraft", "{\"folders\":[\"x\"]}"}});
    auto state = start_state(dir.path());
    EXPECT_EQ(state.settings["folderFilterEditorSelected"], c.chosen) << c.name;
    if (c.patterns) {
      EXPECT_EQ(state.folder_filter_draft.patterns, *c.patterns) << c.name;
    }
    EXPECT_FALSE(state.settings.contains("folderFilterDraft")) << c.name;
  }
}

TEST(AppStateCreate, IdentityCodeAndSecret) {
  const std::string secret(64, 'a');
  struct Case {
    const char* name;
    std::string code, token, secret;
    bool code_kept, token_kept, secret_kept, saved;
  };
  const std::vector<Case> cases = {
      {"valid", "ABCDE23456", "tok", secret, true, true, true, false},
      {"valid once normalised, kept as stored", "abcde-23456", "tok", secret, true, true, true,
       false},
      {"too short", "ABCDE", "tok", secret, false, false, true, true},
      {"empty", "", "tok", secret, false, false, true, true},
      {"no secret", "ABCDE23456", "tok", "", true, true, false, true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_started_settings(dir.path(), {{"remoteReceiveCode", c.code},
                                        {"remoteReceiveToken", c.token},
                                        {"remoteReceiveSecret", c.secret}});
    auto state = start_state(dir.path());
    const std::string& code = state.settings["remoteReceiveCode"];
    if (c.code_kept) {
      EXPECT_EQ(code, c.code) << c.name;
    } else {
      EXPECT_TRUE(ui::is_valid_identity_code(code)) << c.name;
      EXPECT_NE(code, c.code) << c.name;
    }
    EXPECT_EQ(state.settings["remoteReceiveToken"], c.token_kept ? c.token : "") << c.name;
    if (c.secret_kept) {
      EXPECT_EQ(state.settings["remoteReceiveSecret"], c.secret) << c.name;
    } else {
      EXPECT_TRUE(
          std::regex_match(state.settings["remoteReceiveSecret"], std::regex("[0-9a-f]{64}")))
          << c.name;
    }
    EXPECT_EQ(rewritten(dir.path()), c.saved) << c.name;
    if (c.saved) {
      EXPECT_EQ(read_settings(dir.path()), state.settings) << c.name;
    }
  }
}

TEST(AppStateCreate, RelayListAndItsRows) {
  struct Case {
    const char* name;
    std::vector<Change> changes;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"stored list cleaned",
       {{"customRelays",
         "https://Relay.Example.com:443\n\nnot a url\n https://relay.example.com/ "
         "\nhttps://b.example.net/x"}},
       {"https://relay.example.com/", "https://b.example.net/x"}},
      {"built from the older fields",
       {{"customRelays", std::nullopt},
        {"sendRelay", "https://a.example/"},
        {"recvRelay", "https://a.example\nhttps://c.example/"}},
       {"https://a.example/", "https://c.example/"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_started_settings(dir.path(), c.changes);
    auto state = start_state(dir.path());
    EXPECT_EQ(state.settings["customRelays"], ui::join_relay_list(c.expected)) << c.name;
    ASSERT_EQ(state.models.custom_relays->count(), int(c.expected.size())) << c.name;
    for (size_t k = 0; k < c.expected.size(); ++k) {
      EXPECT_EQ(state.models.custom_relays->row(int(k)).url.toStdString(), c.expected[k]) << c.name;
    }
  }
}

TEST(AppStateCreate, RetiredAnnouncementKeysAndTheirFile) {
  TempDir dir;
  write_started_settings(dir.path(), {{"trustedAnnouncementKeys", "k1,k2"}});
  write_file(dir.path() / "announcement-trusted-keys.txt", "k1\nk2\n");
  auto state = start_state(dir.path());
  EXPECT_FALSE(state.settings.contains("trustedAnnouncementKeys"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "announcement-trusted-keys.txt"));
  EXPECT_TRUE(rewritten(dir.path()));
  EXPECT_FALSE(read_settings(dir.path()).contains("trustedAnnouncementKeys"));
}

TEST(AppStateCreate, SwitchesReadFromTheFile) {
  {
    TempDir dir;
    write_started_settings(dir.path(), {{"allowLanDiscovery", "false"}});
    auto state = start_state(dir.path());
    EXPECT_FALSE(state.lan_discovery.enabled->load());
    EXPECT_EQ(state.settings["allowLanDiscovery"], "false");
  }
  {
    TempDir dir;
    write_started_settings(dir.path(), {{"transferLogsEnabled", "true"}});
    auto state = start_state(dir.path());
    EXPECT_TRUE(state.transfer_logs_enabled->load());
    state.append_log("first line");
    ASSERT_EQ(state.log_lines.size(), 1u);
    EXPECT_EQ(state.log_lines.front(), "first line");
  }
  {
    TempDir dir;
    write_started_settings(dir.path(), {{"transferLogsEnabled", "True"}});
    auto state = start_state(dir.path());
    EXPECT_FALSE(state.transfer_logs_enabled->load());
  }
}

TEST(AppStateCreate, UnreadableFileIsMovedAsideAndKeptWhole) {
  TempDir dir;
  const std::string broken = "remoteReceiveSecret=\xff\xfe" + std::string(64, 'b') + "\n";
  write_file(settings_path(dir.path()), broken);
  auto state = start_state(dir.path());

  std::vector<std::filesystem::path> aside;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string().starts_with("kavri-zori-ui.properties.unreadable-"))
      aside.push_back(entry.path());
  }
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(read_file(aside.front()), broken);
  // The run goes on from the start values, in a file of its own.
  EXPECT_TRUE(state.settings_may_save);
  EXPECT_EQ(state.settings["accentTheme"], "teal");
  EXPECT_EQ(read_settings(dir.path()), state.settings);
}

// Marks a file immutable while it lives, so that not even its owner can rename or replace it.
class Immutable {
 public:
  explicit Immutable(const std::filesystem::path& path) : path_(path) { held_ = set(true); }
  ~Immutable() {
    if (held_) set(false);
  }
  bool held() const { return held_; }

 private:
  bool set(bool on) {
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }
  std::filesystem::path path_;
  bool held_ = false;
};

TEST(AppStateCreate, UnreadableFileThatCannotBeMovedIsNeverSavedOver) {
  TempDir dir;
  const std::string broken = "remoteReceiveSecret=\xff" + std::string(64, 'c') + "\n";
  write_file(settings_path(dir.path()), broken);
  Immutable pinned(settings_path(dir.path()));
  if (!pinned.held()) GTEST_SKIP() << "this file system or user cannot pin a file";

  auto state = start_state(dir.path());
  EXPECT_FALSE(state.settings_may_save);
  EXPECT_EQ(state.settings["accentTheme"], "teal");
  state.persist_settings();
  EXPECT_EQ(read_file(settings_path(dir.path())), broken);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++files;
  EXPECT_EQ(files, 1u);
}

}  // namespace
