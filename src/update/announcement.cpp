/*
 * Converts announcements between JSON, records and tagged text lines, and decides which feed
 * records are kept. Parsing checks only structure and types, and one malformed element fails the
 * whole feed. keep_feed_record then works record by record: it drops those that break a hard rule
 * and repairs lesser fields, rebuilding the link through validate_announcement_link.
 * announcement_line packs a record into one line of output, and read_announcement_line recovers it
 * on the reading side.
 */
#include "update/announcement.h"

#include <curl/curl.h>

#include <memory>

#include "util/encoding.h"
#include "util/strict_json.h"

namespace update::announcement {
namespace {

using nlohmann::json;

// The id and the link are limited in bytes, the texts in characters: a title of 200 Chinese
// characters takes 600 bytes and still fits.
constexpr size_t kMaxIdBytes = 128;
constexpr size_t kMaxTitleChars = 200;
constexpr size_t kMaxContentChars = 8000;
constexpr size_t kMaxActionTextChars = 80;
constexpr size_t kMaxLinkBytes = 2048;

// Unicode scalar values of valid UTF-8 (every byte that does not continue a sequence).
size_t char_count(std::string_view text) {
  size_t n = 0;
  // Continuation bytes have the form 10xxxxxx. "é" is C3 A9, and only C3 is counted.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// Stops only in front of a byte that starts a character, so no sequence is cut in half: "aéb" with
// a count of 2 ends at byte 3 and gives "aé". A shorter text comes back whole.
std::string first_chars(std::string_view text, size_t count) {
  size_t end = 0, seen = 0;
  while (end < text.size()) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) {
      if (seen == count) break;
      ++seen;
    }
    ++end;
  }
  return std::string(text.substr(0, end));
}

// Changes A to Z only, whatever the locale, so the bytes of multibyte characters stay intact.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return out;
}

// A null value fails as a wrong type, just as a number does.
util::Result<std::string> required_text(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return util::fail(std::string("missing field `") + key + "`");
  if (!it->is_string()) return util::fail(std::string("invalid type for `") + key + "`");
  return it->get<std::string>();
}

// Only an absent key yields the empty string; an explicit null is still an error, unlike in
// optional_text.
util::Result<std::string> text_or_empty(const json& object, const char* key) {
  if (!object.contains(key)) return std::string();
  return required_text(object, key);
}

util::Result<std::optional<std::string>> optional_text(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return util::fail(std::string("invalid type for `") + key + "`");
  return std::optional<std::string>(it->get<std::string>());
}

// An absent key is an empty list, but null or a single element that is not a string fails the
// whole list.
util::Result<std::vector<std::string>> text_list(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return std::vector<std::string>();
  if (!it->is_array()) return util::fail(std::string("invalid type for `") + key + "`");
  std::vector<std::string> out;
  for (const auto& element : *it) {
    if (!element.is_string()) return util::fail(std::string("invalid type in `") + key + "`");
    out.push_back(element.get<std::string>());
  }
  return out;
}

// None becomes null, which optional_text reads back as none, so a written record survives the
// round trip.
json optional_json(const std::optional<std::string>& text) {
  return text ? json(*text) : json();
}

// Owns the libcurl URL handle, which is null when allocation failed; check it before asking for
// parts.
struct CurlUrl {
  CURLU* handle = curl_url();
  ~CurlUrl() { curl_url_cleanup(handle); }
  // The part, or none when the URL lacks it.
  std::optional<std::string> part(CURLUPart which, unsigned flags = 0) const {
    char* value = nullptr;
    if (curl_url_get(handle, which, &value, flags) != CURLUE_OK || !value) return std::nullopt;
    // libcurl allocates the string it returns, so it is copied and then released with curl_free.
    std::string out = value;
    curl_free(value);
    return out;
  }
};

}  // namespace

