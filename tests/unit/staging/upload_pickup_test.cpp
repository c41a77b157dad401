// The upload and the retrieval pass against the fake staging service on 127.0.0.1, in process.
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "core/output.h"
#include "fakes/fake_staging.h"
#include "staging/pickup.h"
#include "staging/upload.h"
#include "support.h"
#include "support/process.h"
#include "util/runtime.h"

namespace {

using namespace staging_test;
using staging::StagingPackageInput;
namespace fs = std::filesystem;

// Both codes are ten characters of capitals and digits. PickupLineFieldsFromOutside relies on
// that: a sender code of 11 characters or in lower case is left out of the printed line, so a
// changed constant must keep this form.
constexpr const char* kSender = "SENDER0001";
constexpr const char* kReceiver = "RECVER0001";

// Folders become "name/" and files "name=content", so comparing one set checks names, kinds and
// contents together, and a leftover work file shows up as an extra entry. A missing root gives an
// empty set, because the directory iterator would throw on it.
std::set<std::string> restored_tree(const fs::path& root) {
  std::set<std::string> out;
  if (!fs::exists(root)) return out;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).string();
    out.insert(e.is_directory() ? rel + "/" : rel + "=" + read_file(e.path()));
  }
  return out;
}

// Looks at one level only and throws if `dir` does not exist. The order of directory entries is
// unspecified, so compare the count or sort first.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  return out;
}

// Each test gets its own folder, service, store, device keys and tokens. Request counts and stored
// objects add up within a test but do not carry over to the next.
class Staging : public ::testing::Test {
 protected:
  // `store_` is built from `fake_` and `d_`, which are declared before it. The device and the
  // tokens come after it, so they may be used in the body but not in this initialiser.
  Staging() : store_(fake_, d_ / "store") {
    // Work files of the upload go to a temporary folder of this test alone.
    fs::create_directories(d_ / "tmp");
    ::setenv("TMPDIR", (d_ / "tmp").c_str(), 1);
    fakes::FakeIdentity s;
    s.token = sender_token_;
    fake_.put_identity(kSender, s);
    // Only the receiver is registered with an endpoint id; the sender is known by its token alone.
    fakes::FakeIdentity r;
    r.token = receiver_token_;
    r.endpoint_id = device_.endpoint_id;
    fake_.put_identity(kReceiver, r);
  }
  // Removes the variable instead of putting an earlier value back. The destructor body runs before
  // the members are destroyed, so TMPDIR stops pointing into the test folder while that folder's
  // owner still exists.
  ~Staging() override { ::unsetenv("TMPDIR"); }

  // Gives a complete, valid request with no progress callback and no cancel flag. Tests change
  // single fields of it, so that a refusal can be traced to the one field that differs.
  staging::StagingUploadInput input(std::vector<StagingPackageInput> items) {
    staging::StagingUploadInput in;
    in.items = std::move(items);
    in.sender_code = kSender;
    in.receiver_code = kReceiver;
    in.edit_token = sender_token_;
    in.receiver_endpoint_id = device_.endpoint_id;
    in.rendezvous_url = fake_.url();
    return in;
  }

  // Takes the input by value because the upload consumes it, and blocks until the upload has
  // ended. Callbacks may therefore capture locals of the test by reference.
  util::Result<staging::StagingUploadReceipt> upload(staging::StagingUploadInput in) {
    return rt::block_on(staging::upload_package_with_cancel(std::move(in)));
  }

  // One retrieval pass for the receiver; its lines as printed.
  std::pair<util::Result<uint64_t>, std::vector<std::string>> pickup(const fs::path& out) {
    // The subscription has to exist before the pass starts, or lines printed early would be
    // missed. It lives for this call only, so a second pickup in the same test returns just its
    // own lines.
    auto sub = engine::log_event_sender().subscribe();
    auto result = rt::block_on(
        staging::receive_pending(fake_.url(), kReceiver, receiver_token_, device_.secret_hex, out));
    // The pass has already ended here, so draining until the queue is empty collects what it
    // printed without waiting.
    std::vector<std::string> lines;
    while (auto e = sub.try_recv()) lines.push_back(e->line);
    return {std::move(result), std::move(lines)};
  }

