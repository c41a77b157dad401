// The desktop's history in the data folder: loading the file at start-up (an unreadable one set
// aside), saving it after every change, and appending a record within the limit.
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "ui/history/history_assets.h"
#include "ui/history/history_file.h"
#include "ui/state/app_state.h"
#include "ui/values/clock_ids.h"
#include "util/atomic_file.h"
#include "util/utf8.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

// Only a regular file is read: the stream library throws on a folder in its place.
std::optional<std::string> read_whole_file(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  try {
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
  } catch (const std::ios_base::failure&) {
    return std::nullopt;
  }
}

// Moves a history file that cannot be read aside, untouched, so that no save overwrites it.
bool set_aside(const fs::path& file) {
  std::string base = file.string() + ".unreadable-" + timestamp_for_file();
  fs::path target = base;
  std::error_code error;
  for (int n = 1; fs::exists(fs::symlink_status(target, error)); ++n)
    target = fmt::format("{}-{}", base, n);
  fs::rename(file, target, error);
  return !error;
}

}  // namespace

void AppState::load_history() {
  history.clear();
  fs::path file = data_dir / kHistoryFileName;
  std::error_code error;
  auto status = fs::symlink_status(file, error);
  if (status.type() == fs::file_type::not_found) return;
  std::optional<std::string> text;
  if (!error) text = read_whole_file(file);
  if (!text || !utf8::is_valid(*text)) {
    // Without the old file out of the way a save would destroy it: none happens this run.
    if (!set_aside(file)) history_may_save = false;
    return;
  }
  LoadedHistory loaded = parse_history_text(*text);
  history = std::move(loaded.records);
  if (loaded.repaired) persist_history();
}

void AppState::persist_history() {
  if (!history_may_save) return;
  std::error_code ignored;
  fs::create_directories(data_dir, ignored);
  // Written beside and renamed over the old file, so a crash or a full disk keeps the old one.
  (void)util::replace_file_atomically(data_dir / kHistoryFileName, history_file_text(history),
                                      0600);
}

void AppState::append_record(TransferRecord record) {
  if (record.id.empty()) {
    do {
      record.id = fmt::format("record-{}-{}", record.time_ms, record_counter++);
    } while (std::any_of(history.begin(), history.end(),
                         [&](const TransferRecord& r) { return r.id == record.id; }));
  }
  history.push_back(std::move(record));
  if (history.size() > kHistoryLimit) {
    TransferRecord oldest = std::move(history.front());
    history.erase(history.begin());
    expanded_history.erase(oldest.id);
    selected_history.erase(oldest.id);
    if (pending_history_delete && !pending_history_delete->all) {
      auto& ids = pending_history_delete->record_ids;
      std::erase(ids, oldest.id);
      if (ids.empty()) pending_history_delete.reset();
    }
    release_history_assets(*this, {oldest});
  }
  persist_history();
}

}  // namespace ui
