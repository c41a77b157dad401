// The update check and the verified download against a fake update server over HTTPS on
// 127.0.0.1, whose certificate a CA made for the test signed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "fakes/fake_update.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "support/threads.h"
#include "update/update_check.h"
#include "update/update_download.h"
#include "update/update_http.h"
#include "util/encoding.h"
#include "util/runtime.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;
using namespace update;
using test_support::TempDir;

// The certificates are made once and shared by the whole suite, while the fake server and `dir_`
// are new for each test. The request log therefore starts empty every time, which the tests that
// count requests rely on.
class UpdateServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    certs_dir_ = new TempDir();
    certs_ = new fakes::TestCertificates(fakes::TestCertificates::create(certs_dir_->path()));
  }
  static void TearDownTestSuite() {
    // The certificates go first because their files live in the folder that the second delete
    // cleans up.
    delete certs_;
    delete certs_dir_;
  }

  UpdateServerTest() : fake_(*certs_) {}

  // Hands the client the test CA along with the host; without that CA the HTTPS request fails, as
  // CheckRefusesAnUntrustedServer shows.
  UpdateServer server() const { return UpdateServer{fake_.host(), certs_->ca_file}; }

  // Builds metadata that agrees with `body` in size and digest and with the running platform in
  // its URL. The refusal tests start from this valid record and spoil one thing at a time.
  UpdateInfo package(const std::string& body, const std::string& version = "1.0.8") {
    UpdateInfo info;
    info.version = version;
    info.platform = running_platform();
    info.url = expected_package_url(server(), info.platform, version);
    info.size = body.size();
    info.sha256 = util::hex(util::sha256(body));
    return info;
  }

  std::string package_path(const std::string& version = "1.0.8") const {
    return expected_package_url(server(), running_platform(), version)
        .substr(("https://" + fake_.host()).size());
  }

  util::Result<fs::path> download(const UpdateInfo& info, const fs::path& dir) {
    // Runs the coroutine to its end and blocks the test thread meanwhile, so the result can be
    // checked directly.
    return rt::block_on(download_update_file(info, dir, server()));
  }

  static inline TempDir* certs_dir_ = nullptr;
  static inline fakes::TestCertificates* certs_ = nullptr;
  fakes::FakeUpdateServer fake_;
  TempDir dir_;
};

// Describes a download for the running platform alone. The digest is 64 capital B's, so the check
// test can see it come back in lower case; no package with that digest is ever fetched.
std::string manifest_for(const UpdateServer& server, const std::string& version) {
  nlohmann::json entry = {{"url", expected_package_url(server, running_platform(), version)},
                          {"size", 3},
                          {"sha256", std::string(64, 'B')}};
  return nlohmann::json{{"version", version},
                        {"downloads", {{std::string(manifest_key(running_platform())), entry}}}}
      .dump();
}

TEST_F(UpdateServerTest, CheckFindsANewerVersion) {
  fake_.set("/downloads/raroruvud/latest.json", {200, {}, manifest_for(server(), "1.0.8")});
  // The outcome arrives through a callback, so the promise carries it back to the test. `done` is
  // captured by reference and must stay alive until the callback has run, which the blocking get()
  // below ensures.
  std::promise<UpdateCheckOutcome> done;
  auto started = start_update_check(
      [&done](UpdateCheckOutcome outcome) { done.set_value(std::move(outcome)); }, server());
  ASSERT_TRUE(started);
  UpdateCheckOutcome outcome = done.get_future().get();
  ASSERT_FALSE(outcome.error) << *outcome.error;
  ASSERT_TRUE(outcome.update);
  EXPECT_EQ(outcome.update->version, "1.0.8");
  // The manifest gave the digest in capitals; it is stored in lower case, the form that util::hex
  // gives for a computed digest.
  EXPECT_EQ(outcome.update->sha256, std::string(64, 'b'));
  EXPECT_EQ(outcome.update->size, 3u);
  auto requests = fake_.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The program identifies itself as 1.0.7, which is why 1.0.8 counts as newer here and 1.0.7 in
  // the next test yields no update.
  EXPECT_EQ(requests[0].user_agent, "RarorUvud/1.0.7");
}

