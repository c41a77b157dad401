// Staging end to end: an upload for an offline device through the fake staging service, then that
// device's real long-running receiver picks the files up at its next identity heartbeat.
#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "fakes/fake_staging.h"
#include "staging/upload.h"
#include "support/process.h"
#include "unit/staging/support.h"
#include "util/encoding.h"
#include "util/runtime.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using staging::StagingPackageInput;
using staging_test::noise;
using staging_test::read_file;
using staging_test::write_file;

constexpr const char* kSender = "SENDER0001";
constexpr const char* kReceiver = "RECVER0001";

// Each entry becomes one string relative to the root, a folder as "album/empty/" and a file as
// "album/deep/two.txt=two\n", so comparing two sets checks names, bytes and empty folders at once,
// whatever order the iterator visits them in.
std::set<std::string> tree(const fs::path& root) {
  std::set<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).string();
    out.insert(e.is_directory() ? rel + "/" : rel + "=" + read_file(e.path()));
  }
  return out;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// Finds the first occurrence of the prefix and returns from there up to, but without, the newline.
// An unfinished last line is returned as far as it goes, and an absent prefix gives "".
std::string line_starting(const std::string& out, const std::string& prefix) {
  size_t at = out.find(prefix);
  if (at == std::string::npos) return "";
  return out.substr(at, out.find('\n', at) - at);
}

