/*
 * Plays both halves of a staged file transfer: JSON routes hooked into a FakeRendezvous hand out
 * slots and check tokens, while a second HTTP server on a loopback port takes and serves the
 * bytes. An object is created by upload_slot, gets its real size and hash from the storage PUT,
 * becomes confirmed in upload_complete, is then listed by pending and offered by download_slot,
 * and is dropped by download_complete. Handlers of both servers and the test's own calls meet in
 * objects_, order_, fault_ and storage_log_, which mutex_ guards.
 */
#include "fakes/fake_staging.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <chrono>
#include <fstream>

#include <nlohmann/json.hpp>

namespace fakes {
namespace {

// The casts to unsigned char keep std::tolower defined for bytes above 127, which are negative
// where char is signed.
bool iequal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

uint64_t now_ms() {
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count());
}

FakeReply json_reply(int status, const nlohmann::json& body) {
  return {status, {}, body.dump()};
}

FakeReply error_reply(int status, const std::string& code) {
  return json_reply(status, {{"error", code}});
}

// Passing false to parse turns a syntax error into a discarded value instead of an exception.
// Arrays, numbers and other non-objects are refused too, so callers can look up keys without
// checking the type.
std::optional<nlohmann::json> json_body(const LoggedRequest& req) {
  auto j = nlohmann::json::parse(req.body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

// A missing key and a value that is not a string both give an empty string, so no handler has to
// deal with a type exception.
std::string text_of(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Hashes piece by piece, so that a body can be digested while it streams and need not be held in
// memory.
class Sha256 {
 public:
  Sha256() : ctx_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr); }
  ~Sha256() { EVP_MD_CTX_free(ctx_); }
  void update(const char* data, size_t n) { EVP_DigestUpdate(ctx_, data, n); }
  // Finalizes the digest, so it is called once, after the last update. Each byte gives two
  // lowercase digits, high half first: 0xa7 becomes "a7", and the 32 bytes become 64 characters.
  std::string hex() {
    unsigned char out[32];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx_, out, &len);
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned i = 0; i < len; ++i) {
      s += digits[out[i] >> 4];
      s += digits[out[i] & 15];
    }
    return s;
  }

 private:
  EVP_MD_CTX* ctx_;
};

std::string file_sha256(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  Sha256 h;
  std::vector<char> buf(1 << 16);
  while (in) {
    // The last read usually falls short and ends the loop, so gcount says how much to hash: a file
    // of 70000 bytes is read as 65536 and then 4464.
    in.read(buf.data(), std::streamsize(buf.size()));
    h.update(buf.data(), size_t(in.gcount()));
  }
  return h.hex();
}

}  // namespace

std::optional<std::string> StorageRequest::header(const std::string& name) const {
  for (const auto& [n, v] : headers) {
    if (iequal(n, name)) return v;
  }
  return std::nullopt;
}