// Only the id and the title must be present. Unknown keys are ignored, and lengths and allowed
// values are left to keep_feed_record.
util::Result<Announcement> announcement_from_json(const json& value) {
  if (!value.is_object()) return util::fail("announcement is not a JSON object");
  Announcement a;
  KZ_TRY(a.id, required_text(value, "id"));
  KZ_TRY(a.time, text_or_empty(value, "time"));
  KZ_TRY(a.title, required_text(value, "title"));
  KZ_TRY(a.content, text_or_empty(value, "content"));
  KZ_TRY(a.link, optional_text(value, "link"));
  KZ_TRY(a.languages, text_list(value, "languages"));
  KZ_TRY(a.status, text_or_empty(value, "status"));
  KZ_TRY(a.priority, text_or_empty(value, "priority"));
  KZ_TRY(a.category, text_or_empty(value, "category"));
  KZ_TRY(a.platforms, text_list(value, "platforms"));
  KZ_TRY(a.max_version, optional_text(value, "maxVersion"));
  KZ_TRY(a.starts_at, optional_text(value, "startsAt"));
  KZ_TRY(a.expires_at, optional_text(value, "expiresAt"));
  KZ_TRY(a.action_text, optional_text(value, "actionText"));
  // When the key is absent, the default of the Announcement type stands.
  if (auto it = value.find("dismissible"); it != value.end()) {
    if (!it->is_boolean()) return util::fail("invalid type for `dismissible`");
    a.dismissible = it->get<bool>();
  }
  KZ_TRY(a.created_at, optional_text(value, "createdAt"));
  KZ_TRY(a.updated_at, optional_text(value, "updatedAt"));
  return a;
}

util::Result<Announcement> read_announcement(std::string_view bytes) {
  KZ_TRY(json value, util::parse_json_unique_keys(bytes));
  return announcement_from_json(value);
}

util::Result<AnnouncementResponse> read_announcement_response(std::string_view body) {
  KZ_TRY(json value, util::parse_json_unique_keys(body));
  if (!value.is_object()) return util::fail("announcement feed is not a JSON object");
  AnnouncementResponse response;
  if (auto it = value.find("announcements"); it != value.end()) {
    if (!it->is_array()) return util::fail("invalid type for `announcements`");
    for (const auto& element : *it) {
      KZ_TRY(Announcement a, announcement_from_json(element));
      response.announcements.push_back(std::move(a));
    }
  }
  KZ_TRY(response.server_time, optional_text(value, "server_time"));
  return response;
}

// Writes every key, with null for absent optionals, in the order of the assignments, which
// ordered_json preserves.
util::Result<std::string> write_announcement(const Announcement& a) {
  nlohmann::ordered_json out;
  out["id"] = a.id;
  out["time"] = a.time;
  out["title"] = a.title;
  out["content"] = a.content;
  out["link"] = optional_json(a.link);
  out["languages"] = a.languages;
  out["status"] = a.status;
  out["priority"] = a.priority;
  out["category"] = a.category;
  out["platforms"] = a.platforms;
  out["maxVersion"] = optional_json(a.max_version);
  out["startsAt"] = optional_json(a.starts_at);
  out["expiresAt"] = optional_json(a.expires_at);
  out["actionText"] = optional_json(a.action_text);
  out["dismissible"] = a.dismissible;
  out["createdAt"] = optional_json(a.created_at);
  out["updatedAt"] = optional_json(a.updated_at);
  // dump() throws on a string that is not valid UTF-8; the exception becomes an ordinary failure
  // here.
  try {
    return out.dump();
  } catch (const json::exception& e) {
    return util::fail(e.what());
  }
}

// Chinese codes map to a script and all others to their first subtag: "zh_CN" gives "zh-Hans",
// "zh-HK" gives "zh-Hant", "pt_BR" gives "pt" and an empty code gives "en".
std::string language_for_api(std::string_view language) {
  std::string n(util::trim(language));
  for (char& c : n) {
    if (c == '_') c = '-';
  }
  std::string l = ascii_lower(n);
  auto starts = [&](std::string_view prefix) { return l.rfind(prefix, 0) == 0; };
  if (l == "zh") return "zh-Hans";
  if (l.size() >= 5) {
    if (starts("zh-cn") || (l.size() >= 7 && starts("zh-hans"))) return "zh-Hans";
    if (starts("zh-tw") || starts("zh-hk") || starts("zh-mo") ||
        (l.size() >= 7 && starts("zh-hant"))) {
      return "zh-Hant";
    }
  }
  std::string head = ascii_lower(n.substr(0, n.find('-')));
  return head.empty() ? "en" : head;
}

