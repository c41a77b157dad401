// The update manifest: the entry checks in their order with their texts, version order, and the
// package and file names.
#include <gtest/gtest.h>

#include "update/update_manifest.h"

namespace {

using namespace update;
using nlohmann::json;

const UpdateServer kServer{"updates.example.test", std::nullopt};
const std::string kDigest(64, 'a');

SemVer running() {
  return *parse_semver("1.0.7");
}

json manifest(json version, json entry, const char* platform = "macos") {
  return json{{"version", version}, {"downloads", {{platform, entry}}}};
}

json entry(const std::string& version, json size = 1000, json sha = kDigest) {
  return json{{"url", expected_package_url(kServer, UpdatePlatform::Macos, version)},
              {"size", size},
              {"sha256", sha}};
}

TEST(UpdateManifest, ChecksInOrder) {
  const std::string url = expected_package_url(kServer, UpdatePlatform::Macos, "1.0.8");
  ASSERT_EQ(url, "https://updates.example.test/downloads/raroruvud/v1.0.8/RarorUvud-macos.zip");
  struct Case {
    const char* name;
    json body;
    const char* error;  // the whole chain's first phrase
  };
  const Case cases[] = {
      {"no version", json{{"downloads", json::object()}}, "latest update manifest has no version"},
      {"version as a number", manifest(108, entry("1.0.8")),
       "latest update manifest has no version"},
      {"not an object", json::array(), "latest update manifest has no version"},
      {"leading v", manifest("v1.0.8", entry("v1.0.8")),
       "latest update manifest has an invalid semantic version"},
      {"two numbers", manifest("1.0", entry("1.0")),
       "latest update manifest has an invalid semantic version"},
      {"blank around", manifest(" 1.0.8", entry(" 1.0.8")),
       "latest update manifest has an invalid semantic version"},
      {"no downloads", json{{"version", "1.0.8"}},
       "latest update manifest has no entry for this platform"},
      {"other platforms only",
       json{{"version", "1.0.8"},
            {"downloads", {{"windows", entry("1.0.8")}, {"linux", entry("1.0.8")}}}},
       "latest update manifest has no entry for this platform"},
      {"entry not an object", manifest("1.0.8", "x"), "update entry has no URL"},
      {"url a number", manifest("1.0.8", json{{"url", 1}}), "update entry has no URL"},
      {"url in other case",
       manifest(
           "1.0.8",
           json{{"url",
                 "https://Updates.example.test/downloads/raroruvud/v1.0.8/RarorUvud-macos.zip"},
                {"size", 1},
                {"sha256", kDigest}}),
       "update URL is not the expected official URL for macos"},
      {"url with trailing slash",
       manifest("1.0.8", json{{"url", url + "/"}, {"size", 1}, {"sha256", kDigest}}),
       "update URL is not the expected official URL for macos"},
      {"url with query",
       manifest("1.0.8", json{{"url", url + "?x=1"}, {"size", 1}, {"sha256", kDigest}}),
       "update URL is not the expected official URL for macos"},
      {"plain http",
       manifest("1.0.8", json{{"url", "http" + url.substr(5)}, {"size", 1}, {"sha256", kDigest}}),
       "update URL is not the expected official URL for macos"},
      {"other host",
       manifest("1.0.8",
                json{{"url", "https://evil.test/downloads/raroruvud/v1.0.8/RarorUvud-macos.zip"},
                     {"size", 1},
                     {"sha256", kDigest}}),
       "update URL is not the expected official URL for macos"},
      {"size missing", manifest("1.0.8", json{{"url", url}}), "update entry has an invalid size"},
      {"size -1", manifest("1.0.8", entry("1.0.8", -1)), "update entry has an invalid size"},
      {"size 1.5", manifest("1.0.8", entry("1.0.8", 1.5)), "update entry has an invalid size"},
      {"size 1e3", manifest("1.0.8", entry("1.0.8", json::parse("1e3"))),
       "update entry has an invalid size"},
      {"size as text", manifest("1.0.8", entry("1.0.8", "1000")),
       "update entry has an invalid size"},
      {"size 0", manifest("1.0.8", entry("1.0.8", 0)),
       "update size is outside the supported range"},
      {"size above 128 MiB", manifest("1.0.8", entry("1.0.8", 134217729)),
       "update size is outside the supported range"},
      {"digest missing", manifest("1.0.8", json{{"url", url}, {"size", 1}}),
       "update entry has no SHA-256 digest"},
      {"digest a number", manifest("1.0.8", entry("1.0.8", 1, 5)),
       "update entry has no SHA-256 digest"},
      {"digest of 63", manifest("1.0.8", entry("1.0.8", 1, std::string(63, 'a'))),
       "update entry has an invalid SHA-256 digest"},
      {"digest of 65", manifest("1.0.8", entry("1.0.8", 1, std::string(65, 'a'))),
       "update entry has an invalid SHA-256 digest"},
      {"digest with 0x", manifest("1.0.8", entry("1.0.8", 1, "0x" + std::string(62, 'a'))),
       "update entry has an invalid SHA-256 digest"},
      {"digest not hex", manifest("1.0.8", entry("1.0.8", 1, std::string(64, 'g'))),
       "update entry has an invalid SHA-256 digest"},
      {"older version with a broken entry", manifest("1.0.6", entry("1.0.6", 0)),
       "update size is outside the supported range"},
  };
  for (const auto& c : cases) {
    auto r = parse_update_manifest(c.body, UpdatePlatform::Macos, running(), kServer);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().message(), c.error) << c.name;
  }
  auto invalid = parse_update_manifest(manifest("v1.0.8", entry("v1.0.8")), UpdatePlatform::Macos,
                                       running(), kServer);
  ASSERT_FALSE(invalid);
  EXPECT_GT(invalid.error().frames().size(), 1u) << "the parser's cause follows";
}

