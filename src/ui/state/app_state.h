// The desktop application's whole state: one per process, on the UI thread only. Worker threads
// get clones of a few shared pieces (the event queue, the transfer-log flag, the LAN records, the
// folder-filter preview counter, the staging cancel flag) and report back through the queue.
#pragma once

#include <QImage>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/folder_filter.h"
#include "platform/desktop/tray_icon.h"
#include "staging/api.h"
#include "ui/children/managed_process.h"
#include "ui/discovery/lan_discovery.h"
#include "ui/events/activation_gate.h"
#include "ui/events/event_queue.h"
#include "ui/settings/settings_file.h"
#include "ui/state/transfer_tracking.h"
#include "ui/values/attachment.h"
#include "ui/values/devices.h"
#include "ui/values/peer_device.h"
#include "ui/values/transfer_record.h"
#include "ui/windows/task_window_animation.h"
#include "ui/windows/window_interfaces.h"
#include "ui/windows/window_object.h"
#include "update/announcement.h"
#include "update/update_manifest.h"
#include "util/thread_group.h"

namespace ui {

class AppWindow;
class TransferTasksWindow;
class IncomingRequestWindow;
class QuitConfirmationWindow;
class AnnouncementWindow;
struct TransferNotificationFacts;
struct HistoryRowsMemo;

// The clocks the state reads, replaceable so that tests can stand exactly on a boundary.
struct StateClock {
  std::function<Instant()> steady = [] { return std::chrono::steady_clock::now(); };
  // Milliseconds since the Unix epoch; 0 before it.
  std::function<uint64_t()> wall_ms;
  // The local month as "%Y-%m".
  std::function<std::string()> month;
  StateClock();
};

// The rules of a folder-filter scheme: folder names, file extensions and wildcard patterns that a
// send leaves out of its folders.
using FolderFilterRules = engine::FolderFilter;

// The Settings page's scheme editor: the rules and the three editor texts.
struct FolderFilterDraft {
  FolderFilterRules rules;
  std::string folders;
  std::string extensions;
  std::string patterns;
};

struct FolderPreviewResult {
  uint64_t request_id = 0;
  uint64_t files_excluded = 0;
  uint64_t bytes_excluded = 0;
};

// The device whose name the device-name dialog asks for; `rename` tells a rename from an addition.
struct NamingDevice {
  std::string code;
  bool rename = false;
};

// The fifteen list models the windows show; each window shares the model objects.
struct StateModels {
  DeviceList devices_via_code = std::make_shared<DeviceModel>();
  DeviceList other_devices = std::make_shared<DeviceModel>();
  DeviceList favorite_devices = std::make_shared<DeviceModel>();
  DeviceList favorite_devices_online = std::make_shared<DeviceModel>();
  DeviceList favorite_devices_offline = std::make_shared<DeviceModel>();
  RelayList custom_relays = std::make_shared<RelayModel>();
  ClipboardPreviewList clipboard_previews = std::make_shared<ClipboardPreviewModel>();
  AttachmentList attachments = std::make_shared<AttachmentModel>();
  TransferList transfers = std::make_shared<TransferModel>();
  TransferItemList send_task_items = std::make_shared<TransferItemModel>();
  TransferItemList receive_task_items = std::make_shared<TransferItemModel>();
  IncomingRequestList incoming_requests = std::make_shared<IncomingRequestModel>();
  HistoryList history_items = std::make_shared<HistoryModel>();
  HistoryDetailList history_details = std::make_shared<HistoryDetailModel>();
  HistoryImagePreviewList history_image_previews = std::make_shared<HistoryImagePreviewModel>();
};

inline constexpr size_t kLogLineLimit = 2000;

// What a send goes to, resolved from the selected card.
struct SendTarget {
  std::string name;
  std::string label;
  std::optional<std::string> favorite_key;
  std::optional<std::string> ticket;
  std::optional<std::string> room_key;
  std::string code;
};

// A send whose folders a worker counts: what the click gave, kept until the counts come.
struct PreparingSend {
  std::string text;
  // The send list at the click, without duplicates.
  std::vector<Attachment> list;
  // Where the click sent it.
  SendTarget target;
  FolderFilterRules filter;
  // The counts taken over from the send list's own scans, by normalized path.
  std::map<std::string, FolderStats> stats;
  // The card that says the send is being prepared, and the key the send will have.
  uint64_t task_id = 0;
  std::string key;
};

// The receive service's comeback after it ended without being asked to: started again after a
// wait of 1 s that doubles with each end in a row, up to 30 s.
struct ReceiveServiceRecovery {
  // When the next start is due; none while the service runs or was stopped on purpose.
  std::optional<Instant> due;
  std::chrono::milliseconds backoff{1000};
  // Unplanned ends in a row; a service that ran a minute starts the count again.
  uint32_t failures = 0;
  // Why it ended last: the engine's error line, if it wrote one, and its wait status.
  Wording engine_error;
  std::optional<int> wait_status;
  std::optional<Instant> started_at;
  // The desktop itself stopped it (the user's stop, a cleared identity): no comeback.
  bool stop_planned = false;
  // The failure the user was last told of in a notice: a comeback that fails the same way again
  // is told on the Receive page only, not by a notice over whatever the user is doing.
  std::string told_failure;
};

struct AppState {
  // Builds the state in the data folder: loads and repairs the settings, chooses defaults,
  // migrates old settings and starts LAN discovery. Never fails.
  static AppState create(std::filesystem::path data_dir, EventQueueHandle events,
                         StateClock clock = {});