  // A single staged file in the store, as if its upload had finished.
  void put_staged(const std::string& id, const std::string& sender_code,
                  const std::string& meta_sealed, const fs::path& cipher) {
    // Size and hash are computed from the ciphertext itself, so the listing agrees with the
    // download and only the sender code and the sealed metadata vary between callers.
    fakes::StagedObject o;
    o.id = id;
    o.sender_code = sender_code;
    o.receiver_code = kReceiver;
    o.size = fs::file_size(cipher);
    o.sha256_ciphertext = util::hex(util::sha256(read_file(cipher)));
    o.meta_sealed = meta_sealed;
    store_.put_object(o, cipher);
  }

  // Adds each comparison as 0 or 1 over the requests recorded since the test began, so later
  // checks must include earlier uploads. Transfers to storage are recorded apart, in
  // `store_.storage_requests()`.
  size_t count_requests(const std::string& method, const std::string& path) {
    size_t n = 0;
    for (const auto& r : fake_.requests()) n += r.method == method && r.path == path;
    return n;
  }

  // The order of these members matters: `d_` reads `dir_`, and `store_` needs both `d_` and
  // `fake_`. Destruction runs in reverse, so the store goes before the service and the folder it
  // was given.
  test_support::TempDir dir_;
  fs::path d_ = dir_.path();
  fakes::FakeRendezvous fake_;
  fakes::FakeStaging store_;
  Device device_ = new_device();
  std::string sender_token_ = fakes::FakeRendezvous::new_token();
  std::string receiver_token_ = fakes::FakeRendezvous::new_token();
};

TEST_F(Staging, UploadThenPickupRestoresTheItems) {
  write_file(d_ / "src/notes.txt", "notes");
  // 200000 bytes that do not compress make the package longer than three chunks of 65536 bytes, so
  // the round trip crosses chunk borders.
  write_file(d_ / "src/photos/a.jpg", noise(200000));
  write_file(d_ / "src/photos/sub/b.txt", "b");
  std::vector<StagingPackageInput> items = {
      StagingPackageInput::file("notes.txt", d_ / "src/notes.txt"),
      StagingPackageInput::folder("photos"),
      StagingPackageInput::file("photos/a.jpg", d_ / "src/photos/a.jpg"),
      StagingPackageInput::folder("photos/sub"),
      StagingPackageInput::file("photos/sub/b.txt", d_ / "src/photos/sub/b.txt"),
      StagingPackageInput::memory("__kavri_text/text-1.txt", {'h', 'i'}),
  };
  std::vector<std::pair<uint64_t, uint64_t>> progress;
  auto in = input(items);
  in.progress = [&](uint64_t sent, uint64_t total) { progress.emplace_back(sent, total); };
  auto receipt = upload(std::move(in));
  ASSERT_TRUE(receipt) << receipt.error().chain();
  EXPECT_EQ(receipt->transfer_id.size(), 32u);
  EXPECT_TRUE(fs::is_empty(d_ / "tmp"));
  // One upload asks for the capabilities twice. The count is taken before the pickup, so requests
  // of the retrieval pass cannot be mixed in.
  EXPECT_EQ(count_requests("GET", "/v1/capabilities"), 2u);

  auto objects = store_.objects();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_TRUE(objects[0].confirmed);
  EXPECT_EQ(receipt->id, objects[0].id);
  EXPECT_EQ(receipt->expires_at_ms, objects[0].expires_at_ms);
  // Opening with the device's secret shows that the metadata was sealed for the receiver's
  // endpoint id.
  auto m = staging::open_metadata(objects[0].meta_sealed, device_.secret_hex);
  ASSERT_TRUE(m) << m.error().chain();
  EXPECT_EQ(m->kind, "package");
  EXPECT_EQ(m->file_name, "RarorUvud-package.zip");
  EXPECT_EQ(m->file_size, receipt->file_size);
  EXPECT_EQ(m->transfer_id, receipt->transfer_id);
  // The metadata holds the size of the package before encryption, the store the size after it;
  // `ciphertext_size` links the two.
  EXPECT_EQ(objects[0].size, *staging::ciphertext_size(receipt->file_size));

  auto storage = store_.storage_requests();
  ASSERT_EQ(storage.size(), 1u);
  EXPECT_EQ(storage[0].method, "PUT");
  EXPECT_EQ(storage[0].header("Content-Length"), std::to_string(objects[0].size));
  // Storage must see neither the client's user agent nor its edit token. The token belongs to the
  // service alone, where the loop below expects it on each request except the capabilities query.
  EXPECT_FALSE(storage[0].header("User-Agent"));
  EXPECT_FALSE(storage[0].header("X-Edit-Token"));
  for (const auto& r : fake_.requests()) {
    EXPECT_EQ(r.header("User-Agent"), "RarorUvud/1.0.7") << r.path;
    EXPECT_EQ(bool(r.header("X-Edit-Token")), r.path != "/v1/capabilities") << r.path;
  }
  ASSERT_FALSE(progress.empty());
  // The first report must come within the first 4096 bytes, and the last must reach the total.
  // Both numbers count encrypted bytes, not package bytes.
  EXPECT_LE(progress.front().first, 4096u);
  EXPECT_EQ(progress.back(), std::make_pair(objects[0].size, objects[0].size));

  auto [count, lines] = pickup(d_ / "out");
  ASSERT_TRUE(count) << count.error().chain();
  EXPECT_EQ(*count, 1u);
  EXPECT_EQ(restored_tree(d_ / "out"),
            (std::set<std::string>{"notes.txt=notes", "photos/", "photos/a.jpg=" + noise(200000),
                                   "photos/sub/", "photos/sub/b.txt=b", "text-1.txt=hi"}));
  ASSERT_EQ(lines.size(), 1u);
  // The 6 counts folders as well: notes.txt, photos, a.jpg, sub, b.txt and the text. The
  // comparison below has to stop the test on a mismatch, since `substr(prefix.size())` throws on a
  // line shorter than the prefix.
  std::string prefix = "STAGING_RECEIVED\t" + receipt->transfer_id + "\t" + kSender + "\t6\t";
  ASSERT_EQ(lines[0].substr(0, prefix.size()), prefix);
  auto json =
      util::base64_decode(lines[0].substr(prefix.size()), util::Base64Alphabet::Standard, true);
  ASSERT_TRUE(json);
  auto items_json = nlohmann::json::parse(std::string(json->begin(), json->end()));
  // The list does not follow the order of the input: `photos` comes first although notes.txt was
  // given first. The item from memory is last, as kind "text", and was restored without its
  // `__kavri_text/` folder.
  EXPECT_EQ(items_json[0]["kind"], "folder");
  EXPECT_EQ(items_json[0]["name"], "photos");
  EXPECT_EQ(items_json[5]["kind"], "text");
  // A confirmed receipt removes the object from the store, so a further pass would find nothing.
  EXPECT_TRUE(store_.objects().empty());
}