FakeStaging::FakeStaging(FakeRendezvous& service, std::filesystem::path storage_dir)
    : service_(service),
      storage_dir_(std::move(storage_dir)),
      storage_(std::make_unique<httplib::Server>()) {
  // The directory must exist before the storage server runs, because the PUT handler opens its
  // files directly in it.
  std::filesystem::create_directories(storage_dir_);
  service_.add_route("GET", "/v1/capabilities",
                     [this](const LoggedRequest&, const std::smatch&) { return capabilities(); });
  service_.add_route("POST", "/v1/staging/upload",
                     [this](const LoggedRequest& r, const std::smatch&) { return upload_slot(r); });
  service_.add_route(
      "POST", "/v1/staging/upload/complete",
      [this](const LoggedRequest& r, const std::smatch&) { return upload_complete(r); });
  service_.add_route("GET", "/v1/staging/pending",
                     [this](const LoggedRequest& r, const std::smatch&) { return pending(r); });
  service_.add_route(
      "POST", "/v1/staging/download",
      [this](const LoggedRequest& r, const std::smatch&) { return download_slot(r); });
  service_.add_route(
      "POST", "/v1/staging/download/complete",
      [this](const LoggedRequest& r, const std::smatch&) { return download_complete(r); });

  // Locks mutex_ itself, so a handler has to call it before taking the lock; std::mutex cannot be
  // locked twice by one thread.
  auto log = [this](const httplib::Request& req, uint64_t bytes) {
    StorageRequest s{req.method, req.path, {}, bytes};
    for (const auto& [n, v] : req.headers) {
      // cpp-httplib adds these entries to the header map itself; the client did not send them, so
      // they stay out of the log.
      if (n == "REMOTE_ADDR" || n == "REMOTE_PORT" || n == "LOCAL_ADDR" || n == "LOCAL_PORT")
        continue;
      s.headers.emplace_back(n, v);
    }
    std::lock_guard lock(mutex_);
    storage_log_.push_back(std::move(s));
  };
  // The pattern admits neither slash nor dot, so the id from the URL remains a single file name
  // below storage_dir_.
  storage_->Put("/put/([A-Za-z0-9-]+)",
                [this, log](const httplib::Request& req, httplib::Response& res,
                            const httplib::ContentReader& reader) {
                  std::string id = req.matches[1];
                  std::filesystem::path path = object_path(id);
                  std::ofstream out(path, std::ios::binary | std::ios::trunc);
                  Sha256 h;
                  uint64_t bytes = 0;
                  // The body is read to its end before the fault or the id is looked at, so the
                  // log holds the full byte count even for a refused upload. Returning true asks
                  // for the next piece.
                  reader([&](const char* data, size_t n) {
                    out.write(data, std::streamsize(n));
                    h.update(data, n);
                    bytes += n;
                    return true;
                  });
                  // Closing flushes the file before `stored` is set, since from then on a GET may
                  // open it and ask for its size.
                  out.close();
                  log(req, bytes);
                  std::lock_guard lock(mutex_);
                  // A Status fault outside 200 to 299 answers at once and leaves the object
                  // untouched: after a 503 on a first upload, upload_complete still reports
                  // upload_incomplete. A fault status such as 204 stores the object normally and
                  // merely replaces the 200.
                  bool faulty = fault_.kind == StorageFault::Kind::Status;
                  if (faulty && (fault_.status < 200 || fault_.status > 299)) {
                    res.status = fault_.status;
                    res.set_content(fault_.body, "application/xml");
                    return;
                  }
                  auto it = objects_.find(id);
                  if (it == objects_.end()) {
                    res.status = 404;
                    res.set_content("<Error><Code>NoSuchUpload</Code></Error>", "application/xml");
                    return;
                  }
                  it->second.stored = true;
                  it->second.stored_size = bytes;
                  it->second.stored_sha256 = h.hex();
                  res.status = faulty ? fault_.status : 200;
                });
  storage_->Get("/get/([A-Za-z0-9-]+)", [this, log](const httplib::Request& req,
                                                    httplib::Response& res) {
    log(req, 0);
    std::string id = req.matches[1];
    std::lock_guard lock(mutex_);
    // The content provider below runs after this handler has returned and released the lock, so it
    // carries its own copy of the fault. A later set_storage_fault does not alter a download under
    // way.
    StorageFault fault = fault_;
    // Unlike in the PUT handler, a 2xx fault status also ends the request here, with the fault's
    // body in place of the object.
    if (fault.kind == StorageFault::Kind::Status) {
      res.status = fault.status;
      res.set_content(fault.body, "application/xml");
      return;
    }
    auto it = objects_.find(id);
    if (it == objects_.end() || !it->second.stored) {
      res.status = 404;
      res.set_content("<Error><Code>NoSuchKey</Code></Error>", "application/xml");
      return;
    }
    std::filesystem::path path = object_path(id);
    uint64_t size = std::filesystem::file_size(path);
    uint64_t length = size;
    // The altered length is also the one announced to the client. For an object of 100 bytes,
    // AppendBytes with 5 announces 105 and DropTail with 5 announces 95. The std::min stops the
    // unsigned subtraction from wrapping: DropTail with 200 gives 0.
    if (fault.kind == StorageFault::Kind::AppendBytes) length = size + fault.bytes;
    if (fault.kind == StorageFault::Kind::DropTail) length = size - std::min(size, fault.bytes);
    // The provider is kept as a copyable std::function and a stream cannot be copied, hence the
    // shared pointer, which also keeps the file open until the transfer ends.
    auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
    res.set_content_provider(
        size_t(length), "application/octet-stream",
        [file, size, fault](size_t offset, size_t want, httplib::DataSink& sink) {
          std::vector<char> buf(std::min<size_t>(want, 1 << 16));
          size_t n = 0;
          // Offsets past the real end occur only when AppendBytes has raised the length. Reads
          // stop at `size`, so a piece is either file data or filler: with size 100 and length
          // 105, the first call sends 100 bytes from the file and the next sends five 'x'.
          if (offset < size) {
            file->seekg(std::streamoff(offset));
            file->read(buf.data(), std::streamsize(std::min<uint64_t>(buf.size(), size - offset)));
            n = size_t(file->gcount());
          } else {
            n = buf.size();
            std::fill(buf.begin(), buf.end(), 'x');
          }
          // The fault's offset counts from the start of the object and is translated into this
          // piece. Offset 70000 falls into the second full piece, at 70000 - 65536 = 4464. An
          // offset beyond the length sent never matches.
          if (fault.kind == StorageFault::Kind::FlipByte && fault.offset >= offset &&
              fault.offset < offset + n) {
            buf[fault.offset - offset] ^= 0x01;
          }
          return sink.write(buf.data(), n);
        });
  });
  // Binding comes before the thread starts, so the port is known by the time storage_url() can be
  // called.
  storage_port_ = storage_->bind_to_any_port("127.0.0.1");
  // listen_after_bind blocks until stop(), so it needs its own thread. The wait that follows lets
  // a test send requests as soon as the constructor returns.
  storage_thread_ = std::thread([this] { storage_->listen_after_bind(); });
  while (!storage_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeStaging::~FakeStaging() {
  // The service's staging routes call into this object: stop serving them before it goes.
  service_.stop();
  // Stopping makes listen_after_bind return, which the join waits for. The thread uses storage_,
  // so it has to end before the members are destroyed.
  storage_->stop();
  if (storage_thread_.joinable()) storage_thread_.join();
}

std::string FakeStaging::storage_url() const {
  return "http://127.0.0.1:" + std::to_string(storage_port_);
}

std::filesystem::path FakeStaging::object_path(const std::string& id) const {
  return storage_dir_ / ("object-" + id);
}

void FakeStaging::set_capabilities(std::string staging_json) {
  std::lock_guard lock(mutex_);
  capabilities_json_ = std::move(staging_json);
}

// Changes only the status code: a request that passes the checks in upload_slot still creates an
// object and gets the full answer body.
void FakeStaging::set_upload_slot_status(int status) {
  std::lock_guard lock(mutex_);
  upload_slot_status_ = status;
}

void FakeStaging::set_slot_differs_from_list(bool on) {
  std::lock_guard lock(mutex_);
  slot_differs_ = on;
}

// The fault stays in force for later requests until another is set; a default StorageFault
// switches it off.
void FakeStaging::set_storage_fault(StorageFault fault) {
  std::lock_guard lock(mutex_);
  fault_ = std::move(fault);
}

std::vector<StagedObject> FakeStaging::objects() const {
  std::lock_guard lock(mutex_);
  std::vector<StagedObject> out;
  // order_ keeps creation order, which the map would lose by sorting "stg-10" before "stg-2". Ids
  // whose object download_complete has erased are still in it and are skipped.
  for (const std::string& id : order_) {
    if (auto it = objects_.find(id); it != objects_.end()) out.push_back(it->second);
  }
  return out;
}

std::optional<StagedObject> FakeStaging::object(const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto it = objects_.find(id);
  if (it == objects_.end()) return std::nullopt;
  return it->second;
}

void FakeStaging::put_object(StagedObject object, const std::string& ciphertext_file) {
  // The file is in place before the object is entered in the map, so a GET that finds the id also
  // finds its bytes.
  std::filesystem::copy_file(ciphertext_file, object_path(object.id),
                             std::filesystem::copy_options::overwrite_existing);
  object.stored = true;
  object.confirmed = true;
  // Only the stored values are taken from the file. The declared size and sha256_ciphertext stay
  // as the caller set them, so a test can make the two disagree.
  object.stored_size = std::filesystem::file_size(ciphertext_file);
  object.stored_sha256 = file_sha256(ciphertext_file);
  {
    std::lock_guard lock(mutex_);
    if (!objects_.count(object.id)) order_.push_back(object.id);
    objects_[object.id] = std::move(object);
  }
  publish_pending_count();
}

std::vector<StorageRequest> FakeStaging::storage_requests() const {
  std::lock_guard lock(mutex_);
  return storage_log_;
}

// Locks mutex_ itself, so callers release it first. It is called after each change to the set of
// confirmed objects, and the count covers the objects of all receivers together.
void FakeStaging::publish_pending_count() {
  uint64_t n = 0;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, o] : objects_) n += o.confirmed ? 1 : 0;
  }
  service_.set_pending_staging(n);
}