  AppState() = default;
  AppState(AppState&&) = default;
  AppState& operator=(AppState&&) = default;

  // The value under the key; empty when absent.
  std::string setting(std::string_view key) const;
  // Rewrites the settings file from the map; never fails (a file that could not be read at start
  // is left alone for the rest of the run).
  void persist_settings();
  // Reads "history.tsv"; a file that cannot be read is set aside and the history starts empty.
  void load_history();
  void persist_history();
  // Assigns the record its id, appends it and keeps the newest 500.
  void append_record(TransferRecord record);
  void persist_favorites();
  void refresh_favorite_status();
  void refresh_staging_capabilities(bool forced);
  // The in-app log, at most 2,000 lines, kept only while transfer logs are on.
  void append_log(std::string line);
  void append_drag_drop_log(std::string_view message);
  // The file-type icon of the path from the icon cache; a path seen for the first time is
  // remembered as having none.
  std::optional<QImage> shell_file_icon(const std::string& path, bool is_directory) const;

  Instant now() const { return held_now_ ? held_now_->steady : clock.steady(); }
  uint64_t now_ms() const { return held_now_ ? held_now_->wall_ms : clock.wall_ms(); }
  // While one exists, the state's clocks read the moment it was made: the facts of one engine
  // line arrived together, and a line of small items holds thousands of them, each of which
  // read both clocks. Not nested.
  class ClockHeld {
   public:
    explicit ClockHeld(AppState& state) : state_(state) {
      state.held_now_ = HeldNow{state.clock.steady(), state.clock.wall_ms()};
    }
    ~ClockHeld() { state_.held_now_.reset(); }
    ClockHeld(const ClockHeld&) = delete;
    ClockHeld& operator=(const ClockHeld&) = delete;

   private:
    AppState& state_;
  };
  // The setting "language".
  std::string language() const { return setting("language"); }
  // The source text in the user's language.
  std::string text(std::string_view source) const;
  std::string format(std::string_view source, std::vector<std::string> values) const;

  StateClock clock;

 private:
  struct HeldNow {
    Instant steady;
    uint64_t wall_ms;
  };
  std::optional<HeldNow> held_now_;

