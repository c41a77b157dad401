// What an engine child tells the desktop that runs it: one struct per fact, written where the
// engine makes the fact as one tagged line beside the human lines, and read back by the desktop.
// The desktop asks for these lines through the environment of its children; a person at the
// command line sees only the human lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/failure_detail.h"
#include "util/error.h"

namespace engine::events {

using FailureKind = util::ErrorKind;

enum class Route : uint8_t { Direct, Relay };

// A sender's stages from preparing its items to the receiver's verification.
enum class SenderStage : uint8_t {
  Preparing,
  Prepared,
  Connecting,
  ReceiverClaimedRoom,
  Connected,
  SendingManifest,
  AwaitingApproval,
  Approved,
  Verifying,
};

// An item header: the engine starts sending or receiving this item, of `size` bytes when it has
// data (none for a folder).
struct ItemStarted {
  std::string kind;  // the item's kind as the transfer stream names it ("file", "folder", ...)
  std::string path;
  std::optional<uint64_t> size{};
  bool operator==(const ItemStarted&) const = default;
};

// Bytes of an item done; on a sender also the bytes of the whole batch sent with them.
struct ItemProgress {
  uint64_t done = 0;
  uint64_t total = 0;
  std::optional<uint64_t> batch{};
  bool operator==(const ItemProgress&) const = default;
};

// A received item committed under its final name, with the size it has there (0 for a folder).
struct ItemSaved {
  // Why the name the item is stored under is not its own: its name was taken (a counter was
  // added), too long (shortened with "~"), or refused by the file system (stored in a form it
  // takes). Bits of `renamed`.
  enum Renamed : uint64_t { Numbered = 1, Shortened = 2, Mapped = 4 };
  // A set of Renamed bits; none where the item is stored under its own name. The last field,
  // written only when not empty.
  struct Changes {
    uint64_t bits = 0;
    bool operator==(const Changes&) const = default;
  };
  std::string kind;
  std::string path;
  std::string destination;
  uint64_t size = 0;
  Changes renamed{};
  bool operator==(const ItemSaved&) const = default;
};

// A received item whose content did not match its digest.
struct ItemMismatch {
  std::string path;
  bool operator==(const ItemMismatch&) const = default;
};

// The batch's counts as both sides read them from the manifest.
struct BatchCounted {
  uint64_t files = 0;
  uint64_t bytes = 0;
  bool operator==(const BatchCounted&) const = default;
};

// The sender's summary of its prepared items, with its folders.
struct SendSummary {
  struct Folder {
    std::string name;
    uint64_t item_count = 0;
    uint64_t total_bytes = 0;
    bool operator==(const Folder&) const = default;
  };
  uint64_t total_files = 0;
  uint64_t total_images = 0;
  uint64_t total_bytes = 0;
  uint64_t total_text_bytes = 0;
  std::vector<Folder> folders;
  bool operator==(const SendSummary&) const = default;
};

// Bytes of the whole batch the sender has sent.
struct BatchProgress {
  uint64_t bytes = 0;
  bool operator==(const BatchProgress&) const = default;
};

// The receiver's end of a batch: every item verified or not.
struct ReceiveFinished {
  bool verified = false;
  bool operator==(const ReceiveFinished&) const = default;
};

// The receiver's verdict OK reached the sender.
struct SendFinished {
  bool operator==(const SendFinished&) const = default;
};

// The path the transfer runs on now.
struct RouteChosen {
  Route route = Route::Direct;
  bool operator==(const RouteChosen&) const = default;
};

// Nothing of this side acknowledged and nothing heard from the peer for `secs` seconds
// (`waiting`), or data acknowledged again after such a wait of `secs` seconds.
struct PathWaiting {
  bool waiting = true;
  uint64_t secs = 0;
  bool operator==(const PathWaiting&) const = default;
};

struct StageReached {
  SenderStage stage = SenderStage::Preparing;
  bool operator==(const StageReached&) const = default;
};

// A pairing-code receive claimed its sender's room.
struct RoomClaimed {
  bool operator==(const RoomClaimed&) const = default;
};

// A host's room exists and waits, for this many seconds.
struct RoomReady {
  uint64_t ttl_secs = 0;
  bool operator==(const RoomReady&) const = default;
};

// The code of the room a host or a pairing-code receive uses.
struct RoomCode {
  std::string code;
  bool operator==(const RoomCode&) const = default;
};

// A sender reached this receiver; `peer` is its remote address or name.
struct PeerConnected {
  std::string peer;
  bool operator==(const PeerConnected&) const = default;
};

// An incoming request waits for the desktop's decision, with what its description tells of it:
// a name or text of the wrong type in the engine's description is left out. The desktop names
// only the items outside the named folders one by one; the items inside a folder come as counts,
// so that a folder of 50,000 files is no 50,000 names for the desktop to read and drop.
struct RequestIncoming {
  struct Item {
    std::optional<std::string> name{};
    std::optional<std::string> kind{};
    uint64_t size = 0;
    bool operator==(const Item&) const = default;
  };
  struct Folder {
    std::string name;
    // The description's count: every entry inside the folder, subfolders too.
    uint64_t item_count = 0;
    uint64_t total_bytes = 0;
    // The listed items whose first name (up to the first '/') is the folder's name.
    uint64_t listed_files = 0;
    bool operator==(const Folder&) const = default;
  };
  // Whether there was a description object at all; without one nothing below is known.
  bool described = true;
  std::optional<std::string> peer{};
  // The listed items that lie in none of the named folders (at any depth), in their order. An
  // item without a name lies in none.
  std::vector<Item> items{};
  uint64_t total_files = 0;
  uint64_t total_bytes = 0;
  // The top-level folders with a name.
  std::vector<Folder> folders{};
  // Over every listed item, inside a folder or not: how many there are, the bytes of those of
  // kind "text" (stopping at the largest count rather than wrapping), those of kind "image" or
  // "clipboard-image", and those of kind "clipboard-image".
  uint64_t listed_items = 0;
  uint64_t text_bytes = 0;
  uint64_t images = 0;
  uint64_t pasted_images = 0;
  bool operator==(const RequestIncoming&) const = default;
};

// The sender withdrew its request before a decision.
struct RequestWithdrawn {
  bool operator==(const RequestWithdrawn&) const = default;
};

// A request the engine refused before offering it.
struct RequestRefused {
  enum class Why : uint8_t { SizeLimit, NoSpace, SpaceCheckFailed };
  Why why = Why::SizeLimit;
  uint64_t needed = 0;
  // The limit of one transfer, or the space left on the disk.
  uint64_t available = 0;
  bool operator==(const RequestRefused&) const = default;
};

// The decision the engine took on a request, and the start of its payload.
struct DecisionTaken {
  enum class What : uint8_t { Approved, Declined, Started };
  What what = What::Approved;
  bool operator==(const DecisionTaken&) const = default;
};

// The receive service's own LAN ticket.
struct LanTicket {
  std::string ticket;
  bool operator==(const LanTicket&) const = default;
};

// A transfer cancelled: on this receiver by its user, or by the named side.
struct Cancelled {
  enum class By : uint8_t { ThisReceiver, Sender, Receiver };
  By by = By::ThisReceiver;
  bool operator==(const Cancelled&) const = default;
};

// The peer reported that its side failed, with its reason.
struct PeerFailed {
  enum class Side : uint8_t { Sender, Receiver };
  Side side = Side::Sender;
  std::string reason;
  bool operator==(const PeerFailed&) const = default;
};

// A failure of this engine: `fatal` when the command ends with it, else one batch of a send.
struct TransferFailed {
  FailureKind kind = FailureKind::Unspecified;
  // The error chain, in the engine's words, for the details a user may want.
  std::string detail{};
  // The item a FileUnavailable failure is about.
  std::string item{};
  bool fatal = true;
  // The chain as parts a reader words in its own language.
  std::vector<DetailPart> parts{};
  bool operator==(const TransferFailed&) const = default;
};

// The end of one request of the desktop receive service.
struct RequestFinished {
  enum class Outcome : uint8_t { Ok, Failed, Declined, Error };
  Outcome outcome = Outcome::Ok;
  FailureKind kind = FailureKind::Unspecified;
  std::string detail{};
  std::vector<DetailPart> parts{};
  bool operator==(const RequestFinished&) const = default;
};

// The shared route to the service servers changed.
struct ServiceRouteChanged {
  enum class To : uint8_t { Recovered, Unavailable, Backup, Primary };
  To to = To::Recovered;
  bool operator==(const ServiceRouteChanged&) const = default;
};

// The identity keep-alive could not register the identity code.
struct IdentityFailed {
  // The code belongs to another registration.
  bool conflict = false;
  std::string detail;
  // The detail as parts a reader words in its own language.
  std::vector<DetailPart> parts{};
  bool operator==(const IdentityFailed&) const = default;
};

// A file of a run below: its size and its path below the run's folder.
struct RunFile {
  uint64_t size = 0;
  std::string name;
  bool operator==(const RunFile&) const = default;
};

// Files of one top-level folder started one after another, as one fact: each is what
// `ItemStarted{"file", folder + "/" + name, size}` tells, and with `received` each is followed by
// its whole progress, `ItemProgress{size, size}`. A folder of 50,000 small files is a few hundred
// of these rather than 100,000 facts, and the desktop counts each run at once.
struct FilesStarted {
  std::string folder;
  bool received = false;
  std::vector<RunFile> files;
  bool operator==(const FilesStarted&) const = default;
};

// Files of one top-level folder saved one after another, as one fact: each is what
// `ItemSaved{"file", folder + "/" + name, destination + "/" + name, size}` tells.
struct FilesSaved {
  std::string folder;
  // Where the folder's files went, without the name of each.
  std::string destination;
  std::vector<RunFile> files;
  bool operator==(const FilesSaved&) const = default;
};

// An item wholly done, with the bytes of the whole batch sent by then.
struct DoneItem {
  uint64_t size = 0;
  uint64_t batch = 0;
  bool operator==(const DoneItem&) const = default;
};

// Items wholly done one after another, as one fact: each is what
// `ItemProgress{size, size, batch}` tells. A sender hears of the ends of its small files in these.
struct ItemsDone {
  std::vector<DoneItem> items;
  bool operator==(const ItemsDone&) const = default;
};

// The facts every small item brings, as one line for all that the engine wrote out together
// (several per item, thousands of items a second): the reader takes them in this order, as if
// each had come on its own line.
struct ItemFacts {
  using Fact = std::variant<ItemStarted, ItemProgress, ItemSaved, BatchProgress, FilesStarted,
                            FilesSaved, ItemsDone>;
  std::vector<Fact> facts;
  bool operator==(const ItemFacts&) const = default;
};

// Appends a fact to a line's facts, folding the files of a top-level folder into runs: the
// started and saved facts of files whose paths lie below a folder, and on a receiver the whole
// progress that follows a start, join the run before them when it is of the same folder; a
// sender's whole progress with the batch's bytes joins the one before it. A start stays on its
// own until the next fact shows whether its progress follows. `unfolded` gives the facts back as
// they were appended.
void append_folded(std::vector<ItemFacts::Fact>& facts, ItemFacts::Fact fact);
// Every run as the facts it stands for, in their order.
std::vector<ItemFacts::Fact> unfolded(const std::vector<ItemFacts::Fact>& facts);

using Event =
    std::variant<ItemStarted, ItemProgress, ItemSaved, ItemMismatch, BatchCounted, SendSummary,
                 BatchProgress, ReceiveFinished, SendFinished, RouteChosen, StageReached,
                 RoomClaimed, RoomReady, RoomCode, PeerConnected, RequestIncoming, RequestWithdrawn,
                 RequestRefused, DecisionTaken, LanTicket, Cancelled, PeerFailed, TransferFailed,
                 RequestFinished, ServiceRouteChanged, IdentityFailed, ItemFacts, FilesStarted,
                 FilesSaved, ItemsDone, PathWaiting>;

// The environment variable by which the desktop asks a child for event lines ("1").
inline constexpr std::string_view kEventLinesVariable = "KAVRI_EVENT_LINES";
// The environment variable by which a desktop that logs none of its child's human lines says so
// ("0"; only with event lines): the child then leaves out of its standard output every line that
// desktop would only log (`engine::LoggedLineFilter`), which for a large transfer is most of the
// bytes it would write and the desktop would read and pass over. The log file and the command
// line keep every line.
inline constexpr std::string_view kHumanLinesVariable = "KAVRI_HUMAN_LINES";
// Every event line begins with this, then its tag, a TAB and its fields.
inline constexpr std::string_view kEventPrefix = "EVENT_";

// The line of one event: its tag ("EVENT_ITEM_SAVED", ...), TAB and its fields. The facts every
// small item brings (started, progress, saved, batch progress) and a request with its items carry
// their fields as words separated by '|', numbers in decimal and texts percent-escaped, which
// costs a reader a few hundred nanoseconds a fact or an item; the others the base64url (no
// padding) of their fields' compact JSON.
std::string event_line(const Event& event);
// None when the line is no event line; an error when it is one that cannot be read.
std::optional<util::Result<Event>> read_event_line(std::string_view line);
// The same; an item-facts line is read into the room of `spare`'s facts (those of a line read
// before, handed back once taken) and of the facts the thread's earlier lines left, so that a
// reader of thousands of such lines does not make a list and its texts anew for each. An
// item-facts line leaves `spare` empty; another line leaves it as it was.
std::optional<util::Result<Event>> read_event_line(std::string_view line, ItemFacts& spare);
// The same, noting in `unknown_fields` the fields of a newer engine that the line's facts hold
// beside those this reader knows, each with its fact's tag ("ROOM_CODE: hue"): they are passed
// over, and the facts read from the fields known.
std::optional<util::Result<Event>> read_event_line(std::string_view line,
                                                   std::vector<std::string>& unknown_fields);

// The tag of the line that holds several item facts, with its TAB.
inline constexpr std::string_view kItemFactsTag = "EVENT_ITEM_FACTS\t";
// The form of one item fact inside that line, its tag and its words ("ITEM_SAVED|file|..."); none
// for an event that is no item fact.
std::optional<std::string> item_fact_text(const Event& event);
std::string item_fact_words(const ItemFacts::Fact& fact);
// The event as an item fact; none for an event that is no item fact.
std::optional<ItemFacts::Fact> item_fact_of(const Event& event);

// Prints the event's line when the process was asked for event lines (with the desktop request
// tag of the running task, like a log line; never into the log file). While output is gathered,
// the item facts of one request gathered together leave as one line, after the human lines
// gathered with them and before any other event. Never fails.
void print(const Event& event);
// Whether this process prints event lines.
bool event_lines_wanted();
// Whether its standard output carries the lines only a person reads: false only when the desktop
// that asked for event lines logs none of them.
bool human_lines_wanted();

// The request event of a description in the engine's JSON form ("peer", "items", "folders",
// ...), read field by field; a text that is no JSON object describes nothing.
RequestIncoming request_incoming_of(std::string_view description_json);

// The summary event of the sender's summary JSON ("folders", "total_files", ...).
SendSummary send_summary_of(const nlohmann::json& summary);

// The failure event of an error of this engine.
TransferFailed failure_of(const util::Error& error, bool fatal = true);

}  // namespace engine::events