// Accepts any identity, not just a receiver: upload_slot passes the sender's code. An unknown code
// or a missing header gives false.
bool FakeStaging::receiver_token_ok(const std::string& code, const LoggedRequest& req) const {
  auto identity = service_.identity(code);
  auto token = req.header("X-Edit-Token");
  return identity && token && *token == identity->token;
}

FakeReply FakeStaging::capabilities() {
  std::lock_guard lock(mutex_);
  // The text is spliced in without parsing: {"enabled":false} goes out as
  // {"staging":{"enabled":false}}, and text that is not JSON would go out just the same.
  return {200, {}, R"({"staging":)" + capabilities_json_ + "}"};
}

FakeReply FakeStaging::upload_slot(const LoggedRequest& req) {
  auto body = json_body(req);
  if (!body) return error_reply(400, "bad_request");
  std::string sender = text_of(*body, "sender_code");
  std::string receiver = text_of(*body, "receiver_code");
  if (!receiver_token_ok(sender, req)) return error_reply(403, "forbidden");
  if (!service_.identity(receiver)) return error_reply(404, "receiver_not_found");
  auto size = body->find("size");
  // The parser marks only non-negative integers as unsigned, so 0 and 1024 pass, while -1, 10.0
  // and "10" are answered with bad_size.
  if (size == body->end() || !size->is_number_unsigned()) return error_reply(400, "bad_size");
  StagedObject o;
  o.sender_code = sender;
  o.receiver_code = receiver;
  o.size = size->get<uint64_t>();
  o.sha256_ciphertext = text_of(*body, "sha256_ciphertext");
  o.meta_sealed = text_of(*body, "meta_sealed");
  o.created_at_ms = now_ms();
  // 72 hours are 259200000 ms, in line with ttl_hours in the default capabilities. Changing the
  // capabilities does not change this value.
  o.expires_at_ms = o.created_at_ms + 72ull * 3600 * 1000;
  std::lock_guard lock(mutex_);
  // The counter is shared between requests, so the id is drawn under the lock. Ids run "stg-1",
  // "stg-2" and fit the character set that the storage paths accept.
  o.id = "stg-" + std::to_string(next_id_++);
  nlohmann::json answer = {{"id", o.id},
                           {"upload_url", storage_url() + "/put/" + o.id},
                           {"expires_at_ms", o.expires_at_ms}};
  order_.push_back(o.id);
  objects_[o.id] = o;
  return json_reply(upload_slot_status_, answer);
}

