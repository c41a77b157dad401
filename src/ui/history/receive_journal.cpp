/*
 * Keeps a small history file for each receive under way, so that one interrupted by the program's
 * end can still be recorded. One function writes the note, another deletes it once the receive is
 * settled, and the third turns the leftovers into history records. That last one takes every .tsv
 * note in the folder, so it has to run before this run notes a receive of its own.
 */
#include "ui/history/receive_journal.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "ui/history/history_file.h"
#include "ui/history/recorders.h"
#include "util/atomic_file.h"
#include "util/encoding.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

fs::path journal_folder(const AppState& state) {
  return state.data_dir / "receives-under-way";
}

// One note per receive, named by its key (which holds no "/"), hex-encoded to stay a plain name.
fs::path note_path(const AppState& state, const std::string& key) {
  return journal_folder(state) / (util::hex(key) + ".tsv");
}

}  // namespace

void note_receive_started(AppState& state, const std::string& key) {
  auto record = receive_record(state, key, false, false);
  if (!record) return;
  record->status = kReceiveCutShort;
  std::error_code ignored;
  fs::create_directories(journal_folder(state), ignored);
  (void)util::replace_file_atomically(note_path(state, key), history_file_text({*record}), 0600);
  state.noted_receives.insert(key);
}

void forget_receive(AppState& state, const std::string& key) {
  // The set holds the keys noted in this run, so an unknown key or a second call returns without
  // touching the disk.
  if (state.noted_receives.erase(key) == 0) return;
  std::error_code ignored;
  fs::remove(note_path(state, key), ignored);
}

void record_cut_short_receives(AppState& state) {
  std::error_code error;
  // Gathered first, because the loop below removes files from the folder being listed. A missing
  // folder gives an empty listing.
  std::vector<fs::path> notes;
  for (const auto& entry : fs::directory_iterator(journal_folder(state), error))
    if (entry.path().extension() == ".tsv") notes.push_back(entry.path());
  for (const auto& note : notes) {
    std::ifstream in(note, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the removal, since Windows can refuse to delete an open file.
    in.close();
    for (TransferRecord& record : parse_history_text(text).records) {
      record.success = false;
      record.cancelled = false;
      record.status = kReceiveCutShort;
      state.append_record(std::move(record));
    }
    std::error_code ignored;
    fs::remove(note, ignored);
  }
}

}  // namespace ui