 public:
  // Fields that own resources, in the order they are released.
  // The desktop's background threads: output readers and plan writers of the children, folder
  // counts and scans, the filter preview. Released last, so that it joins them once the children
  // and everything else they report about are gone.
  std::shared_ptr<util::ThreadGroup> workers = std::make_shared<util::ThreadGroup>();
  std::filesystem::path data_dir;
  // The executable started for engine work; the running one when empty (tests name the engine).
  std::filesystem::path engine_executable;
  SettingsMap settings;
  // False while a settings file that could not be read is still in place.
  bool settings_may_save = true;
  // False while a history file that could not be read nor set aside is still in place.
  bool history_may_save = true;
  std::unique_ptr<platform::TrayIcon> menu_bar_icon;
  // Filled by lookups while the state is only read.
  mutable std::map<std::string, std::optional<QImage>> file_icon_cache;
  std::map<std::string, std::optional<QImage>> history_preview_cache;
  std::map<std::string, std::pair<uint64_t, uint64_t>> history_folder_counts;
  // The History rows of the last pass with what they were built from.
  std::shared_ptr<HistoryRowsMemo> history_rows_memo;
  std::vector<Attachment> attachments;
  std::vector<std::filesystem::path> image_viewer_paths;
  std::shared_ptr<std::atomic<uint64_t>> folder_preview_counter =
      std::make_shared<std::atomic<uint64_t>>(0);
  std::vector<std::string> published_filter_profiles;
  std::vector<std::string> published_editor_profiles;
  FolderFilterDraft folder_filter_draft;
  std::map<std::string, PeerDevice> lan_peers;
  std::map<std::string, FavoriteDevice> favorites;
  std::map<std::string, PairedDeviceCandidate> paired_candidates;
  std::unordered_set<std::string> verifying_codes;
  std::optional<NamingDevice> naming_device;
  std::optional<std::string> deleting_device;
  std::string selected_device;
  std::map<std::string, TransferSession> sessions;
  ProcessMap processes;
  std::optional<WeakWindow<TransferTasksWindow>> task_window;
  std::optional<TaskWindowAnimation> task_window_animation;
  // Starts the 16 ms frames of a slide that was just set: they run only while one does, since
  // each wake of an idle window costs it as much as the rest of its idle work.
  std::function<void()> animation_frames_needed;
  // Where the transfer-tasks window opens next; lives only as long as the process.
  std::optional<WindowGeometry> task_window_geometry;
  std::optional<WeakWindow<IncomingRequestWindow>> incoming_request_window;
  // When the publishing pass last popped the incoming-request window up.
  std::optional<Instant> request_window_shown_at;
  std::vector<std::shared_ptr<AnnouncementWindow>> announcement_windows;
  std::deque<update::announcement::Announcement> announcement_queue;
  std::optional<WeakWindow<QuitConfirmationWindow>> quit_window;
  EventQueueHandle events;
  // Closed when a quit is decided: later starts then wait for this instance to end.
  ActivationGateHandle activation_gate;
  std::unordered_set<std::string> closed_outputs;
  // When a child's exit was first seen while its output was still open: a descendant that kept
  // the pipe open must not keep the session from ending.
  std::map<std::string, Instant> exit_seen_at;
  std::optional<std::string> staging_task_id;
  std::shared_ptr<std::atomic<bool>> staging_cancel;
  Wording staging_work_status;
  std::vector<std::filesystem::path> staging_sources;
  std::map<std::string, uint64_t> relay_bytes_by_process;
  std::unordered_set<std::string> cancel_requested;
  std::unordered_set<std::string> peer_cancelled;
  std::map<std::string, Instant> cancel_deadlines;
  std::unordered_set<std::string> force_stopped;
  std::unordered_set<std::string> receiver_declined;
  std::vector<TransferTask> send_tasks;
  std::vector<TransferTask> receive_tasks;
  std::map<std::string, Instant> archive_due;
  // The groups whose tasks were ever cancelled or cancelling: only their tasks can be
  // either, so the question asked of every engine event looks at their tasks alone.
  std::unordered_set<std::string> cancelling_task_groups;
  // The last session of each finished group, by group key: its cards keep the counts, totals and
  // rate of what was sent after the session ended and the bounded task list dropped old tasks.
  std::map<std::string, TransferSession> finished_sessions;
  // The groups whose tasks all ended, on each side; they leave with their archive.
  std::unordered_set<std::string> finished_send_groups;
  std::unordered_set<std::string> finished_receive_groups;
  std::map<std::string, std::string> pending_code_receives;
  std::unordered_set<std::string> cancelled_code_receives;
  std::vector<PendingRequest> pending_requests;
  std::optional<update::UpdateInfo> update_info;
  std::optional<std::string> downloaded_update;
  std::unordered_set<std::string> declined_receives;
  std::unordered_set<std::string> expanded_send_groups;
  std::unordered_set<std::string> expanded_receive_groups;
  std::unordered_set<std::string> expanded_history;
  std::unordered_set<std::string> selected_history;
  std::optional<HistoryDeleteRequest> pending_history_delete;
  bool history_management = false;
  std::vector<TransferRecord> history;
  std::string current_page = "send";
  std::map<std::string, uint8_t> room_code_attempts;
  // Creates the room again for a host whose random code was taken; empty means
  // `create_random_send_room`. Tests watch the attempt number through it.
  std::function<void(AppState&, uint8_t attempt)> recreate_send_room;
  // Receives a finished session's notification instead of the system; tests watch it.
  std::function<void(const TransferNotificationFacts&)> notify_transfer;
  std::unordered_set<std::string> room_code_taken;
  std::unordered_set<std::string> claimed_rooms;
  // Keys of receives under way whose note on disk a later start would record as cut short.
  std::unordered_set<std::string> noted_receives;
  std::map<std::string, Instant> room_expiry;
  // The status line, worded when published.
  Wording status_text = "就绪";
  Wording notice;
  Wording toast;
  std::string history_filter = "all";
  std::string history_search;
  std::string last_received_text;
  std::optional<std::string> last_log_path;
  std::deque<std::string> log_lines;
  std::shared_ptr<std::atomic<bool>> transfer_logs_enabled =
      std::make_shared<std::atomic<bool>>(false);
  LanDiscovery lan_discovery;
  StateModels models;