TEST(StagingRoundTrip, OfflineDeviceReceivesAtItsNextHeartbeat) {
  test_support::TempDir dir, home;
  fakes::FakeRendezvous fake;
  fakes::FakeStaging store(fake, dir / "store");
  fs::path src = dir / "src", out = dir / "out";
  write_file(src / "report.pdf", noise(150000, 1));
  write_file(src / "album/one.jpg", noise(70000, 2));
  write_file(src / "album/deep/two.txt", "two\n");
  fs::create_directories(src / "album/empty");

  // The seed is chosen here so that the test can work out the receiver's public key itself. The
  // process gets the same seed as its endpoint secret, and the upload names the derived key as its
  // receiver; the two must stay in step.
  staging::Key32 seed = staging::random_bytes();
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(pk, sk, seed.data());
  std::string endpoint_id = util::hex(std::span<const uint8_t>(pk, sizeof pk));

  auto spec = test_support::engine(
      {"recv", "--loop", "--identity-code", kReceiver, "--out", out.string(), "--no-relay"});
  spec.env["HOME"] = home.path();
  spec.env["KAVRI_RENDEZVOUS_URL"] = fake.url();
  spec.env["KAVRI_ENDPOINT_SECRET"] = util::hex(seed);
  spec.env["KAVRI_SERVICE_ROUTE_FILE"] = std::nullopt;
  spec.env["KAVRI_IDENTITY_TOKEN"] = std::nullopt;
  // A code is only registered for a receiver that can hand the new token back.
  spec.env["KAVRI_IDENTITY_TOKEN_IPC"] = "1";
  test_support::Child receiver(spec);
  ASSERT_TRUE(receiver.wait_for_output("REMOTE_IDENTITY_ONLINE\n", 30s)) << receiver.out();

  fakes::FakeIdentity sender;
  sender.token = fakes::FakeRendezvous::new_token();
  fake.put_identity(kSender, sender);
  staging::StagingUploadInput in;
  // Three files, three folders and one text held in memory make the 7 items that the receiver's
  // report is checked for below.
  in.items = {
      StagingPackageInput::file("report.pdf", src / "report.pdf"),
      StagingPackageInput::folder("album"),
      StagingPackageInput::file("album/one.jpg", src / "album/one.jpg"),
      StagingPackageInput::folder("album/deep"),
      StagingPackageInput::file("album/deep/two.txt", src / "album/deep/two.txt"),
      StagingPackageInput::folder("album/empty"),
      StagingPackageInput::memory("__kavri_text/text-1.txt", {'h', 'e', 'l', 'l', 'o'}),
  };
  in.sender_code = kSender;
  in.receiver_code = kReceiver;
  in.edit_token = sender.token;
  in.receiver_endpoint_id = endpoint_id;
  in.rendezvous_url = fake.url();
  // Copied before the first upload moves `in` away, so both packages have the same content, sender
  // and receiver.
  staging::StagingUploadInput damaged = in;
  auto receipt = rt::block_on(staging::upload_package_with_cancel(std::move(in)));
  ASSERT_TRUE(receipt) << receipt.error().chain();

  // A second package whose last chunk was altered after it was listed: it verifies against the
  // listing, then fails authentication while being restored.
  auto second = rt::block_on(staging::upload_package_with_cancel(std::move(damaged)));
  ASSERT_TRUE(second) << second.error().chain();
  std::string cipher = read_file(store.object_path(second->id));
  // Flipping one bit keeps the length the same, so only the digest in the listing has to be
  // replaced to match.
  cipher[cipher.size() - 20] ^= 0x10;
  write_file(store.object_path(second->id), cipher);
  fakes::StagedObject altered = *store.object(second->id);
  altered.sha256_ciphertext = util::hex(util::sha256(cipher));
  write_file(dir / "altered.enc", cipher);
  store.put_object(altered, dir / "altered.enc");

  // Both packages must be in place before the receiver looks, because a single look has to report
  // two pending. One then fails and the other is still restored, hence "received 1".
  ASSERT_TRUE(receiver.wait_for_output("STAGING_ERROR\t", 150s)) << receiver.out();
  ASSERT_TRUE(receiver.wait_for_output("received 1 staged file(s)\n", 30s)) << receiver.out();
  const std::string& printed = receiver.out();
  EXPECT_NE(printed.find("STAGING_PENDING\t2\n"), std::string::npos) << printed;
  EXPECT_EQ(count(printed, "STAGING_RECEIVED\t"), 1u) << printed;
  EXPECT_EQ(count(printed, "STAGING_ERROR\t"), 1u) << printed;
  std::string error = line_starting(printed, "STAGING_ERROR\t");
  EXPECT_EQ(error.rfind("STAGING_ERROR\t" + second->id + "\t", 0), 0u) << printed;
  EXPECT_NE(error.find("staging file authentication failed"), std::string::npos) << printed;

  std::string received = line_starting(printed, "STAGING_RECEIVED\t");
  // The tab-separated fields are transfer id, sender code and item count, followed by the item
  // list as base64 of a JSON array.
  std::string prefix = "STAGING_RECEIVED\t" + receipt->transfer_id + "\t" + kSender + "\t7\t";
  ASSERT_EQ(received.substr(0, prefix.size()), prefix) << printed;
  auto json =
      util::base64_decode(received.substr(prefix.size()), util::Base64Alphabet::Standard, true);
  ASSERT_TRUE(json);
  auto items = nlohmann::json::parse(std::string(json->begin(), json->end()));
  ASSERT_EQ(items.size(), 7u);
  // The list does not keep the upload order: report.pdf was given first but is expected at index
  // 3, and the text comes last, without its "__kavri_text/" folder.
  EXPECT_EQ(items[0]["name"], "album");
  EXPECT_EQ(items[0]["kind"], "folder");
  EXPECT_EQ(items[6]["name"], "text-1.txt");
  EXPECT_EQ(items[6]["kind"], "text");
  EXPECT_EQ(items[3]["path"], (fs::canonical(out) / "report.pdf").string());

  std::set<std::string> expected = tree(src);
  // The text is the only entry without a counterpart in the source tree. Anything extra left by
  // the damaged package would make the sets differ.
  expected.insert("text-1.txt=hello");
  EXPECT_EQ(tree(out), expected);
  for (auto& e : fs::directory_iterator(out)) {
    EXPECT_NE(e.path().filename().string().rfind(".kavri-stage-", 0), 0u) << e.path();
  }
  // A restored package is gone from the store, while the one that failed authentication stays
  // there.
  EXPECT_FALSE(store.object(receipt->id));
  EXPECT_TRUE(store.object(second->id));
}

}  // namespace