TEST(UpdateManifest, ComparesWithTheRunningVersion) {
  struct Case {
    const char* version;
    bool update;
  };
  const Case cases[] = {{"1.0.7", false},      {"1.0.6", false},        {"1.0.8", true},
                        {"1.1.0", true},       {"2.0.0", true},         {"1.0.8-beta.1", true},
                        {"1.0.7-rc.1", false}, {"1.0.7+build.5", true}, {"0.9.99", false}};
  for (const auto& c : cases) {
    auto r = parse_update_manifest(manifest(c.version, entry(c.version)), UpdatePlatform::Macos,
                                   running(), kServer);
    ASSERT_TRUE(r) << c.version << ": " << r.error().chain();
    EXPECT_EQ(r->has_value(), c.update) << c.version;
  }
  auto found =
      parse_update_manifest(manifest("1.0.8", entry("1.0.8", 134217728, std::string(64, 'A'))),
                            UpdatePlatform::Macos, running(), kServer);
  ASSERT_TRUE(found && *found);
  EXPECT_EQ(**found,
            (UpdateInfo{"1.0.8", expected_package_url(kServer, UpdatePlatform::Macos, "1.0.8"),
                        kDigest, 134217728, UpdatePlatform::Macos}));
}

TEST(UpdateManifest, LinuxEntry) {
  json body = {
      {"version", "1.0.8"},
      {"downloads",
       {{"linux",
         {{"url", "https://updates.example.test/downloads/raroruvud/v1.0.8/RarorUvud-linux.tar.gz"},
          {"size", 5},
          {"sha256", kDigest}}}}}};
  auto r = parse_update_manifest(body, UpdatePlatform::Linux, running(), kServer);
  ASSERT_TRUE(r && *r);
  auto wrong = parse_update_manifest(body, UpdatePlatform::Macos, running(), kServer);
  ASSERT_FALSE(wrong);
}

TEST(SemVer, Order) {
  const char* ascending[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                             "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                             "1.0.0-rc.1",  "1.0.0",         "1.0.0+1",
                             "1.0.0+2",     "1.0.1",         "1.10.0"};
  for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto a = parse_semver(ascending[i]), b = parse_semver(ascending[i + 1]);
    ASSERT_TRUE(a && b) << ascending[i];
    EXPECT_TRUE(compare_semver(*a, *b) < 0) << ascending[i] << " < " << ascending[i + 1];
  }
  for (const char* bad : {"", "1", "1.0", "01.0.0", "1.0.0-", "1.0.0-01", "1.0.0+", "1.0.0-a..b",
                          "1.0.x", "1.0.0 ", "v1.0.0", "1.0.0-a_b"}) {
    EXPECT_FALSE(parse_semver(bad)) << bad;
  }
}

TEST(UpdatePlatform, FileNames) {
  EXPECT_EQ(download_filename(UpdatePlatform::Macos, "1.0.8"), "RarorUvud-1.0.8-macos.zip");
  EXPECT_EQ(download_filename(UpdatePlatform::Linux, "1.0.8"), "RarorUvud-1.0.8-linux.tar.gz");
  EXPECT_EQ(download_filename(UpdatePlatform::Windows, "1.0.8"), "RarorUvud-1.0.8.exe");
  EXPECT_EQ(expected_package_url(kServer, UpdatePlatform::Windows, "2.0.0"),
            "https://updates.example.test/downloads/raroruvud/v2.0.0/kavri-zori.exe");
}

}  // namespace