util::Result<std::string> validate_announcement_link(std::string_view text) {
  std::string_view trimmed = util::trim(text);
  CurlUrl url;
  if (!url.handle)
    return util::fail(util::Error("out of memory").context("invalid announcement link"));
  std::string input(trimmed);
  // The flag lets schemes unknown to this libcurl parse, so they meet the HTTPS refusal below. A
  // text with no scheme already fails here.
  CURLUcode rc = curl_url_set(url.handle, CURLUPART_URL, input.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) {
    return util::fail(util::Error(curl_url_strerror(rc)).context("invalid announcement link"));
  }
  const util::Error refused("announcement links must be HTTPS URLs without embedded credentials");
  std::optional<std::string> scheme = url.part(CURLUPART_SCHEME);
  // International names are converted to their ASCII form; if libcurl cannot convert one, there is
  // no host and the link is refused.
  std::optional<std::string> host = url.part(CURLUPART_HOST, CURLU_PUNYCODE);
  std::optional<std::string> user = url.part(CURLUPART_USER);
  std::optional<std::string> password = url.part(CURLUPART_PASSWORD);
  if (!scheme || ascii_lower(*scheme) != "https" || !host || host->empty() ||
      (user && !user->empty()) || (password && !password->empty()) ||
      trimmed.size() > kMaxLinkBytes) {
    return tl::unexpected(refused);
  }
  std::string out = "https://" + ascii_lower(*host);
  // Port 443 is left out as the default for HTTPS; any other port is kept.
  if (auto port = url.part(CURLUPART_PORT, CURLU_NO_DEFAULT_PORT)) out += ":" + *port;
  std::string path = url.part(CURLUPART_PATH).value_or("/");
  out += path.empty() ? "/" : path;
  if (auto query = url.part(CURLUPART_QUERY)) out += "?" + *query;
  if (auto fragment = url.part(CURLUPART_FRAGMENT)) out += "#" + *fragment;
  return out;
}

// Returns none for a record to be dropped. The seen predicate gets the trimmed id, the same text
// the kept record carries, and is asked only after the other checks pass.
std::optional<Announcement> keep_feed_record(Announcement a,
                                             const std::function<bool(const std::string&)>& seen) {
  std::string id(util::trim(a.id));
  if (id.empty() || id.size() > kMaxIdBytes) return std::nullopt;
  if (a.status != "active") return std::nullopt;
  std::string title(util::trim(a.title));
  if (title.empty() || char_count(a.title) > kMaxTitleChars) return std::nullopt;
  if (char_count(a.content) > kMaxContentChars) return std::nullopt;
  if (seen(id)) return std::nullopt;
  a.id = std::move(id);
  a.title = std::move(title);
  // A refused link costs the record its link, not its place in the feed.
  if (a.link) {
    auto link = validate_announcement_link(*a.link);
    a.link = link ? std::optional<std::string>(std::move(*link)) : std::nullopt;
  }
  if (a.action_text) {
    // An overlong action text is shortened rather than rejected, and a blank one becomes none.
    std::string action = first_chars(util::trim(*a.action_text), kMaxActionTextChars);
    a.action_text = action.empty() ? std::nullopt : std::optional<std::string>(std::move(action));
  }
  // The comparison is exact, so "Critical" also falls back to "info".
  if (a.priority != "info" && a.priority != "warning" && a.priority != "critical") {
    a.priority = "info";
  }
  if (a.category != "notice" && a.category != "update" && a.category != "maintenance" &&
      a.category != "promo") {
    a.category = "notice";
  }
  return a;
}

util::Result<std::string> announcement_line(const Announcement& record) {
  KZ_TRY(std::string json_text, write_announcement(record));
  // base64url contains no tab or line break, so the record stays one field on one line.
  return std::string(kReceivedTag) + "\t" + util::base64url_encode(json_text);
}

// Has three outcomes: none when the line is not an announcement, an error when it carries the tag
// but cannot be read, and otherwise the record.
std::optional<util::Result<Announcement>> read_announcement_line(std::string_view process_key,
                                                                 std::string_view line) {
  // The kind is the text before the first colon, "recv" for "recv:7", or the whole key when it has
  // no colon.
  std::string_view kind = process_key.substr(0, process_key.find(':'));
  if (kind != "recv" && kind != "lan-recv") return std::nullopt;
  std::string prefix = std::string(kReceivedTag) + "\t";
  if (line.substr(0, prefix.size()) != prefix) return std::nullopt;
  auto decoded = util::base64url_decode(line.substr(prefix.size()));
  if (!decoded) return util::Result<Announcement>(tl::unexpected(std::move(decoded.error())));
  std::string_view bytes(reinterpret_cast<const char*>(decoded->data()), decoded->size());
  auto record = read_announcement(bytes);
  if (!record) return record;
  // A decoded record must still be active and have a nonblank id and title, as in
  // keep_feed_record.
  if (record->status != "active" || util::trim(record->id).empty() ||
      util::trim(record->title).empty()) {
    return util::Result<Announcement>(util::fail("announcement event is not an active record"));
  }
  return record;
}

}  // namespace update::announcement
