#include "core/engine_events.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "util/encoding.h"
#include "util/utf8.h"

namespace engine::events {
namespace {

// The words of an enum in its JSON form, in the order of its values.
template <typename E>
struct Words;

template <>
struct Words<FailureKind> {
  static constexpr std::array<std::string_view, 15> values{"handshake",
                                                           "file_unavailable",
                                                           "no_space",
                                                           "folder_unavailable",
                                                           "declined",
                                                           "cancelled_by_sender",
                                                           "cancelled_by_receiver",
                                                           "code_not_found",
                                                           "code_taken",
                                                           "code_format",
                                                           "peer_offline",
                                                           "service_unreachable",
                                                           "connect_timeout",
                                                           "connection",
                                                           "unspecified"};
};
template <>
struct Words<Route> {
  static constexpr std::array<std::string_view, 2> values{"direct", "relay"};
};
template <>
struct Words<SenderStage> {
  static constexpr std::array<std::string_view, 9> values{
      "preparing", "prepared",         "connecting",        "receiver_claimed_room",
      "connected", "sending_manifest", "awaiting_approval", "approved",
      "verifying"};
};
template <>
struct Words<RequestRefused::Why> {
  static constexpr std::array<std::string_view, 3> values{"size_limit", "no_space",
                                                          "space_check_failed"};
};
template <>
struct Words<DecisionTaken::What> {
  static constexpr std::array<std::string_view, 3> values{"approved", "declined", "started"};
};
template <>
struct Words<Cancelled::By> {
  static constexpr std::array<std::string_view, 3> values{"this_receiver", "sender", "receiver"};
};
template <>
struct Words<PeerFailed::Side> {
  static constexpr std::array<std::string_view, 2> values{"sender", "receiver"};
};
template <>
struct Words<RequestFinished::Outcome> {
  static constexpr std::array<std::string_view, 4> values{"ok", "failed", "declined", "error"};
};
template <>
struct Words<ServiceRouteChanged::To> {
  static constexpr std::array<std::string_view, 4> values{"recovered", "unavailable", "backup",
                                                          "primary"};
};

}  // namespace

template <typename E>
void enum_to_json(nlohmann::json& j, E value) {
  j = std::string(Words<E>::values.at(size_t(value)));
}

template <typename E>
void enum_from_json(const nlohmann::json& j, E& value) {
  const auto& text = j.get_ref<const std::string&>();
  for (size_t i = 0; i < Words<E>::values.size(); ++i)
    if (Words<E>::values[i] == text) {
      value = E(i);
      return;
    }
  throw nlohmann::json::other_error::create(501, "unknown word " + text, &j);
}

#define KZ_EVENT_ENUM(E)                              \
  void to_json(nlohmann::json& j, E value) {          \
    enum_to_json(j, value);                           \
  }                                                   \
  void from_json(const nlohmann::json& j, E& value) { \
    enum_from_json(j, value);                         \
  }

KZ_EVENT_ENUM(Route)
KZ_EVENT_ENUM(SenderStage)
KZ_EVENT_ENUM(RequestRefused::Why)
KZ_EVENT_ENUM(DecisionTaken::What)
KZ_EVENT_ENUM(Cancelled::By)
KZ_EVENT_ENUM(PeerFailed::Side)
KZ_EVENT_ENUM(RequestFinished::Outcome)
KZ_EVENT_ENUM(ServiceRouteChanged::To)

#undef KZ_EVENT_ENUM

}  // namespace engine::events

namespace util {
void to_json(nlohmann::json& j, ErrorKind value) {
  engine::events::enum_to_json(j, value);
}
void from_json(const nlohmann::json& j, ErrorKind& value) {
  engine::events::enum_from_json(j, value);
}
}  // namespace util

namespace engine::events {

#define KZ_EVENT_EMPTY(T)                                                                   \
  void to_json(nlohmann::json& j, const T&) {                                               \
    j = nlohmann::json::object();                                                           \
  }                                                                                         \
  void from_json(const nlohmann::json& j, T&) {                                             \
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "not an object", &j); \
  }

KZ_EVENT_EMPTY(SendFinished)
KZ_EVENT_EMPTY(RoomClaimed)
KZ_EVENT_EMPTY(RequestWithdrawn)