TEST_F(Staging, UploadRefusals) {
  write_file(d_ / "src/a", std::string(11, 'a'));
  std::vector<StagingPackageInput> items = {StagingPackageInput::file("a", d_ / "src/a")};
  // Packs the same items once beforehand to learn the exact encrypted size. The two quota cases
  // sit on either side of it: one byte less is refused, the exact size passes.
  ASSERT_TRUE(staging::write_staging_package(items, d_ / "probe.zip"));
  uint64_t encrypted = *staging::ciphertext_size(fs::file_size(d_ / "probe.zip"));
  // Writes the JSON by hand so that the limits can be set freely. With `caps(10, ...)` the 11-byte
  // source is refused by its own size; with `caps(0, ...)` it gets past that check and is refused
  // by the size after encryption.
  auto caps = [](uint64_t max, uint64_t remaining) {
    return R"({"enabled":true,"max_file_bytes":)" + std::to_string(max) + R"(,"remaining_bytes":)" +
           std::to_string(remaining) + "}";
  };
  struct Case {
    const char* what;
    std::string capabilities;
    std::string error;  // empty: succeeds
  } cases[] = {
      {"disabled", R"({"enabled":false,"max_file_bytes":100000})", "staging_disabled"},
      {"nothing known", "{}", "staging_disabled"},
      {"sources too large", caps(10, 1000000), "staging_source_too_large:11:10"},
      {"no size limit", caps(0, 1000000), "bad_size: ZIP package exceeds 0 bytes after encryption"},
      {"space one byte short", caps(1000000, encrypted - 1),
       "quota_exceeded: staging space is not sufficient"},
      {"space exactly enough", caps(1000000, encrypted), ""},
      {"duplicated member", R"({"enabled":true,"enabled":true})",
       "query staging capabilities: duplicate field `enabled`"},
  };
  for (const Case& c : cases) {
    store_.set_capabilities(c.capabilities);
    auto r = upload(input(items));
    // A success counts as an empty error, so one comparison covers both outcomes. The temporary
    // folder must be empty after either.
    EXPECT_EQ(r ? std::string() : r.error().chain(), c.error) << c.what;
    EXPECT_TRUE(fs::is_empty(d_ / "tmp")) << c.what;
  }
}

