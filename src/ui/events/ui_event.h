// What worker threads (and the menu-bar poll) report to the UI thread. The kind number of an
// event is its index in the variant; the numbers are fixed, so the order of the alternatives is
// too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/engine_events.h"
#include "core/failure_detail.h"
#include "service/identity_client.h"
#include "staging/api.h"
#include "staging/upload.h"
#include "ui/values/folder_stats.h"
#include "ui/values/history_item_record.h"
#include "ui/values/peer_device.h"
#include "update/update_manifest.h"

namespace ui {

struct UiEvent {
  // Response times in milliseconds; negative when unreachable, both -1 when the probe did not
  // start.
  struct ServerProbe {
    int32_t primary = -1;
    int32_t backup = -1;
  };
  struct Activate {};
  // Reserved: never pushed on this platform.
  struct AddPaths {
    std::vector<std::filesystem::path> paths;
  };
  struct ToggleMainWindow {};
  struct QuitRequested {};
  // One line, or the lines of one read of the child's pipe joined by line feeds: a busy child
  // costs one queue entry per read rather than one per line. Only the lines that are no event:
  // the reader hands on those it decoded as EngineEvent.
  struct ProcessLine {
    std::string process_key;
    std::string line;
  };
  struct ProcessOutputClosed {
    std::string process_key;
  };
  struct FolderScanned {
    uint64_t scan_id = 0;
    FolderStats stats;
  };
  struct FilterPreviewReady {
    uint64_t request_id = 0;
    uint64_t files_excluded = 0;
    uint64_t bytes_excluded = 0;
  };
  struct LanPeerSeen {
    PeerDevice device;
  };
  struct LanPeerGone {
    std::string device_id;
  };
  struct PairedDeviceFound {
    std::string code;
    // The record, or the error text (absent when the code was not found).
    std::variant<room::IdentityRecord, std::optional<std::string>> result;
  };
  struct UpdateChecked {
    std::optional<update::UpdateInfo> update;
    std::optional<std::string> error;
  };
  struct UpdateDownload {
    // The verified update file, or the error text.
    std::variant<std::filesystem::path, std::optional<std::string>> result;
  };
  struct FavoriteStatus {
    std::string code;
    std::optional<room::IdentityRecord> record;  // absent when the lookup failed
  };
  struct FavoriteStatusDone {};
  struct StagingCapabilitiesChecked {
    std::optional<staging::StagingCapabilities> capabilities;
    std::optional<std::string> error;
  };
  struct StagingUploadProgress {
    uint64_t upload_id = 0;
    uint64_t bytes_sent = 0;
    uint64_t total_bytes = 0;
    std::string label;
  };
  struct StagingSendResult {
    uint64_t upload_id = 0;
    bool cancelled = false;
    // The receipt, or the error with its chain of causes joined by ": ".
    std::variant<staging::StagingUploadReceipt, std::string> outcome;
    // The error's chain as parts the window words in its language.
    std::vector<engine::events::DetailPart> parts;
    std::vector<HistoryItemRecord> items;
    std::string target_label;
    std::string receiver_endpoint_id;
  };
  struct BusyCleared {};
  struct DiscoveryFirewallResult {
    bool requested = false;
    bool applied = false;
  };
  // The folders of a send being prepared, counted with its filter, by normalized path.
  struct SendFoldersCounted {
    uint64_t preparation_id = 0;
    std::map<std::string, FolderStats> stats;
    // Those whose files the filter all left out, though they hold some.
    std::set<std::string> filtered_out;
  };

  // An event line that was seen but could not be read (a fact of a newer engine, say): why, and
  // whether it told of an incoming request, which the user must hear of all the same.
  struct UnreadableFact {
    std::string error;
    bool request = false;
  };
  // One event line of a child, decoded by the child's reader thread.
  struct EngineEvent {
    std::string process_key;
    // The id of the receive service's request whose fact it is, as the service wrote it; empty
    // for a fact of the child itself.
    std::string request_id;
    std::variant<engine::events::Event, UnreadableFact> fact;
    // The fields of a newer engine the fact held beside those this desktop knows, passed over,
    // each with the fact's tag; a reader notes each only the first time its child sends it.
    std::vector<std::string> unknown_fields{};
  };

  using Value = std::variant<ServerProbe, Activate, AddPaths, ToggleMainWindow, QuitRequested,
                             ProcessLine, ProcessOutputClosed, FolderScanned, FilterPreviewReady,
                             LanPeerSeen, LanPeerGone, PairedDeviceFound, UpdateChecked,
                             UpdateDownload, FavoriteStatus, FavoriteStatusDone,
                             StagingCapabilitiesChecked, StagingUploadProgress, StagingSendResult,
                             BusyCleared, DiscoveryFirewallResult, SendFoldersCounted, EngineEvent>;

  template <typename Kind>
  requires std::is_constructible_v<Value, Kind&&> UiEvent(Kind&& kind)
      : value(std::forward<Kind>(kind)) {}

  // 0 to 22.
  size_t kind() const { return value.index(); }

  Value value;
};

static_assert(std::variant_size_v<UiEvent::Value> == 23);

// Calls `each` with every line of a ProcessLine's text (a text without line feed is one line).
template <typename Each>
void for_each_process_line(std::string_view text, Each&& each) {
  for (size_t start = 0;;) {
    size_t end = text.find('\n', start);
    each(text.substr(start, end - start));
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

}  // namespace ui