TEST_F(UpdateServerTest, CheckOutcomes) {
  const std::string url = "https://" + fake_.host() + "/downloads/raroruvud/latest.json";
  struct Case {
    const char* name;
    fakes::UpdateReply reply;
    std::string error;  // empty: neither an update nor an error
  };
  // The 302 reply is not an error status, so its empty body goes on to the JSON parser and the
  // failure is a parse error. The rows ending in ": " stop there because the parser's own text
  // follows.
  const Case cases[] = {
      {"current version", {200, {}, manifest_for(server(), "1.0.7")}, ""},
      {"server error status",
       {503, {}, "busy"},
       "latest update manifest returned an error: HTTP status server error (503 Service "
       "Unavailable) for url (" +
           url + ")"},
      {"not found",
       {404, {}, ""},
       "latest update manifest returned an error: HTTP status client error (404 Not Found) for "
       "url (" +
           url + ")"},
      {"redirect is not followed",
       {302, {{"Location", "https://127.0.0.1:1/x"}}, ""},
       "parse latest update manifest: "},
      {"not JSON", {200, {}, "<html>"}, "parse latest update manifest: "},
      {"manifest check", {200, {}, R"({"version":1})"}, "latest update manifest has no version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.set("/downloads/raroruvud/latest.json", c.reply);
    auto result = rt::block_on(fetch_latest_update(server()));
    if (c.error.empty()) {
      ASSERT_TRUE(result) << result.error().chain();
      // Success holds an optional: the call worked, but there is no update to offer.
      EXPECT_FALSE(*result);
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().chain().substr(0, c.error.size()), c.error);
    }
  }
  // Only the manifest was ever asked for: the redirect's target was not visited.
  for (const auto& r : fake_.requests()) EXPECT_EQ(r.path, "/downloads/raroruvud/latest.json");
}

TEST_F(UpdateServerTest, CheckRefusesAnUntrustedServer) {
  fake_.set("/downloads/raroruvud/latest.json", {200, {}, manifest_for(server(), "1.0.8")});
  // No CA file is given, so the certificate signed by the test CA does not verify and the request
  // fails before any manifest is read.
  UpdateServer untrusted{fake_.host(), std::nullopt};
  auto result = rt::block_on(fetch_latest_update(untrusted));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "request latest update manifest");
}

TEST_F(UpdateServerTest, DownloadVerifiesAndReplaces) {
  // Neither "data" nor "updates" exists yet, so the download has to create both levels.
  fs::path updates = fs::path(dir_.path()) / "data" / "updates";
  std::string first = "first package bytes";
  fake_.set(package_path(), {200, {}, first});
  auto got = download(package(first), updates);
  ASSERT_TRUE(got) << got.error().chain();
  EXPECT_EQ(*got, updates / download_filename(running_platform(), "1.0.8"));
  EXPECT_EQ(read_file(*got), first);

  std::string second(70000, 'z');  // several chunks
  // The version stays the same, so the second package gets the same file name and must replace the
  // first archive.
  fake_.set(package_path(), {200, {}, second});
  std::promise<UpdateDownloadOutcome> done;
  // This time the download goes through the callback interface, with the promise used as in the
  // check test.
  ASSERT_TRUE(start_update_download(
      [&done](UpdateDownloadOutcome outcome) { done.set_value(std::move(outcome)); },
      package(second), updates, server()));
  UpdateDownloadOutcome outcome = done.get_future().get();
  ASSERT_TRUE(outcome.archive) << outcome.error.value_or("");
  EXPECT_EQ(read_file(*outcome.archive), second);
  size_t entries = std::distance(fs::directory_iterator(updates), fs::directory_iterator());
  EXPECT_EQ(entries, 1u) << "exactly one verified archive, no partial file";
}