TEST_F(Staging, UploadFailuresOnTheWay) {
  write_file(d_ / "src/a", noise(20000));
  std::vector<StagingPackageInput> items = {StagingPackageInput::file("a", d_ / "src/a")};

  // Only 201 is accepted for an upload slot, so even a 200 ends the upload. The request count of 1
  // shows that it is not tried again.
  store_.set_upload_slot_status(200);
  auto r = upload(input(items));
  EXPECT_EQ(r ? "" : r.error().chain(), "staging upload request failed: 200 OK");
  EXPECT_EQ(count_requests("POST", "/v1/staging/upload"), 1u);
  store_.set_upload_slot_status(201);

  // The code in the XML body becomes part of the error. After a refused transfer the completion
  // request must not be sent, or the service would list a file that storage does not hold.
  store_.set_storage_fault(
      {fakes::StorageFault::Kind::Status, 0, 0, 403, "<Error><Code>AccessDenied</Code></Error>"});
  r = upload(input(items));
  EXPECT_EQ(r ? "" : r.error().chain(), "encrypted staging upload failed: 403 AccessDenied");
  EXPECT_EQ(count_requests("POST", "/v1/staging/upload/complete"), 0u);
  // Storage may answer 204 instead of 200 and the upload still completes. This is the one
  // completion that the last count in this test expects.
  store_.set_storage_fault({fakes::StorageFault::Kind::Status, 0, 0, 204, ""});
  r = upload(input(items));
  EXPECT_TRUE(r) << r.error().chain();
  EXPECT_EQ(count_requests("POST", "/v1/staging/upload/complete"), 1u);
  store_.set_storage_fault({});

  auto bad_id = input(items);
  // 32 bytes take 64 hex digits, so 63 is one short.
  bad_id.receiver_endpoint_id = std::string(63, 'a');
  r = upload(std::move(bad_id));
  EXPECT_EQ(r ? "" : r.error().chain(), "receiver endpointId must be 32 bytes of hexadecimal data");

  auto early = input(items);
  // A flag that is set before the start must stop the upload before it sends even one request.
  early.cancel = std::make_shared<std::atomic<bool>>(true);
  size_t before = fake_.request_count();
  r = upload(std::move(early));
  EXPECT_EQ(r ? "" : r.error().chain(), "staging_cancelled");
  EXPECT_EQ(fake_.request_count(), before);

  auto during = input(items);
  during.cancel = std::make_shared<std::atomic<bool>>(false);
  // Sets the flag from the first progress report, so the cancel arrives while the body is being
  // sent. The lambda holds its own share of the flag, which stays valid after `during` is moved
  // away.
  during.progress = [flag = during.cancel](uint64_t, uint64_t) { flag->store(true); };
  r = upload(std::move(during));
  ASSERT_FALSE(r);
  // The front frame is the outermost context and the back one the cause, so callers can still find
  // "staging_cancelled" beneath the added message.
  EXPECT_EQ(r.error().frames().front().message, "upload encrypted staging file to storage");
  EXPECT_EQ(r.error().frames().back().message, "staging_cancelled");
  // Still 1, from the upload answered with 204: the cancelled one was never completed.
  EXPECT_EQ(count_requests("POST", "/v1/staging/upload/complete"), 1u);
  EXPECT_TRUE(fs::is_empty(d_ / "tmp"));
}

TEST_F(Staging, PickupReportsEachFileOnce) {
  // Uploads one file and returns its id, relying on the store appending new objects at the end.
  auto staged = [&](const std::string& name, const std::string& content) {
    write_file(d_ / "src" / name, content);
    auto r = upload(input({StagingPackageInput::file(name, d_ / "src" / name)}));
    EXPECT_TRUE(r) << r.error().chain();
    return store_.objects().back().id;
  };
  staged("one.txt", "1");
  std::string second = staged("two.txt", "2");
  staged("three.txt", "3");
  // The stored ciphertext of the second file no longer matches what was listed.
  std::string cipher = read_file(store_.object_path(second));
  // Flipping one bit keeps the length, so only the hash can reveal the change.
  cipher[10] ^= 1;
  write_file(store_.object_path(second), cipher);

  auto [count, lines] = pickup(d_ / "out");
  ASSERT_TRUE(count) << count.error().chain();
  // A bad file costs only itself: the pass goes on to the third one, and the lines keep the order
  // of the uploads.
  EXPECT_EQ(*count, 2u);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("STAGING_RECEIVED\t", 0), 0u);
  EXPECT_EQ(lines[1], "STAGING_ERROR\t" + second + "\tstaged ciphertext SHA-256 did not match");
  EXPECT_EQ(lines[2].rfind("STAGING_RECEIVED\t", 0), 0u);
  EXPECT_EQ(restored_tree(d_ / "out"), (std::set<std::string>{"one.txt=1", "three.txt=3"}));
}