#undef KZ_EVENT_EMPTY

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ItemMismatch, path)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(BatchCounted, files, bytes)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SendSummary::Folder, name, item_count, total_bytes)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SendSummary, total_files, total_images, total_bytes,
                                                total_text_bytes, folders)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ReceiveFinished, verified)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RouteChosen, route)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PathWaiting, waiting, secs)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(StageReached, stage)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RoomReady, ttl_secs)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RoomCode, code)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PeerConnected, peer)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RequestRefused, why, needed, available)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DecisionTaken, what)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LanTicket, ticket)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Cancelled, by)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PeerFailed, side, reason)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TransferFailed, kind, detail, item, fatal, parts)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RequestFinished, outcome, kind, detail, parts)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ServiceRouteChanged, to)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(IdentityFailed, conflict, detail, parts)

namespace {

// The tags in the order of the alternatives of Event.
constexpr std::array<std::string_view, std::variant_size_v<Event>> kTags{"ITEM_STARTED",
                                                                         "ITEM_PROGRESS",
                                                                         "ITEM_SAVED",
                                                                         "ITEM_MISMATCH",
                                                                         "BATCH_COUNTED",
                                                                         "SEND_SUMMARY",
                                                                         "BATCH_PROGRESS",
                                                                         "RECEIVE_FINISHED",
                                                                         "SEND_FINISHED",
                                                                         "ROUTE_CHOSEN",
                                                                         "STAGE_REACHED",
                                                                         "ROOM_CLAIMED",
                                                                         "ROOM_READY",
                                                                         "ROOM_CODE",
                                                                         "PEER_CONNECTED",
                                                                         "REQUEST_INCOMING",
                                                                         "REQUEST_WITHDRAWN",
                                                                         "REQUEST_REFUSED",
                                                                         "DECISION_TAKEN",
                                                                         "LAN_TICKET",
                                                                         "CANCELLED",
                                                                         "PEER_FAILED",
                                                                         "TRANSFER_FAILED",
                                                                         "REQUEST_FINISHED",
                                                                         "SERVICE_ROUTE_CHANGED",
                                                                         "IDENTITY_FAILED",
                                                                         "ITEM_FACTS",
                                                                         "FILES_STARTED",
                                                                         "FILES_SAVED",
                                                                         "ITEMS_DONE",
                                                                         "PATH_WAITING"};

// The word form of the facts of every small item: fields separated by '|'; a number in decimal,
// "-" for an absent one; a text with '%', '|', blanks and control bytes as "%XX", so that no
// field ends in a blank a reader might trim.
constexpr char kFieldSeparator = '|';
// Between the facts of an item-facts line; no fact's words hold one (a text escapes it).
constexpr char kFactSeparator = '\t';

// The fields of each entry of a run, in their order on the line.
template <typename E>
requires std::same_as<std::remove_const_t<E>, RunFile>
auto run_entry_fields(E& e) {
  return std::tie(e.size, e.name);
}
template <typename E>
requires std::same_as<std::remove_const_t<E>, DoneItem>
auto run_entry_fields(E& e) {
  return std::tie(e.size, e.batch);
}

class FieldWriter {
 public:
  void put(uint64_t value) {
    separate();
    char digits[20];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out_.append(digits, end);
  }
  void put(const std::optional<uint64_t>& value) {
    if (value) return put(*value);
    separate();
    out_ += '-';
  }
  void put(std::string_view value) {
    separate();
    append_escaped(value);
  }
  void put(const std::string& value) { put(std::string_view(value)); }
  void put(bool value) { put(uint64_t(value)); }
  void put(const ItemSaved::Changes& value) {
    if (value.bits != 0) put(value.bits);
  }
  // A run's entries: their count, then each one's fields.
  template <typename Entry>
  void put(const std::vector<Entry>& entries) {
    put(uint64_t(entries.size()));
    for (const Entry& entry : entries)
      std::apply([&](const auto&... field) { (put(field), ...); }, run_entry_fields(entry));
  }
  // "-" for none, else "+" and the text, so that no text reads as none.
  void put(const std::optional<std::string>& value) {
    if (!value) return put(std::optional<uint64_t>());
    separate();
    out_ += '+';
    append_escaped(*value);
  }
  std::string take() { return std::move(out_); }

