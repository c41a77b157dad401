// Announcements of the maker's feed as the engine and the desktop share them: the record, the
// feed response, the rules that keep and normalise a record, and the "ANNOUNCEMENT_RECEIVED" line
// that carries one record from the engine to the desktop.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/error.h"

namespace update::announcement {

// Member order is the key order of the JSON form.
struct Announcement {
  std::string id;
  std::string time;
  std::string title;
  std::string content;
  std::optional<std::string> link;
  std::vector<std::string> languages;
  std::string status;
  std::string priority;
  std::string category;
  std::vector<std::string> platforms;
  std::optional<std::string> max_version;
  std::optional<std::string> starts_at;
  std::optional<std::string> expires_at;
  std::optional<std::string> action_text;
  bool dismissible = true;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;

  bool operator==(const Announcement&) const = default;
};

struct AnnouncementResponse {
  std::vector<Announcement> announcements;
  std::optional<std::string> server_time;
};

// A record from its JSON value (unknown keys skipped; "id" and "title" required).
util::Result<Announcement> announcement_from_json(const nlohmann::json& value);
// A record from JSON bytes; a key given twice anywhere makes it unreadable.
util::Result<Announcement> read_announcement(std::string_view bytes);
// The feed body; one unreadable record makes the whole response unreadable.
util::Result<AnnouncementResponse> read_announcement_response(std::string_view body);
// Compact JSON with all seventeen keys in order, absent optional texts as null.
util::Result<std::string> write_announcement(const Announcement& record);

// The feed's language code for a UI language text ("zh_CN" gives "zh-Hans", "pt_BR" gives "pt").
std::string language_for_api(std::string_view language);
// The normalised serialisation of an HTTPS link without credentials.
util::Result<std::string> validate_announcement_link(std::string_view text);

// Applies the feed's keeping rules to one record in feed order; `seen` tells whether a trimmed id
// was passed on before. None when the record is skipped, else the normalised record.
std::optional<Announcement> keep_feed_record(Announcement record,
                                             const std::function<bool(const std::string&)>& seen);

inline constexpr std::string_view kReceivedTag = "ANNOUNCEMENT_RECEIVED";
inline constexpr std::string_view kUndecodableLogLine =
    "RarorUvud could not decode an announcement event";

// "ANNOUNCEMENT_RECEIVED", TAB and the base64url (no padding) of the record's JSON form.
util::Result<std::string> announcement_line(const Announcement& record);

// The desktop's reader of one output line of an engine child. None when the line is not an
// announcement of a receiving child; an error when it is one that cannot be decoded or is not
// acceptable (the caller logs kUndecodableLogLine); else the record for the announcement queue.
std::optional<util::Result<Announcement>> read_announcement_line(std::string_view process_key,
                                                                 std::string_view line);

}  // namespace update::announcement