TEST_F(Staging, PickupFaultsLeaveNoWorkFiles) {
  write_file(d_ / "src/a.txt", noise(70000));
  ASSERT_TRUE(upload(input({StagingPackageInput::file("a.txt", d_ / "src/a.txt")})));
  std::string id = store_.objects().back().id;
  using Kind = fakes::StorageFault::Kind;
  // Plain constants: with a fault struct (and its std::string) nested in each row, GCC 12 at -O3
  // wrongly warns that the strings may be uninitialised when the table goes out of scope.
  struct Case {
    const char* what;
    Kind kind;
    // `bytes` is set for the appended and dropped tails, `offset` for the flipped byte, `status`
    // and `body` for the refusal; the other rows hold neutral values.
    uint64_t bytes;
    uint64_t offset;
    int status;
    const char* body;
    bool slot_differs;
    const char* error;
  };
  // Five bytes too many are refused by size, while five too few surface only as a wrong hash.
  // Offset 70000 lies past the first 65536-byte chunk, and the noise keeps the package long enough
  // to contain it.
  const Case cases[] = {
      {"slot differs", Kind::None, 0, 0, 200, "", true,
       "staging file metadata changed between list and download"},
      {"longer body", Kind::AppendBytes, 5, 0, 200, "", false,
       "staged ciphertext is larger than declared"},
      {"shorter body", Kind::DropTail, 5, 0, 200, "", false,
       "staged ciphertext SHA-256 did not match"},
      {"flipped byte", Kind::FlipByte, 0, 70000, 200, "", false,
       "staged ciphertext SHA-256 did not match"},
      {"refused", Kind::Status, 0, 0, 403, "<Error><Code>AccessDenied</Code></Error>", false,
       "staged ciphertext download failed: 403 AccessDenied"},
  };
  // The rows share one staged object, so a failed pass must leave it in the store. The fault-free
  // pickup at the end receives it and proves that it was still there.
  for (const Case& c : cases) {
    store_.set_storage_fault({c.kind, c.bytes, c.offset, c.status, c.body});
    store_.set_slot_differs_from_list(c.slot_differs);
    auto [count, lines] = pickup(d_ / "out");
    ASSERT_TRUE(count) << c.what;
    EXPECT_EQ(*count, 0u) << c.what;
    EXPECT_EQ(lines, (std::vector<std::string>{"STAGING_ERROR\t" + id + "\t" + c.error})) << c.what;
    // Some failures may come before the output folder is created, so a missing folder is as good
    // as an empty one.
    EXPECT_TRUE(!fs::exists(d_ / "out") || fs::is_empty(d_ / "out")) << c.what;
  }
  store_.set_storage_fault({});
  store_.set_slot_differs_from_list(false);
  EXPECT_EQ(*pickup(d_ / "out").first, 1u);
}

TEST_F(Staging, FailedReceiptIsConfirmedAgainNotRestoredAgain) {
  write_file(d_ / "src/a.txt", "a");
  ASSERT_TRUE(upload(input({StagingPackageInput::file("a.txt", d_ / "src/a.txt")})));
  std::string id = store_.objects().back().id;
  // Fails the receipt after the file has been restored. The next pass gets the store's normal
  // answer.
  fake_.script({fakes::Scripted::Action::Reply,
                "POST",
                "/v1/staging/download/complete",
                500,
                {},
                R"({"error":"internal"})",
                1});
  auto [count, lines] = pickup(d_ / "out");
  // A file counts as received only once its receipt is confirmed, so the count is 0 although a.txt
  // is already in place.
  EXPECT_EQ(*count, 0u);
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "STAGING_ERROR\t" + id +
                "\tstaging receipt confirmation failed: 500 Internal Server Error internal"}));
  EXPECT_EQ(restored_tree(d_ / "out"), (std::set<std::string>{"a.txt=a"}));
  auto again = pickup(d_ / "out");
  EXPECT_EQ(*again.first, 1u);
  ASSERT_EQ(again.second.size(), 1u);
  EXPECT_EQ(again.second[0].rfind("STAGING_RECEIVED\t", 0), 0u);
  // The set must still hold exactly one entry; a second copy under another name would show here.
  EXPECT_EQ(restored_tree(d_ / "out"), (std::set<std::string>{"a.txt=a"}));
  EXPECT_TRUE(store_.objects().empty());
}

