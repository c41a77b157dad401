/*
 * Talks to the staging area: JSON calls go through the rendezvous service client, while ciphertext
 * moves between local files and presigned storage URLs through a separate HTTP client. An upload
 * follows the order request_upload_slot, put_ciphertext, confirm_upload, and the caller carries
 * the id and URL from step to step. A pickup follows pending_files, request_download,
 * download_to_file, complete_download. No state is kept here between calls, and refused answers
 * become errors worded by response_error_summary.
 */
#include "staging/api.h"

#include "service/response.h"
#include "service/room_code.h"
#include "staging/crypto.h"
#include "staging/file_io.h"
#include "staging/json_read.h"
#include "util/sha256_hasher.h"
#include "util/utf8.h"

namespace staging {
namespace {

using namespace std::chrono_literals;

// Upper bound on one read of the upload body, and so on how many bytes pass between two cancel
// checks or progress reports.
constexpr size_t kUploadPiece = 4096;
// An error answer's body is only read for its summary.
constexpr size_t kErrorBodyLimit = 64 * 1024;

bool accepted(long status) {
  return status >= 200 && status <= 299;
}

util::Result<StagingCapabilities> read_capabilities(const nlohmann::json& value) {
  KZ_TRY(RecordReader r, RecordReader::of(value, "struct StagingCapabilities"));
  StagingCapabilities c;
  KZ_TRY(c.enabled, r.boolean_or("enabled", false));
  KZ_TRY(c.configured, r.boolean_or("configured", false));
  KZ_TRY(c.max_file_bytes, r.integer_or("max_file_bytes", 0));
  KZ_TRY(c.ttl_hours, r.integer_or("ttl_hours", 0));
  KZ_TRY(c.max_total_bytes, r.integer_or("max_total_bytes", 0));
  KZ_TRY(c.total_bytes, r.integer_or("total_bytes", 0));
  KZ_TRY(c.remaining_bytes, r.integer_or("remaining_bytes", 0));
  KZ_TRY(c.file_count, r.integer_or("file_count", 0));
  return c;
}

// The id, size, hash and sealed metadata are read without a fallback, so an entry lacking one is
// an error; the sender code and the two times default to empty and 0.
util::Result<PendingStagingFile> read_pending_file(const nlohmann::json& value) {
  KZ_TRY(RecordReader r, RecordReader::of(value, "struct PendingStagingFile"));
  PendingStagingFile f;
  KZ_TRY(f.id, r.text("id"));
  KZ_TRY(f.sender_code, r.text_or("sender_code", ""));
  KZ_TRY(f.size, r.integer("size"));
  KZ_TRY(f.sha256_ciphertext, r.text("sha256_ciphertext"));
  KZ_TRY(f.meta_sealed, r.text("meta_sealed"));
  KZ_TRY(f.created_at_ms, r.integer_or("created_at_ms", 0));
  KZ_TRY(f.expires_at_ms, r.integer_or("expires_at_ms", 0));
  return f;
}

// The builder owns copies of the path, body and token and leaves them unchanged, so it can be
// invoked repeatedly, with a different base each time, and still describe the same call.
service::ServiceClient::RequestBuilder json_post(std::string path, nlohmann::json body,
                                                 std::string edit_token) {
  return [path = std::move(path), body = std::move(body),
          token = std::move(edit_token)](const std::string& base) {
    service::HttpRequest r = service::json_request("POST", base + path, body);
    r.headers.emplace_back("X-Edit-Token", token);
    return r;
  };
}

// One service call: the label names it, `transport` is the context of a call that got no answer,
// `refused` the text before the summary of an answer outside 200–299.
asio::awaitable<util::Result<service::HttpResponse>> call(
    const service::ServiceClient& client, std::string label,
    service::ServiceClient::RequestBuilder builder, std::string transport, std::string refused) {
  // `client` is a reference held across the suspension, so the caller must keep it alive until the
  // call has finished.
  auto op = client.send(std::move(label), std::move(builder));
  auto sent = co_await std::move(op);
  // No answer and a refused answer fail differently: the first keeps the client's error and wraps
  // it in `transport`, the second makes a new text from `refused` and the summary.
  if (!sent) co_return util::fail(std::move(sent.error()).context(std::move(transport)));
  if (!accepted(sent->status)) co_return util::fail(refused + response_error(*sent));
  co_return std::move(*sent);
}

// Presigned URLs are complete and take no rendezvous base, so transfers bypass ServiceClient;
// put_ciphertext and download_to_file each build a fresh client here and add no edit token.
util::Result<std::shared_ptr<service::HttpClient>> storage_client() {
  service::HttpSettings settings;
  settings.connect_timeout = 0ms;  // libcurl's own connect limit; the whole request has 3600 s
  settings.request_timeout = 3600s;
  settings.user_agent.clear();
  return service::HttpClient::create(std::move(settings));
}

}  // namespace

util::Result<StagingCapabilities> read_capabilities_response(std::string_view body) {
  KZ_TRY(nlohmann::json value, parse_strict_json(body));
  KZ_TRY(RecordReader r, RecordReader::of(value, "struct CapabilitiesResponse"));
  const nlohmann::json* staging = r.member("staging");
  if (!staging) return StagingCapabilities{};
  return read_capabilities(*staging);
}

util::Result<UploadLocation> read_upload_location(std::string_view body) {
  KZ_TRY(nlohmann::json value, parse_strict_json(body));
  KZ_TRY(RecordReader r, RecordReader::of(value, "struct UploadLocation"));
  UploadLocation u;
  KZ_TRY(u.id, r.text("id"));
  KZ_TRY(u.upload_url, r.text("upload_url"));
  KZ_TRY(u.expires_at_ms, r.integer_or("expires_at_ms", 0));
  return u;
}

util::Result<std::vector<PendingStagingFile>> read_pending_response(std::string_view body) {
  KZ_TRY(nlohmann::json value, parse_strict_json(body));
  KZ_TRY(RecordReader r, RecordReader::of(value, "struct PendingResponse"));
  std::vector<PendingStagingFile> files;
  const nlohmann::json* list = r.member("files");
  // A missing list means nothing is waiting, but a list of the wrong type is an error, and one
  // malformed entry fails the whole answer, including entries already read.
  if (!list) return files;
  if (!list->is_array()) {
    return util::fail("invalid type for field `files`: expected a sequence");
  }
  for (const nlohmann::json& entry : *list) {
    KZ_TRY(PendingStagingFile f, read_pending_file(entry));
    files.push_back(std::move(f));
  }
  return files;
}

util::Result<DownloadLocation> read_download_location(std::string_view body) {
  KZ_TRY(nlohmann::json value, parse_strict_json(body));
  KZ_TRY(RecordReader r, RecordReader::of(value, "struct DownloadLocation"));
  DownloadLocation d;
  KZ_TRY(d.download_url, r.text("download_url"));
  KZ_TRY(d.meta_sealed, r.text("meta_sealed"));
  KZ_TRY(d.size, r.integer("size"));
  KZ_TRY(d.sha256_ciphertext, r.text("sha256_ciphertext"));
  KZ_TRY(d.expires_at_ms, r.integer_or("expires_at_ms", 0));
  return d;
}

// Picks the most specific text available, in this order: a string `error` in a JSON object, the
// Code element of an XML answer, the reason phrase of the status. The XML form leaves the phrase
// out.
std::string response_error_summary(uint16_t status, std::string_view body) {
  std::string number = std::to_string(status);
  std::string_view reason = service::reason_phrase(status);
  auto json = nlohmann::json::parse(body, nullptr, false);
  if (!json.is_discarded() && json.is_object()) {
    auto error = json.find("error");
    if (error != json.end() && error->is_string()) {
      return number + " " + std::string(reason) + " " + error->get<std::string>();
    }
  }
  size_t open = body.find("<Code>");
  if (open != std::string_view::npos) {
    // The opening tag takes 6 characters: if it starts at 7 and the closing tag at 25, the code
    // begins at 13 and is 25 - 7 - 6 = 12 characters long, as AccessDenied is.
    size_t close = body.find("</Code>", open + 6);
    if (close != std::string_view::npos) {
      std::string code(util::trim(body.substr(open + 6, close - open - 6)));
      if (!code.empty()) return number + " " + code;
    }
  }
  // Without this, a status such as 599 would be reported with the placeholder phrase.
  if (reason == "<unknown status code>") return number + " request failed";
  return number + " " + std::string(reason);
}

std::string response_error(const service::HttpResponse& response) {
  auto text = response.text();
  // A body that cannot be had as text is treated as empty, so the status is still reported instead
  // of the text failure.
  return response_error_summary(uint16_t(response.status), text ? *text : std::string());
}

asio::awaitable<util::Result<StagingCapabilities>> fetch_capabilities(
    std::optional<std::string> rendezvous_url) {
  KZ_CO_TRY(service::ServiceClient client, service::ServiceClient::build(rendezvous_url));
  service::ServiceClient::RequestBuilder builder = [](const std::string& base) {
    service::HttpRequest r;
    r.url = base + "/v1/capabilities";
    return r;
  };
  auto op = call(client, "GET /v1/capabilities", std::move(builder), "query staging capabilities",
                 "capabilities request failed: ");
  KZ_CO_TRY(service::HttpResponse response, co_await std::move(op));
  KZ_CO_TRY(std::string body, response.text());
  co_return read_capabilities_response(body);
}

asio::awaitable<util::Result<UploadLocation>> request_upload_slot(
    const service::ServiceClient& client, UploadSlotRequest request, std::string edit_token) {
  nlohmann::json body = {{"meta_sealed", request.meta_sealed},
                         {"receiver_code", request.receiver_code},
                         {"sender_code", request.sender_code},
                         {"sha256_ciphertext", request.sha256_ciphertext},
                         {"size", request.size}};
  // Sent directly rather than through call(), because just 201 counts as a granted slot: a 200 is
  // refused here though call() would accept it.
  auto op = client.send("POST /v1/staging/upload",
                        json_post("/v1/staging/upload", std::move(body), std::move(edit_token)));
  auto sent = co_await std::move(op);
  if (!sent)
    co_return util::fail(std::move(sent.error()).context("request staging upload location"));
  if (sent->status != 201) {
    co_return util::fail("staging upload request failed: " + response_error(*sent));
  }
  auto text = sent->text();
  if (!text)
    co_return util::fail(std::move(text.error()).context("invalid staging upload response"));
  auto location = read_upload_location(*text);
  if (!location) {
    co_return util::fail(std::move(location.error()).context("invalid staging upload response"));
  }
  co_return std::move(*location);
}

asio::awaitable<util::Result<void>> confirm_upload(const service::ServiceClient& client,
                                                   std::string id, std::string edit_token) {
  auto op = call(client, "POST /v1/staging/upload/complete",
                 json_post("/v1/staging/upload/complete", {{"id", id}}, std::move(edit_token)),
                 "confirm staging upload", "staging upload confirmation failed: ");
  // The answer's body is ignored; a 2xx status is the whole confirmation.
  KZ_CO_TRY_VOID(co_await std::move(op));
  co_return util::Result<void>{};
}

asio::awaitable<util::Result<std::vector<PendingStagingFile>>> pending_files(
    const service::ServiceClient& client, std::string code, std::string edit_token) {
  // The query is built once, with the code normalised, and stays fixed over repeated sends; the
  // token travels in a header, so it does not appear in the URL.
  service::ServiceClient::RequestBuilder builder =
      [path = "/v1/staging/pending?code=" + room::normalize_code(code),
       token = std::move(edit_token)](const std::string& base) {
        service::HttpRequest r;
        r.url = base + path;
        r.headers.emplace_back("X-Edit-Token", token);
        return r;
      };
  auto op = call(client, "GET /v1/staging/pending", std::move(builder),
                 "fetch pending staged files", "pending staging request failed: ");
  KZ_CO_TRY(service::HttpResponse response, co_await std::move(op));
  KZ_CO_TRY(std::string body, response.text());
  co_return read_pending_response(body);
}

asio::awaitable<util::Result<DownloadLocation>> request_download(
    const service::ServiceClient& client, std::string id, std::string edit_token) {
  auto op = call(client, "POST /v1/staging/download",
                 json_post("/v1/staging/download", {{"id", id}}, std::move(edit_token)),
                 "request staged-file download URL", "staging download request failed: ");
  KZ_CO_TRY(service::HttpResponse response, co_await std::move(op));
  auto text = response.text();
  if (!text) {
    co_return util::fail(std::move(text.error()).context("invalid staging download response"));
  }
  auto location = read_download_location(*text);
  if (!location) {
    co_return util::fail(std::move(location.error()).context("invalid staging download response"));
  }
  co_return std::move(*location);
}

// Makes the request without looking at the local copy, so the caller has to know the file is
// complete before reporting it received.
asio::awaitable<util::Result<void>> complete_download(const service::ServiceClient& client,
                                                      std::string id, std::string edit_token) {
  auto op = call(client, "POST /v1/staging/download/complete",
                 json_post("/v1/staging/download/complete", {{"id", id}}, std::move(edit_token)),
                 "confirm staged-file receipt", "staging receipt confirmation failed: ");
  KZ_CO_TRY_VOID(co_await std::move(op));
  co_return util::Result<void>{};
}

asio::awaitable<util::Result<void>> put_ciphertext(std::string upload_url,
                                                   std::filesystem::path ciphertext, uint64_t size,
                                                   CancelFlag cancel, UploadProgress progress) {
  KZ_CO_TRY(std::shared_ptr<service::HttpClient> http, storage_client());
  KZ_CO_TRY(FileDescriptor file, FileDescriptor::open_read(ciphertext));
  // Shared between this coroutine and the body callback, so that the reason for an aborted body
  // can still be read after the request, with the callback in it, has been moved away.
  struct Body {
    FileDescriptor file;
    uint64_t sent = 0;
    std::optional<util::Error> failure;
  };
  auto body = std::make_shared<Body>();
  body->file = std::move(file);
  service::HttpRequest request;
  request.method = "PUT";
  request.url = std::move(upload_url);
  request.body_size = size;
  request.body_source = [body, size, cancel = std::move(cancel), progress = std::move(progress)](
                            std::span<char> buffer) -> util::Result<size_t> {
    std::span<uint8_t> piece(reinterpret_cast<uint8_t*>(buffer.data()),
                             std::min(buffer.size(), kUploadPiece));
    auto n = body->file.read_some(piece);
    if (!n) {
      body->failure = n.error();
      return util::fail(std::move(n.error()));
    }
    // The end of the file is answered before the cancel flag is looked at, so a flag set after the
    // last piece was handed out no longer stops the body.
    if (*n == 0) return size_t(0);
    if (cancel && cancel->load(std::memory_order_relaxed)) {
      body->failure = util::Error("staging_cancelled");
      return util::fail("staging_cancelled");
    }
    body->sent = body->sent > UINT64_MAX - *n ? UINT64_MAX : body->sent + *n;
    if (progress) progress(body->sent, size);
    return *n;
  };
  auto op = http->perform(std::move(request));
  auto answer = co_await std::move(op);
  if (!answer) {
    util::Error error(answer.error().message);
    // The client's message alone may not tell why the callback stopped, so the recorded failure
    // becomes the root error and that message its context.
    if (body->failure) error = std::move(*body->failure).context(answer.error().message);
    co_return util::fail(std::move(error).context("upload encrypted staging file to storage"));
  }
  if (!accepted(answer->status)) {
    co_return util::fail("encrypted staging upload failed: " + response_error(*answer));
  }
  co_return util::Result<void>{};
}

asio::awaitable<util::Result<void>> download_to_file(std::string download_url,
                                                     std::filesystem::path destination,
                                                     uint64_t size, std::string sha256_hex) {
  KZ_CO_TRY(std::shared_ptr<service::HttpClient> http, storage_client());
  struct Sink {
    FileDescriptor file;
    uint64_t total = 0;
    util::Sha256Hasher hasher;
    std::optional<util::Error> failure;
    std::string error_body;
  };
  auto sink = std::make_shared<Sink>();
  KZ_CO_TRY(sink->file, FileDescriptor::create_private(destination));
  service::HttpRequest request;
  request.url = std::move(download_url);
  request.body_sink = [sink, size](const service::HttpResponse& head, std::string_view chunk) {
    // A refused answer's body is kept apart so that it never reaches the destination or the hash.
    // With 65000 bytes held, 536 remain of 65536; once none remain, further chunks are dropped but
    // the transfer goes on, so the status can still be reported.
    if (!accepted(head.status)) {
      size_t room = kErrorBodyLimit - std::min(kErrorBodyLimit, sink->error_body.size());
      sink->error_body.append(chunk.substr(0, room));
      return true;
    }
    uint64_t n = chunk.size();
    sink->total = sink->total > UINT64_MAX - n ? UINT64_MAX : sink->total + n;
    // Checked before hashing and writing, so excess bytes never reach the file: with `size` 100
    // and 90 received, a chunk of 20 makes 110 and ends the transfer with none of it written.
    if (sink->total > size) {
      sink->failure = util::Error("staged ciphertext is larger than declared");
      return false;
    }
    auto bytes = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(chunk.data()), n);
    sink->hasher.update(bytes);
    auto wrote = sink->file.write_all(bytes);
    if (!wrote) {
      sink->failure = std::move(wrote.error());
      return false;
    }
    return true;
  };
  auto op = http->perform(std::move(request));
  auto answer = co_await std::move(op);
  // This check comes first because ending the transfer from the callback can also show up as a
  // client error, and the recorded cause is the more exact one.
  if (sink->failure) co_return util::fail(std::move(*sink->failure));
  if (!answer) {
    co_return util::fail(util::Error(answer.error().message).context("download staged ciphertext"));
  }
  if (!accepted(answer->status)) {
    // The body went to the sink, so the summary is made from the collected bytes, which may be cut
    // in mid-character and are turned into valid UTF-8 first.
    co_return util::fail(
        "staged ciphertext download failed: " +
        response_error_summary(uint16_t(answer->status), utf8::to_valid(sink->error_body)));
  }
  // A body broken off after its headers arrived still has a status; catching it here reports the
  // read error instead of a hash mismatch.
  if (answer->body_error) {
    co_return util::fail(
        util::Error(*answer->body_error).context("read staged ciphertext response"));
  }
  KZ_CO_TRY_VOID(sink->file.sync());
  // A short body ends here too, under the same message, since the sink rejects just the excess.
  // The hashes are compared as text, so `sha256_hex` must use the letter case that hex() produces.
  if (sink->total != size || hex(sink->hasher.finish()) != sha256_hex) {
    co_return util::fail("staged ciphertext SHA-256 did not match");
  }
  co_return util::Result<void>{};
}

}  // namespace staging