 private:
  void append_escaped(std::string_view value) {
    std::string valid;
    if (!utf8::is_valid(value)) {
      valid = utf8::to_valid(value);
      value = valid;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : value) {
      const auto u = static_cast<unsigned char>(c);
      if (u <= 0x20 || u == 0x7F || c == '%' || c == kFieldSeparator) {
        out_ += '%';
        out_ += kHex[u >> 4];
        out_ += kHex[u & 15];
      } else {
        out_ += c;
      }
    }
  }
  void separate() {
    if (started_) out_ += kFieldSeparator;
    started_ = true;
  }
  std::string out_;
  bool started_ = false;
};

// What one pass over a field found: whether it holds an escape or a byte beyond ASCII, so that a
// text without either is taken as it stands.
enum FieldBytes : uint8_t { kEscape = 1, kWide = 2 };

// Reads the fields of a word form in order; any fault leaves it failed. A reader of one fact of an
// item-facts line reads on through the line: its last field ends at the fact's end, and the next
// fact begins after it, so that each byte of the line is looked at once.
class FieldReader {
 public:
  explicit FieldReader(std::string_view fields) : rest_(fields) {}
  static FieldReader fact_at(std::string_view line) {
    FieldReader reader(line);
    reader.fact_end_ = kFactSeparator;
    return reader;
  }

  void get(uint64_t& value) { parse(next(), value); }
  void get(std::optional<uint64_t>& value) {
    std::string_view word = next();
    if (word == "-")
      value.reset();
    else
      parse(word, value.emplace());
  }
  void get(std::string& out) { take(next(), out); }
  void get(bool& value) {
    uint64_t number = 0;
    get(number);
    if (number > 1) ok_ = false;
    value = number == 1;
  }
  // Written only when not empty, as the last field.
  void get(ItemSaved::Changes& value) {
    value.bits = 0;
    if (!ended_) parse(next(), value.bits);
  }
  // Into the places of the entries there were, so that their texts' room is used again.
  template <typename Entry>
  void get(std::vector<Entry>& entries) {
    constexpr size_t fields = std::tuple_size_v<decltype(run_entry_fields(std::declval<Entry&>()))>;
    entries.resize(count_of(fields));
    for (Entry& entry : entries) {
      if (!ok_) break;
      std::apply([&](auto&... field) { (get(field), ...); }, run_entry_fields(entry));
    }
  }
  void get(std::optional<std::string>& value) {
    std::string_view word = next();
    if (word == "-") {
      value.reset();
    } else if (word.starts_with('+')) {
      word.remove_prefix(1);
      take(word, value.emplace());
    } else {
      ok_ = false;
    }
  }
  // A count of entries of `fields` fields each that follow: no more than the fields left can hold.
  uint64_t count_of(size_t fields) {
    uint64_t count = 0;
    get(count);
    if (count > rest_.size() / (2 * fields) + 1) ok_ = false;
    return ok_ ? count : 0;
  }
  bool ok() const { return ok_; }
  // Every field read and nothing left over.
  bool done() const { return ok_ && ended_; }
  // Passes over the fields after those read, the fields of a newer engine: how many there were.
  size_t skip_rest() {
    size_t skipped = 0;
    for (; ok_ && !ended_; ++skipped) next();
    return skipped;
  }
  // The text after the fact a fact reader read, when another follows it.
  std::optional<std::string_view> after() const { return after_; }
  // The first word, when a field follows it on the same fact (an item fact's tag).
  std::optional<std::string_view> tag() {
    std::string_view word = next();
    if (ended_) return std::nullopt;
    return word;
  }