TEST_F(Staging, SingleStagedFilesTakeTheNextFreeName) {
  fs::create_directories(d_ / "out");
  write_file(d_ / "out/report.pdf", "old");
  write_file(d_ / "out/report(1).pdf", "old");
  write_file(d_ / "plain", "new report");
  auto m = encrypt_as_upload(d_ / "plain", d_ / "cipher", "file");
  // Only the last part of the name may be used, so the file stays inside the output folder. There
  // report.pdf and report(1).pdf are taken, which leads to report(2).pdf.
  m.file_name = "../report.pdf";
  fakes::StagedObject o;
  o.id = "single-1";
  o.sender_code = kSender;
  o.receiver_code = kReceiver;
  o.size = fs::file_size(d_ / "cipher");
  o.sha256_ciphertext = util::hex(util::sha256(read_file(d_ / "cipher")));
  o.meta_sealed = *staging::seal_metadata(m, device_.endpoint_id);
  store_.put_object(o, d_ / "cipher");

  auto [count, lines] = pickup(d_ / "out");
  ASSERT_TRUE(count) << count.error().chain();
  EXPECT_EQ(*count, 1u);
  EXPECT_EQ(read_file(d_ / "out/report(2).pdf"), "new report");
  ASSERT_EQ(lines.size(), 1u);
  // The line carries the name without its folder part, and as path the numbered file that was
  // really written.
  EXPECT_EQ(lines[0], staging::staging_received_line(
                          m.transfer_id, kSender,
                          {{"report.pdf", "file", (d_ / "out" / "report(2).pdf").string()}}));
  // Two old files and the new one; a work file left behind would make it four.
  EXPECT_EQ(names_in(d_ / "out").size(), 3u);

  // Metadata that declares an empty file is refused before anything is downloaded.
  m.file_size = 0;
  o.id = "single-2";
  o.meta_sealed = *staging::seal_metadata(m, device_.endpoint_id);
  store_.put_object(o, d_ / "cipher");
  // Taken after the first pickup, so an equal count later means that nothing was fetched for
  // single-2.
  size_t downloads = store_.storage_requests().size();
  auto refused = pickup(d_ / "out");
  EXPECT_EQ(refused.second, (std::vector<std::string>{
                                "STAGING_ERROR\tsingle-2\tstaging metadata contains invalid file "
                                "parameters"}));
  EXPECT_EQ(store_.storage_requests().size(), downloads);
}

