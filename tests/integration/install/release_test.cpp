// scripts/release on this build, twice: the same archive to the byte and the same digest file,
// members at the time of the source's last commit, and one package URL in what it prints.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "support/files_and_tickets.h"
#include "support/netns.h"
#include "support/process.h"

namespace {

const std::string kArchiveName = "RarorUvud-" KAVRI_VERSION "-linux.tar.gz";

test_support::ProcessResult make_release(const std::string& out_dir,
                                         std::optional<std::string> source_date_epoch) {
  test_support::ProcessSpec spec;
  spec.program = "/bin/bash";
  spec.args = {KAVRI_TEST_SOURCE_DIR "/../scripts/release"};
  spec.env["BUILD_DIR"] = KAVRI_TEST_BINARY_DIR;
  spec.env["OUT_DIR"] = out_dir;
  spec.env["SOURCE_DATE_EPOCH"] = source_date_epoch;
  spec.timeout = std::chrono::seconds(120);
  return test_support::run_process(spec);
}

// "-rwxr-xr-x 0/0 10742904 2026-12-31 00:05:02 RarorUvud" for each member.
std::string members(const std::string& archive) {
  return netns::sh("TZ=UTC tar --full-time -tvzf " + archive +
                   " | awk '{print $1, $2, $4, $5, $6}'");
}

TEST(Release, TwiceOnOneBuildGivesTheSameArchiveAndDigestFile) {
  test_support::TempDir first, second;
  auto a = make_release(first.path(), std::nullopt);
  ASSERT_EQ(a.exit_status, 0) << a.out << a.err;
  auto b = make_release(second.path(), std::nullopt);
  ASSERT_EQ(b.exit_status, 0) << b.out << b.err;

  const std::string archive = first / kArchiveName;
  const std::string bytes = test_support::read_file(archive);
  ASSERT_FALSE(bytes.empty());
  EXPECT_TRUE(bytes == test_support::read_file(second / kArchiveName)) << "the two archives differ";
  const std::string digest = test_support::read_file(archive + ".sha256");
  EXPECT_EQ(digest, test_support::read_file(second / (kArchiveName + ".sha256")));
  // As sha256sum writes it, naming the archive beside it: `sha256sum -c` in that folder checks it.
  EXPECT_TRUE(std::regex_match(
      digest, std::regex("[0-9a-f]{64}  " +
                         std::regex_replace(kArchiveName, std::regex("\\."), "\\.") + "\n")))
      << digest;
  EXPECT_EQ(netns::sh("cd " + first.path() + " && sha256sum -c " + kArchiveName + ".sha256"),
            kArchiveName + ": OK\n");
  EXPECT_NE(a.out.find("sha256: " + digest.substr(0, 64) + "\n"), std::string::npos) << a.out;
  EXPECT_EQ(a.out.substr(a.out.find("manifest entry:")),
            b.out.substr(b.out.find("manifest entry:")));

  // Root's, in name order, at the time of the last commit.
  const std::string when = netns::sh("cd " KAVRI_TEST_SOURCE_DIR
                                     " && TZ=UTC git log -1 "
                                     "--date=format-local:'%Y-%m-%d %H:%M:%S' --format=%cd");
  if (when.find("ERROR") == std::string::npos) {
    const std::string at = when.substr(0, when.size() - 1);
    EXPECT_EQ(members(archive),
              "-rwxr-xr-x 0/0 " + at + " RarorUvud\n-rw-r--r-- 0/0 " + at + " RarorUvud.png\n");
  } else {
    // A source tree without its history: the members take one fixed time all the same.
    EXPECT_NE(a.err.find("no git history"), std::string::npos) << a.err;
  }

  // One package URL: the one the updater takes for this version, which the manifest entry holds.
  std::set<std::string> urls;
  const std::regex url("https://[^\"\\s]+");
  for (auto it = std::sregex_iterator(a.out.begin(), a.out.end(), url);
       it != std::sregex_iterator(); ++it)
    urls.insert(it->str());
  ASSERT_EQ(urls.size(), 1u) << a.out;
  EXPECT_TRUE(
      std::regex_match(*urls.begin(), std::regex("https://[^/]+/downloads/raroruvud/v" KAVRI_VERSION
                                                 "/RarorUvud-linux\\.tar\\.gz")))
      << *urls.begin();
  EXPECT_NE(a.out.find("\"linux\": {\"url\": \"" + *urls.begin() +
                       "\", \"size\": " + std::to_string(bytes.size()) + ", \"sha256\": \"" +
                       digest.substr(0, 64) + "\"}\n"),
            std::string::npos)
      << a.out;
}

// A time given from outside (a source tarball, a rebuild) instead of the commit's.
TEST(Release, TakesTheMembersTimeFromSourceDateEpoch) {
  test_support::TempDir out;
  auto r = make_release(out.path(), "1700000000");
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_EQ(members(out / kArchiveName),
            "-rwxr-xr-x 0/0 2023-11-14 22:13:20 RarorUvud\n"
            "-rw-r--r-- 0/0 2023-11-14 22:13:20 RarorUvud.png\n");
  auto bad = make_release(out.path(), "yesterday");
  EXPECT_NE(bad.exit_status, 0);
}

}  // namespace