 private:
  static int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  void parse(std::string_view word, uint64_t& value) {
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size()) ok_ = false;
  }
  // The text of a word: a plain one as it stands, else with its escapes decoded and checked to be
  // UTF-8.
  void take(std::string_view word, std::string& out) {
    if (!(found_ & kEscape)) {
      out.assign(word);
      if ((found_ & kWide) && !utf8::is_valid(out)) ok_ = false;
      return;
    }
    out.clear();
    out.reserve(word.size());
    // The text between escapes is taken a run at a time.
    for (size_t i = 0;;) {
      size_t escape = word.find('%', i);
      out.append(word.substr(i, escape - i));
      if (escape == std::string_view::npos) break;
      int high = escape + 2 < word.size() ? hex_value(word[escape + 1]) : -1;
      int low = high >= 0 ? hex_value(word[escape + 2]) : -1;
      if (low < 0) {
        ok_ = false;
        return;
      }
      out += char(high * 16 + low);
      i = escape + 3;
    }
    if (!utf8::is_valid(out)) ok_ = false;
  }
  std::string_view next() {
    found_ = 0;
    if (ended_) {
      ok_ = false;
      return {};
    }
    const char* begin = rest_.data();
    const char* end = begin + rest_.size();
    const char* at = begin;
    uint8_t found = 0;
    bool stopped = false;
    // Eight bytes at a time while they last: a byte that is zero after the xor with a repeated
    // byte value shows where that value is, and the lowest such byte is the first. Bytes at and
    // after the field's end do not count.
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    auto zero_bytes = [](uint64_t x) { return (x - kOnes) & ~x & kHighs; };
    const uint64_t field_end = kOnes * uint8_t(kFieldSeparator);
    const uint64_t fact_end = kOnes * uint8_t(fact_end_);
    const uint64_t escape = kOnes * uint8_t('%');
    while (!stopped && end - at >= 8) {
      uint64_t word;
      std::memcpy(&word, at, 8);
      const uint64_t ends = zero_bytes(word ^ field_end) | zero_bytes(word ^ fact_end);
      const uint64_t before = ends ? (ends & (~ends + 1)) - 1 : ~uint64_t(0);
      if (zero_bytes(word ^ escape) & before) found |= kEscape;
      if (word & kHighs & before) found |= kWide;
      if (ends) {
        at += std::countr_zero(ends) / 8;
        stopped = true;
      } else {
        at += 8;
      }
    }
    for (; !stopped && at != end; ++at) {
      const char c = *at;
      if (c == kFieldSeparator || c == fact_end_) break;
      if (c == '%') found |= kEscape;
      if (uint8_t(c) >= 0x80) found |= kWide;
    }
    found_ = found;
    std::string_view word(begin, size_t(at - begin));
    if (at == end) {
      ended_ = true;
      rest_ = {};
    } else if (*at != kFieldSeparator) {
      // The end of a fact: the line goes on after it.
      ended_ = true;
      after_ = std::string_view(at + 1, size_t(end - at - 1));
      rest_ = {};
    } else {
      rest_ = std::string_view(at + 1, size_t(end - at - 1));
    }
    return word;
  }
  std::string_view rest_;
  // What ends a fact besides the end of the text: a field separator when the text is one fact.
  char fact_end_ = kFieldSeparator;
  std::optional<std::string_view> after_;
  uint8_t found_ = 0;
  bool ok_ = true;
  bool ended_ = false;
};

// The fields of each fact in words, in their order on the line; `F` is the fact or its const.
template <typename F>
requires std::same_as<std::remove_const_t<F>, ItemStarted>
auto word_fields(F& f) {
  return std::tie(f.kind, f.size, f.path);
}
template <typename F>
requires std::same_as<std::remove_const_t<F>, ItemProgress>
auto word_fields(F& f) {
  return std::tie(f.done, f.total, f.batch);
}
template <typename F>
requires std::same_as<std::remove_const_t<F>, ItemSaved>
auto word_fields(F& f) {
  return std::tie(f.kind, f.size, f.path, f.destination, f.renamed);
}
template <typename F>
requires std::same_as<std::remove_const_t<F>, BatchProgress>
auto word_fields(F& f) {
  return std::tie(f.bytes);
}
template <typename F>
requires std::same_as<std::remove_const_t<F>, FilesStarted>
auto word_fields(F& f) {
  return std::tie(f.folder, f.received, f.files);
}
template <typename F>
requires std::same_as<std::remove_const_t<F>, FilesSaved>
auto word_fields(F& f) {
  return std::tie(f.folder, f.destination, f.files);
}
template <typename F>
requires std::same_as<std::remove_const_t<F>, ItemsDone>
auto word_fields(F& f) {
  return std::tie(f.items);
}

template <typename F>
requires std::same_as<std::remove_const_t<F>, RequestIncoming::Folder>
auto word_fields(F& f) {
  return std::tie(f.name, f.item_count, f.total_bytes, f.listed_files);
}
template <typename F>
requires std::same_as<std::remove_const_t<F>, RequestIncoming::Item>
auto word_fields(F& f) {
  return std::tie(f.kind, f.size, f.name);
}

// A list in words: its count, then each entry's fields.
template <typename Entry>
void put_entries(FieldWriter& words, const std::vector<Entry>& entries) {
  words.put(uint64_t(entries.size()));
  for (const Entry& entry : entries)
    std::apply([&](const auto&... field) { (words.put(field), ...); }, word_fields(entry));
}
template <typename Entry>
void get_entries(FieldReader& reader, std::vector<Entry>& entries) {
  constexpr size_t fields = std::tuple_size_v<decltype(word_fields(std::declval<Entry&>()))>;
  entries.resize(reader.count_of(fields));
  for (Entry& entry : entries) {
    if (!reader.ok()) break;
    std::apply([&](auto&... field) { (reader.get(field), ...); }, word_fields(entry));
  }
}

template <typename T>
concept InWords = requires(T& fact) {
  word_fields(fact);
};