// What the service and the sealed metadata may leave out or carry wrongly on the way into the
// TAB-separated line: the file is received either way, without the value that cannot go there.
TEST_F(Staging, PickupLineFieldsFromOutside) {
  write_file(d_ / "plain", "staged");
  auto m = encrypt_as_upload(d_ / "plain", d_ / "cipher", "file");
  // Mixes digits and capitals to show that upper-case hex is accepted and printed unchanged.
  const std::string tid = "0123456789abcdef0123456789ABCDEF";
  // Builds the JSON directly so that `transfer_id` can be absent (`nullopt`) or present but empty
  // (""). The key and nonce come from `m`, so one ciphertext serves all cases.
  auto sealed = [&](const std::optional<std::string>& transfer_id) {
    nlohmann::ordered_json j = {{"version", 1},
                                {"file_format", m.file_format},
                                {"chunk_bytes", 65536},
                                {"file_key", m.file_key},
                                {"file_nonce", m.file_nonce},
                                {"file_name", "a.txt"},
                                {"file_size", m.file_size},
                                {"sha256_plaintext", m.sha256_plaintext},
                                {"kind", "file"}};
    if (transfer_id) j["transfer_id"] = *transfer_id;
    return seal_raw(j.dump(), device_.endpoint_id);
  };
  struct Case {
    const char* what;
    std::optional<std::string> transfer_id;
    std::string sender_code;
    std::string line_transfer_id;  // in the "STAGING_RECEIVED" line
    std::string line_sender_code;
  };
  // The ids with a line break and with "g" are still 32 characters long, so a check of the length
  // alone would let them through; the characters must be checked too.
  const Case cases[] = {
      {"both as an upload writes them", tid, kSender, tid, kSender},
      {"no transfer id", std::nullopt, kSender, "", kSender},
      {"empty transfer id", "", kSender, "", kSender},
      {"no sender code", tid, "", tid, ""},
      {"sender code with a TAB", tid, "SENDER\t0001", tid, ""},
      {"sender code with a line break", tid, "SENDER0001\nSTAGING_RECEIVED", tid, ""},
      {"lower-case sender code", tid, "sender0001", tid, ""},
      {"sender code of 11 characters", tid, "SENDER00011", tid, ""},
      // Any other transfer id is reported as none; the file is received all the same.
      {"transfer id with a TAB", "id\tKAVRI", kSender, "", kSender},
      {"transfer id of 31 hex digits", tid.substr(1), kSender, "", kSender},
      {"transfer id of 33 hex digits", tid + "0", kSender, "", kSender},
      {"transfer id with a line break", tid.substr(1) + "\n", kSender, "", kSender},
      {"transfer id with a non-hex letter", "g" + tid.substr(1), kSender, "", kSender},
  };
  int n = 0;
  for (const Case& c : cases) {
    put_staged("outside-" + std::to_string(++n), c.sender_code, sealed(c.transfer_id),
               d_ / "cipher");
    // A folder for each case keeps the name a.txt free; in a shared one, later files would get
    // numbered names and the expected paths would not match.
    fs::path out = d_ / ("out" + std::to_string(n));
    auto [count, lines] = pickup(out);
    ASSERT_TRUE(count) << c.what << ": " << count.error().chain();
    EXPECT_EQ(*count, 1u) << c.what;
    EXPECT_EQ(lines, (std::vector<std::string>{staging::staging_received_line(
                         c.line_transfer_id, c.line_sender_code,
                         {{"a.txt", "file", (out / "a.txt").string()}})}))
        << c.what;
    EXPECT_EQ(restored_tree(out), (std::set<std::string>{"a.txt=staged"})) << c.what;
  }
}

TEST(StagingItems, ReadersTakeAnyOrderSkipOtherKeysAndRefuseTwice) {
  struct Case {
    const char* what;
    std::string json;
    std::string error;  // empty: reads as one item {a, file, /p}
  };
  // Unknown keys are skipped, but a repeated known key is an error even when both values are
  // equal, as in "kind twice". Otherwise the result would depend on which of the two wins.
  const Case cases[] = {
      {"as written", R"([{"name":"a","kind":"file","path":"/p"}])", ""},
      {"other order", R"([{"path":"/p","kind":"file","name":"a"}])", ""},
      {"other key", R"([{"name":"a","size":3,"kind":"file","path":"/p"}])", ""},
      {"name twice", R"([{"name":"a","kind":"file","path":"/p","name":"b"}])",
       "duplicate field `name`"},
      {"kind twice", R"([{"name":"a","kind":"file","kind":"file","path":"/p"}])",
       "duplicate field `kind`"},
      {"path twice", R"([{"path":"/q","name":"a","kind":"file","path":"/p"}])",
       "duplicate field `path`"},
      {"no kind", R"([{"name":"a","path":"/p"}])", "missing field `kind`"},
      {"path not a string", R"([{"name":"a","kind":"file","path":1}])",
       "invalid type for field `path`: expected a string"},
      {"not a list", R"({"name":"a","kind":"file","path":"/p"})",
       "staged items are not a JSON array"},
  };
  for (const Case& c : cases) {
    auto items = staging::parse_items_json(c.json);
    if (c.error.empty()) {
      ASSERT_TRUE(items) << c.what << ": " << items.error().chain();
      EXPECT_EQ(*items, (std::vector<staging::RestoredStagingItem>{{"a", "file", "/p"}})) << c.what;
    } else {
      // "(read)" stands for input that was accepted. It equals none of the expected errors, so a
      // list that should have been refused fails with a readable message.
      EXPECT_EQ(items ? std::string("(read)") : items.error().chain(), c.error) << c.what;
    }
  }
}

}  // namespace