  // Plain fields.
  std::optional<FolderPreviewResult> folder_preview_result;
  uint64_t folder_preview_request = 0;
  uint64_t folder_scan_counter = 1;
  uint64_t image_viewer_index = 0;
  uint64_t record_counter = 1;
  // The id of the next task row; never reused in the life of the process.
  uint64_t zori_task_id = 1;
  uint64_t relay_usage_month_bytes = 0;
  Instant relay_usage_saved_at{};
  Instant favorite_status_due{};
  Instant staging_capabilities_due{};
  // When the desktop looks again whether a newer program stands at its own program's path; once
  // it has told the user, it looks no more.
  Instant install_look_due{};
  bool newer_install_told = false;
  staging::StagingCapabilities staging_capabilities{};
  uint64_t staging_upload_id = 0;
  uint32_t staging_percent = 0;
  std::optional<Instant> icon_animation_started;
  std::optional<uint8_t> icon_phase;
  uint16_t dock_progress_kind = 0;
  uint16_t dock_progress_value = 0;
  std::optional<Instant> shutdown_deadline;
  std::optional<Instant> toast_until;
  bool tray_fallback_applied = false;
  bool task_window_placed = false;
  bool remote_online = false;
  bool favorite_status_running = false;
  bool kill_on_close_job = true;
  bool main_window_hidden = false;
  bool hidden_before_quit_prompt = false;
  bool server_backup_active = false;
  bool server_unavailable = false;
  bool staging_capabilities_running = false;
  bool staging_upload_active = false;
  bool receive_restart_after_stop = false;
  bool receive_restart_pending = false;
  ReceiveServiceRecovery receive_recovery;
  std::map<uint64_t, PreparingSend> preparing_sends;
  uint64_t preparing_send_counter = 1;
  // The receive service failed to start or stopped.
  bool receive_service_stopped = false;
  bool update_check_running = false;
  bool update_download_running = false;
  bool shutting_down = false;
  bool lan_refresh_running = false;
  bool enhanced_discovery_applying = false;
};

// Replaces the toast text and shows it for 4 seconds from now.
void show_toast(AppState& state, Wording text);

// A new preview of what the folder filter keeps of the send list's folders.
void schedule_folder_filter_preview(AppState& state);

}  // namespace ui