TEST_F(UpdateServerTest, DownloadRefusals) {
  const std::string body = "the real package";
  const std::string earlier = "an earlier verified archive";
  struct Case {
    const char* name;
    fakes::UpdateReply reply;
    std::function<void(UpdateInfo&)> change;
    std::string error;    // prefix of the failure text
    // The flag also prepares the case: when it is true, the test itself creates the folder and
    // puts an earlier archive in it. When it is false, the refusal must come before the download
    // creates any folder.
    bool folder_created;  // whether the updates folder exists afterwards
  };
  // The body is 16 bytes long. A declared length of 17 or 15, a missing one, or one too large for
  // 64 bits such as 18446744073709551616 (2^64) is refused before anything is stored. A wrong
  // digest shows up only once all the bytes have arrived. A 301 passes the status check, and its
  // empty body then fails the length check.
  const Case cases[] = {
      {"wrong digest",
       {200, {}, body},
       [](UpdateInfo& i) { i.sha256 = std::string(64, '0'); },
       "update SHA-256 does not match the manifest",
       true},
      {"same length, other bytes",
       {200, {}, std::string(body.size(), 'x')},
       nullptr,
       "update SHA-256 does not match the manifest",
       true},
      {"longer than the manifest says",
       {200, {}, body + "!"},
       nullptr,
       "update content length does not match the manifest",
       false},
      {"shorter than the manifest says",
       {200, {}, body.substr(1)},
       nullptr,
       "update content length does not match the manifest",
       false},
      {"no declared length",
       {200, {}, body, true},
       nullptr,
       "update content length does not match the manifest",
       false},
      {"not found",
       {404, {}, "gone"},
       nullptr,
       "update download returned an error: HTTP status client error (404 Not Found) for url (",
       false},
      {"declared length one past 64 bits",
       {200, {{"Content-Length", "18446744073709551616"}}, body},
       nullptr,
       "update content length does not match the manifest",
       false},
      {"declared length of twenty nines",
       {200, {{"Content-Length", "99999999999999999999"}}, body},
       nullptr,
       "update content length does not match the manifest",
       false},
      {"redirect is the final answer",
       {301, {{"Location", "https://127.0.0.1:1/"}}, ""},
       nullptr,
       "update content length does not match the manifest",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::path updates = dir / "updates";
    UpdateInfo info = package(body);
    // An empty std::function tests as false, so rows with nullptr keep the metadata that package()
    // made.
    if (c.change) c.change(info);
    fake_.set(package_path(), c.reply);
    if (c.folder_created) {
      fs::create_directories(updates);
      write_file(updates / download_filename(info.platform, info.version), earlier);
    }
    auto got = download(info, updates);
    ASSERT_FALSE(got);
    // Just the beginning is compared, since the 404 text goes on with a URL that contains the fake
    // server's host.
    EXPECT_EQ(got.error().chain().substr(0, c.error.size()), c.error) << got.error().chain();
    EXPECT_EQ(fs::exists(updates), c.folder_created);
    if (c.folder_created) {
      // The data is collected under a name ending in ".part"; after a refusal that file must be
      // gone, and the archive under the final name must still hold its earlier bytes.
      EXPECT_FALSE(
          fs::exists(updates / (download_filename(info.platform, info.version) + ".part")));
      EXPECT_EQ(read_file(updates / download_filename(info.platform, info.version)), earlier)
          << "a failed download leaves the earlier archive alone";
    }
  }
}

TEST_F(UpdateServerTest, MetadataIsCheckedBeforeAnyRequest) {
  const std::string body = "abc";
  struct Case {
    const char* name;
    std::function<void(UpdateInfo&)> change;
  };
  // Each change makes the record disagree with what the client works out for itself. In the
  // version row, for example, `version` says 1.0.9 while the URL still names 1.0.8.
  const Case cases[] = {
      {"size 0", [](UpdateInfo& i) { i.size = 0; }},
      {"size above 128 MiB", [](UpdateInfo& i) { i.size = kMaxUpdateSize + 1; }},
      {"URL in other case", [](UpdateInfo& i) { i.url.replace(i.url.size() - 3, 1, "A"); }},
      {"URL of another version", [](UpdateInfo& i) { i.version = "1.0.9"; }},
      {"another platform",
       [](UpdateInfo& i) {
         i.platform = running_platform() == UpdatePlatform::Macos ? UpdatePlatform::Linux
                                                                  : UpdatePlatform::Macos;
         i.url = expected_package_url(
             UpdateServer{i.url.substr(8, i.url.find('/', 8) - 8), std::nullopt}, i.platform,
             i.version);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateInfo info = package(body);
    c.change(info);
    auto got = download(info, dir_ / "updates");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().chain(), "update metadata failed validation before download");
  }
  // Checked after the loop, so it covers all the cases: not one of them reached the server or
  // created the folder.
  EXPECT_TRUE(fake_.requests().empty());
  EXPECT_FALSE(fs::exists(dir_ / "updates"));
  // The largest size passes the metadata check (the server then answers 404).
  UpdateInfo largest = package(body);
  // The limit itself is allowed, while one byte more was refused above. An error from the download
  // step shows that the metadata check was passed.
  largest.size = kMaxUpdateSize;
  auto got = download(largest, dir_ / "updates");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message(), "update download returned an error");
}

}  // namespace