FakeReply FakeStaging::upload_complete(const LoggedRequest& req) {
  auto body = json_body(req);
  if (!body) return error_reply(400, "bad_request");
  {
    // The lock is held from the lookup to the confirmation, so that download_complete cannot erase
    // the object while `o` refers to it.
    std::lock_guard lock(mutex_);
    auto it = objects_.find(text_of(*body, "id"));
    if (it == objects_.end()) return error_reply(404, "not_found");
    StagedObject& o = it->second;
    auto token = req.header("X-Edit-Token");
    auto sender = service_.identity(o.sender_code);
    if (!token || !sender || *token != sender->token) return error_reply(403, "forbidden");
    if (!o.stored) return error_reply(409, "upload_incomplete");
    // Compares what the PUT delivered with what the slot request declared: 95 bytes for a declared
    // 100 is size_mismatch, while equal length with one changed byte is bad_hash. Hashes are
    // compared as text, so the declared one has to be lowercase hex.
    if (o.stored_size != o.size) return error_reply(409, "size_mismatch");
    if (o.stored_sha256 != o.sha256_ciphertext) return error_reply(409, "bad_hash");
    o.confirmed = true;
  }
  publish_pending_count();
  return json_reply(200, nlohmann::json::object());
}

FakeReply FakeStaging::pending(const LoggedRequest& req) {
  std::string code = req.query_value("code").value_or("");
  if (!receiver_token_ok(code, req)) return error_reply(403, "forbidden");
  nlohmann::json files = nlohmann::json::array();
  std::lock_guard lock(mutex_);
  for (const std::string& id : order_) {
    auto it = objects_.find(id);
    if (it == objects_.end() || !it->second.confirmed || it->second.receiver_code != code) continue;
    const StagedObject& o = it->second;
    files.push_back({{"id", o.id},
                     {"sender_code", o.sender_code},
                     {"size", o.size},
                     {"sha256_ciphertext", o.sha256_ciphertext},
                     {"meta_sealed", o.meta_sealed},
                     {"created_at_ms", o.created_at_ms},
                     {"expires_at_ms", o.expires_at_ms}});
  }
  return json_reply(200, {{"files", files}});
}

