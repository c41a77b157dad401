// The staging area of the fake rendezvous service: capabilities, upload slots, pending lists,
// download slots and receipts as routes of a FakeRendezvous, and the presigned storage behind
// them as a second server on 127.0.0.1 that streams objects to and from files on disk. Fault
// modes reach every step a client depends on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_rendezvous.h"

namespace httplib {
class Server;
}

namespace fakes {

struct StagedObject {
  std::string id;
  std::string sender_code;
  std::string receiver_code;
  uint64_t size = 0;  // as declared in the upload slot request
  std::string sha256_ciphertext;
  std::string meta_sealed;
  uint64_t stored_size = 0;  // what the storage PUT delivered
  std::string stored_sha256;
  bool stored = false;
  bool confirmed = false;
  uint64_t created_at_ms = 0;
  uint64_t expires_at_ms = 0;
};

struct StorageRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  uint64_t body_bytes = 0;
  std::optional<std::string> header(const std::string& name) const;
};

// What the storage does wrong on its next downloads or uploads.
struct StorageFault {
  enum class Kind {
    None,
    AppendBytes,  // GET delivers the object and then extra bytes
    DropTail,     // GET ends `bytes` early
    FlipByte,     // GET flips the byte at `offset`
    Status,       // PUT or GET answers `status` with `body`
  };
  Kind kind = Kind::None;
  uint64_t bytes = 0;
  uint64_t offset = 0;
  int status = 200;
  std::string body;
};

class FakeStaging {
 public:
  // Adds the staging routes to `service`; objects are kept in files below `storage_dir`.
  FakeStaging(FakeRendezvous& service, std::filesystem::path storage_dir);
  ~FakeStaging();
  FakeStaging(const FakeStaging&) = delete;
  FakeStaging& operator=(const FakeStaging&) = delete;

  // The "staging" member of GET /v1/capabilities (a JSON object text).
  void set_capabilities(std::string staging_json);
  // Status of POST /v1/staging/upload (201 normally).
  void set_upload_slot_status(int status);
  // The download slot reports another size and SHA-256 than the pending list.
  void set_slot_differs_from_list(bool on);
  void set_storage_fault(StorageFault fault);

  std::vector<StagedObject> objects() const;
  std::optional<StagedObject> object(const std::string& id) const;
  // Puts an object straight into the store, as if an upload had finished (confirmed).
  void put_object(StagedObject object, const std::string& ciphertext_file);
  std::vector<StorageRequest> storage_requests() const;
  std::string storage_url() const;
  std::filesystem::path object_path(const std::string& id) const;

 private:
  FakeReply capabilities();
  FakeReply upload_slot(const LoggedRequest& req);
  FakeReply upload_complete(const LoggedRequest& req);
  FakeReply pending(const LoggedRequest& req);
  FakeReply download_slot(const LoggedRequest& req);
  FakeReply download_complete(const LoggedRequest& req);
  bool receiver_token_ok(const std::string& code, const LoggedRequest& req) const;
  void publish_pending_count();

  FakeRendezvous& service_;
  std::filesystem::path storage_dir_;
  std::unique_ptr<httplib::Server> storage_;
  std::thread storage_thread_;
  int storage_port_ = 0;

  mutable std::mutex mutex_;
  std::string capabilities_json_ = R"({"enabled":true,"configured":true,"max_file_bytes":)"
                                   R"(2147483648,"ttl_hours":72,"remaining_bytes":10737418240})";
  int upload_slot_status_ = 201;
  bool slot_differs_ = false;
  StorageFault fault_;
  std::map<std::string, StagedObject> objects_;
  std::vector<std::string> order_;
  std::vector<StorageRequest> storage_log_;
  uint64_t next_id_ = 1;
};

}  // namespace fakes