std::string fact_text(const ItemFacts::Fact& fact);

template <typename T>
std::string fields_of(const T& fact) {
  if constexpr (std::is_same_v<T, ItemFacts>) {
    std::string text;
    for (const auto& each : fact.facts) {
      if (!text.empty()) text += kFactSeparator;
      text += fact_text(each);
    }
    return text;
  } else if constexpr (std::is_same_v<T, RequestIncoming>) {
    FieldWriter words;
    words.put(uint64_t(fact.described));
    words.put(fact.peer);
    words.put(fact.total_files);
    words.put(fact.total_bytes);
    put_entries(words, fact.folders);
    put_entries(words, fact.items);
    words.put(fact.listed_items);
    words.put(fact.text_bytes);
    words.put(fact.images);
    words.put(fact.pasted_images);
    return words.take();
  } else if constexpr (InWords<T>) {
    FieldWriter words;
    std::apply([&](const auto&... field) { (words.put(field), ...); }, word_fields(fact));
    return words.take();
  } else {
    nlohmann::json fields = fact;
    return util::base64url_encode(
        fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
}

// No fact holds a fraction, and one read into a count beyond the count's range is undefined: a
// line with a fraction anywhere in its fields is not the engine's.
bool holds_fraction(const nlohmann::json& fields) {
  std::vector<const nlohmann::json*> pending = {&fields};
  while (!pending.empty()) {
    const nlohmann::json* value = pending.back();
    pending.pop_back();
    if (value->is_number_float()) return true;
    if (value->is_structured())
      for (const auto& inner : *value) pending.push_back(&inner);
  }
  return false;
}

// The fields of a fact that this reader does not know: their names, or for a fact in words how
// many follow the known ones.
using UnknownFields = std::vector<std::string>;

util::Result<Event> decode_item_facts(std::string_view text, std::vector<ItemFacts::Fact> room,
                                      UnknownFields& unknown);

// Read words past a fact's known fields are a newer engine's: passed over and noted, with the
// fact's tag.
void skip_unknown_words(FieldReader& reader, std::string_view tag, UnknownFields& unknown) {
  if (!reader.ok() || reader.done()) return;
  size_t skipped = reader.skip_rest();
  unknown.push_back(std::string(tag) + ": " + std::to_string(skipped) +
                    (skipped == 1 ? " field" : " fields") + " after the known ones");
}

// A request's words: whether it is described, its peer and totals, the count of its folders and
// each folder's name, item count, bytes and listed files, the count of its loose items and each
// one's kind, size and name, then the counts over every listed item.
util::Result<Event> decode_request(std::string_view text, std::string_view tag,
                                   UnknownFields& unknown) {
  FieldReader reader(text);
  RequestIncoming read;
  uint64_t described = 0;
  reader.get(described);
  read.described = described == 1;
  if (described > 1) return util::fail("event fields are not the fact's words");
  reader.get(read.peer);
  reader.get(read.total_files);
  reader.get(read.total_bytes);
  get_entries(reader, read.folders);
  get_entries(reader, read.items);
  reader.get(read.listed_items);
  reader.get(read.text_bytes);
  reader.get(read.images);
  reader.get(read.pasted_images);
  skip_unknown_words(reader, tag, unknown);
  if (!reader.done()) return util::fail("event fields are not the fact's words");
  return Event(std::move(read));
}

template <size_t I>
util::Result<Event> decode_alternative(std::string_view text, UnknownFields& unknown) {
  using T = std::variant_alternative_t<I, Event>;
  if constexpr (std::is_same_v<T, ItemFacts>) {
    return decode_item_facts(text, {}, unknown);
  } else if constexpr (std::is_same_v<T, RequestIncoming>) {
    return decode_request(text, kTags[I], unknown);
  } else if constexpr (InWords<T>) {
    FieldReader reader(text);
    T fact;
    std::apply([&](auto&... field) { (reader.get(field), ...); }, word_fields(fact));
    skip_unknown_words(reader, kTags[I], unknown);
    if (!reader.done()) return util::fail("event fields are not the fact's words");
    return Event(std::in_place_index<I>, std::move(fact));
  } else {
    auto bytes = util::base64url_decode(text);
    if (!bytes) return util::fail(std::move(bytes.error()).context("event fields"));
    auto fields = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (fields.is_discarded() || !fields.is_object())
      return util::fail("event fields are not a JSON object");
    if (holds_fraction(fields)) return util::fail("event fields hold a fraction");
    try {
      T fact = fields.get<T>();
      // The fact written back holds every field this reader knows; the others are a newer
      // engine's, passed over.
      const nlohmann::json known = fact;
      for (const auto& [name, value] : fields.items())
        if (!known.contains(name)) unknown.push_back(std::string(kTags[I]) + ": " + name);
      return Event(std::in_place_index<I>, std::move(fact));
    } catch (const nlohmann::json::exception& error) {
      return util::fail(std::string("event fields: ") + error.what());
    }
  }
}

template <size_t... I>
constexpr auto decoders(std::index_sequence<I...>) {
  return std::array<util::Result<Event> (*)(std::string_view, UnknownFields&), sizeof...(I)>{
      &decode_alternative<I>...};
}

constexpr auto kDecoders = decoders(std::make_index_sequence<std::variant_size_v<Event>>());

template <typename T, size_t I = 0>
constexpr size_t event_index() {
  if constexpr (std::is_same_v<std::variant_alternative_t<I, Event>, T>)
    return I;
  else
    return event_index<T, I + 1>();
}

template <typename... F>
constexpr bool fact_index_among(size_t index, const std::variant<F...>*) {
  return ((index == event_index<F>()) || ...);
}

// Checked before a fact is decoded, so that an item-facts line cannot nest another.
bool is_item_fact(size_t index) {
  return fact_index_among(index, static_cast<const ItemFacts::Fact*>(nullptr));
}

// The index of a tag among the events; the number of events when it is none.
size_t tag_index(std::string_view tag) {
  size_t index = 0;
  while (index < kTags.size() && kTags[index] != tag) ++index;
  return index;
}

std::string fact_text(const ItemFacts::Fact& fact) {
  return std::visit(
      [](const auto& each) {
        std::string text(kTags[event_index<std::decay_t<decltype(each)>>()]);
        text += kFieldSeparator;
        text += fields_of(each);
        return text;
      },
      fact);
}

// The facts with texts that the lines read before on this thread left, by kind, with their texts'
// room: the next line's facts of that kind are read into them. Facts come in another order on each
// line, and a line's list cut short to its count would drop the rest, so a place of a line is no
// good room for the same place of the next one. At most this many of each kind are kept.
constexpr size_t kKeptFactsOfAKind = 4096;

struct KeptFacts {
  std::vector<ItemStarted> started;
  std::vector<ItemSaved> saved;
  std::vector<FilesStarted> started_runs;
  std::vector<FilesSaved> saved_runs;
};

KeptFacts& kept_facts() {
  thread_local KeptFacts kept;
  return kept;
}

template <typename T>
void keep_fact(std::vector<T>& kept, T& fact) {
  if (kept.size() < kKeptFactsOfAKind) kept.push_back(std::move(fact));
}

// The facts of an earlier line go to the kept ones; its list stays as room for the next.
void keep_texts(std::vector<ItemFacts::Fact>& places) {
  KeptFacts& kept = kept_facts();
  for (ItemFacts::Fact& place : places) {
    if (auto* started = std::get_if<ItemStarted>(&place))
      keep_fact(kept.started, *started);
    else if (auto* saved = std::get_if<ItemSaved>(&place))
      keep_fact(kept.saved, *saved);
    else if (auto* started_run = std::get_if<FilesStarted>(&place))
      keep_fact(kept.started_runs, *started_run);
    else if (auto* saved_run = std::get_if<FilesSaved>(&place))
      keep_fact(kept.saved_runs, *saved_run);
  }
  places.clear();
}

template <typename T>
T& new_place(std::vector<ItemFacts::Fact>& places) {
  std::vector<T>* kept = nullptr;
  if constexpr (std::is_same_v<T, ItemStarted>) kept = &kept_facts().started;
  if constexpr (std::is_same_v<T, ItemSaved>) kept = &kept_facts().saved;
  if constexpr (std::is_same_v<T, FilesStarted>) kept = &kept_facts().started_runs;
  if constexpr (std::is_same_v<T, FilesSaved>) kept = &kept_facts().saved_runs;
  if (kept && !kept->empty()) {
    places.emplace_back(std::in_place_type<T>, std::move(kept->back()));
    kept->pop_back();
  } else {
    places.emplace_back(std::in_place_type<T>);
  }
  return std::get<T>(places.back());
}

// One item fact's words read straight into a new place at the end of the line's list, without an
// event of its own: a line holds thousands of them. False when the words are not the fact's.
template <typename T>
bool read_item_fact(FieldReader& reader, std::vector<ItemFacts::Fact>& places,
                    UnknownFields& unknown) {
  std::apply([&](auto&... field) { (reader.get(field), ...); }, word_fields(new_place<T>(places)));
  skip_unknown_words(reader, kTags[event_index<T>()], unknown);
  return reader.done();
}

template <typename... F>
bool read_item_fact_at(size_t index, FieldReader& reader, std::vector<ItemFacts::Fact>& places,
                       UnknownFields& unknown, const std::variant<F...>*) {
  bool read = false;
  (void)((index == event_index<F>() && (read = read_item_fact<F>(reader, places, unknown), true)) ||
         ...);
  return read;
}

// Each fact as the decoder of its own line reads it; the line must hold at least one. `room` is
// the list of an earlier line, whose places and texts are read into.
util::Result<Event> decode_item_facts(std::string_view text, std::vector<ItemFacts::Fact> room,
                                      UnknownFields& unknown) {
  keep_texts(room);
  ItemFacts read{std::move(room)};
  auto& places = read.facts;
  for (std::optional<std::string_view> rest = text; rest;) {
    FieldReader reader = FieldReader::fact_at(*rest);
    std::optional<std::string_view> tag = reader.tag();
    if (!tag) return util::fail("item fact without fields");
    size_t index = tag_index(*tag);
    if (index == kTags.size() || !is_item_fact(index))
      return util::fail("no item fact: " + std::string(*tag));
    if (!read_item_fact_at(index, reader, places, unknown,
                           static_cast<const ItemFacts::Fact*>(nullptr)))
      return util::fail(util::Error("event fields are not the fact's words").context("item fact"));
    rest = reader.after();
  }
  return Event(std::move(read));
}

}  // namespace

std::string event_line(const Event& event) {
  std::string line(kEventPrefix);
  line += kTags[event.index()];
  line += '\t';
  line += std::visit([](const auto& fact) { return fields_of(fact); }, event);
  return line;
}

// The event of a line, an item-facts line read into `spare`'s room when there is one.
static std::optional<util::Result<Event>> read_line_into(std::string_view line, ItemFacts* spare,
                                                         UnknownFields& unknown) {
  if (!line.starts_with(kEventPrefix)) return std::nullopt;
  std::string_view rest = line.substr(kEventPrefix.size());
  size_t tab = rest.find('\t');
  if (tab == std::string_view::npos) return util::fail("event line without fields");
  std::string_view tag = rest.substr(0, tab);
  size_t index = tag_index(tag);
  if (index == kTags.size()) return util::fail("unknown event " + std::string(tag));
  if (spare && index == event_index<ItemFacts>()) {
    std::vector<ItemFacts::Fact> room = std::move(spare->facts);
    spare->facts.clear();
    return decode_item_facts(rest.substr(tab + 1), std::move(room), unknown);
  }
  return kDecoders[index](rest.substr(tab + 1), unknown);
}

std::optional<util::Result<Event>> read_event_line(std::string_view line) {
  UnknownFields unknown;
  return read_line_into(line, nullptr, unknown);
}

std::optional<util::Result<Event>> read_event_line(std::string_view line, ItemFacts& spare) {
  UnknownFields unknown;
  return read_line_into(line, &spare, unknown);
}

std::optional<util::Result<Event>> read_event_line(std::string_view line,
                                                   std::vector<std::string>& unknown_fields) {
  return read_line_into(line, nullptr, unknown_fields);
}

std::optional<std::string> item_fact_text(const Event& event) {
  auto fact = item_fact_of(event);
  if (!fact) return std::nullopt;
  return fact_text(*fact);
}

std::string item_fact_words(const ItemFacts::Fact& fact) {
  return fact_text(fact);
}

std::optional<ItemFacts::Fact> item_fact_of(const Event& event) {
  return std::visit(
      [](const auto& each) -> std::optional<ItemFacts::Fact> {
        using F = std::decay_t<decltype(each)>;
        if constexpr (std::is_constructible_v<ItemFacts::Fact, const F&>)
          return ItemFacts::Fact(each);
        else
          return std::nullopt;
      },
      event);
}

namespace {

// A started or saved file below a top-level folder, as a run takes it: the folder and the path
// below it. None for a folder, another kind, or a path without a folder.
std::optional<std::pair<std::string_view, std::string_view>> folder_and_name(
    std::string_view kind, std::string_view path) {
  if (kind != "file") return std::nullopt;
  const size_t slash = path.find('/');
  if (slash == 0 || slash == std::string_view::npos || slash + 1 == path.size())
    return std::nullopt;
  return std::pair(path.substr(0, slash), path.substr(slash + 1));
}

// A start with a size, of a file below a folder.
std::optional<std::pair<std::string_view, std::string_view>> run_start(const ItemStarted& start) {
  if (!start.size) return std::nullopt;
  return folder_and_name(start.kind, start.path);
}

void add_started(std::vector<ItemFacts::Fact>& facts, const ItemStarted& start, bool received) {
  auto [folder, name] = *run_start(start);
  auto* run = facts.empty() ? nullptr : std::get_if<FilesStarted>(&facts.back());
  if (!run || run->folder != folder || run->received != received) {
    facts.emplace_back(FilesStarted{std::string(folder), received, {}});
    run = &std::get<FilesStarted>(facts.back());
  }
  run->files.push_back(RunFile{*start.size, std::string(name)});
}

}  // namespace

void append_folded(std::vector<ItemFacts::Fact>& facts, ItemFacts::Fact fact) {
  // A start at the end waits to see whether its whole progress follows.
  const auto* waiting = facts.empty() ? nullptr : std::get_if<ItemStarted>(&facts.back());
  if (waiting && !run_start(*waiting)) waiting = nullptr;
  if (waiting) {
    const auto* progress = std::get_if<ItemProgress>(&fact);
    if (progress && !progress->batch && progress->done == progress->total &&
        progress->total == *waiting->size) {
      ItemStarted start = std::move(std::get<ItemStarted>(facts.back()));
      facts.pop_back();
      add_started(facts, start, true);
      return;
    }
    ItemStarted start = std::move(std::get<ItemStarted>(facts.back()));
    facts.pop_back();
    add_started(facts, start, false);
  }
  if (const auto* progress = std::get_if<ItemProgress>(&fact);
      progress && progress->batch && progress->done == progress->total) {
    auto* run = facts.empty() ? nullptr : std::get_if<ItemsDone>(&facts.back());
    if (!run) run = &std::get<ItemsDone>(facts.emplace_back(ItemsDone{}));
    run->items.push_back(DoneItem{progress->total, *progress->batch});
    return;
  }
  if (const auto* saved = std::get_if<ItemSaved>(&fact)) {
    const auto place = folder_and_name(saved->kind, saved->path);
    // Only a file saved under its own name below where its folder went.
    if (place && saved->renamed.bits == 0 && saved->destination.size() > place->second.size() + 1 &&
        saved->destination.ends_with(place->second) &&
        saved->destination[saved->destination.size() - place->second.size() - 1] == '/') {
      const auto [folder, name] = *place;
      const std::string_view destination =
          std::string_view(saved->destination)
              .substr(0, saved->destination.size() - name.size() - 1);
      auto* run = facts.empty() ? nullptr : std::get_if<FilesSaved>(&facts.back());
      if (!run || run->folder != folder || run->destination != destination) {
        facts.emplace_back(FilesSaved{std::string(folder), std::string(destination), {}});
        run = &std::get<FilesSaved>(facts.back());
      }
      run->files.push_back(RunFile{saved->size, std::string(name)});
      return;
    }
  }
  facts.push_back(std::move(fact));
}

std::vector<ItemFacts::Fact> unfolded(const std::vector<ItemFacts::Fact>& facts) {
  std::vector<ItemFacts::Fact> out;
  for (const ItemFacts::Fact& fact : facts) {
    if (const auto* started = std::get_if<FilesStarted>(&fact)) {
      for (const RunFile& file : started->files) {
        out.emplace_back(ItemStarted{"file", started->folder + "/" + file.name, file.size});
        if (started->received) out.emplace_back(ItemProgress{file.size, file.size});
      }
    } else if (const auto* saved = std::get_if<FilesSaved>(&fact)) {
      for (const RunFile& file : saved->files)
        out.emplace_back(ItemSaved{"file", saved->folder + "/" + file.name,
                                   saved->destination + "/" + file.name, file.size});
    } else if (const auto* done = std::get_if<ItemsDone>(&fact)) {
      for (const DoneItem& item : done->items)
        out.emplace_back(ItemProgress{item.size, item.size, item.batch});
    } else {
      out.push_back(fact);
    }
  }
  return out;
}

SendSummary send_summary_of(const nlohmann::json& summary) {
  try {
    return summary.get<SendSummary>();
  } catch (const nlohmann::json::exception&) {
    return {};
  }
}

TransferFailed failure_of(const util::Error& error, bool fatal) {
  return TransferFailed{error.kind(), error.chain(), error.subject(), fatal, detail_parts(error)};
}

}  // namespace engine::events