FakeReply FakeStaging::download_slot(const LoggedRequest& req) {
  auto body = json_body(req);
  if (!body) return error_reply(400, "bad_request");
  // object() locks and returns a copy, so the checks run without the lock, which is taken
  // afterwards for slot_differs_.
  std::optional<StagedObject> o = object(text_of(*body, "id"));
  // An object that is not yet confirmed looks the same as an unknown one to the receiver.
  if (!o || !o->confirmed) return error_reply(404, "not_found");
  if (!receiver_token_ok(o->receiver_code, req)) return error_reply(403, "forbidden");
  std::lock_guard lock(mutex_);
  // With slot_differs_ on, an object listed by pending with 100 bytes is offered here with 101 and
  // a hash of 64 zeros, while the stored bytes stay the same.
  nlohmann::json answer = {
      {"download_url", storage_url() + "/get/" + o->id},
      {"meta_sealed", o->meta_sealed},
      {"size", slot_differs_ ? o->size + 1 : o->size},
      {"sha256_ciphertext", slot_differs_ ? std::string(64, '0') : o->sha256_ciphertext},
      {"expires_at_ms", o->expires_at_ms}};
  return json_reply(200, answer);
}

FakeReply FakeStaging::download_complete(const LoggedRequest& req) {
  auto body = json_body(req);
  if (!body) return error_reply(400, "bad_request");
  std::string id = text_of(*body, "id");
  std::optional<StagedObject> o = object(id);
  if (!o) return error_reply(404, "not_found");
  if (!receiver_token_ok(o->receiver_code, req)) return error_reply(403, "forbidden");
  {
    std::lock_guard lock(mutex_);
    // Once the entry is gone, new downloads and a repeated receipt for this id get 404.
    objects_.erase(id);
  }
  std::error_code ec;
  // The error_code overload does not throw, so a file that cannot be removed does not fail the
  // receipt.
  std::filesystem::remove(object_path(id), ec);
  publish_pending_count();
  return json_reply(200, nlohmann::json::object());
}

}  // namespace fakes
