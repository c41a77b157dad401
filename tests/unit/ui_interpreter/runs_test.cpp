// The runs of a folder's files do on the desktop what the facts they stand for do one by one.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "interpreter_fixture.h"

namespace interpreter_test {
namespace {

using Facts = std::vector<ev::ItemFacts::Fact>;

std::string file_path(const std::string& folder, int i) {
  return folder + "/d" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".txt";
}

// Growing, with a larger file every fourth, so that the largest size so far changes inside
// runs too.
uint64_t file_size(int i) {
  return uint64_t(100 + 7 * i + (i % 4 == 1 ? 500 + 13 * i : 0));
}

// What a receiving engine tells of two folders and a loose file: each folder and subfolder
// started and saved, the files started each with their progress (every seventh in two steps),
// and saved in blocks, some after later files began and some out of their order, the moving
// file among them; one of them saved under another name.
Facts received_facts() {
  Facts facts;
  std::vector<int> unsaved;
  auto save = [&](const std::string& folder, int i) {
    const std::string path = file_path(folder, i);
    const std::string destination =
        i == 11 ? "/d/renamed (1).txt" : "/d/" + folder + " (1)" + path.substr(folder.size());
    facts.emplace_back(ev::ItemSaved{"file", path, destination, file_size(i)});
    std::erase(unsaved, i);
  };
  auto save_before = [&](const std::string& folder, int end) {
    while (!unsaved.empty() && unsaved.front() < end) save(folder, unsaved.front());
  };
  facts.emplace_back(ev::ItemStarted{"file", "loose.txt", 5});
  facts.emplace_back(ev::ItemProgress{5, 5});
  facts.emplace_back(ev::ItemSaved{"file", "loose.txt", "/d/loose.txt", 5});
  for (const std::string folder : {"photos", "music"}) {
    facts.emplace_back(ev::ItemStarted{"folder", folder});
    facts.emplace_back(ev::ItemSaved{"folder", folder, "/d/" + folder + " (1)", 0});
    for (int d = 0; d < 3; ++d)
      facts.emplace_back(ev::ItemStarted{"folder", folder + "/d" + std::to_string(d)});
    for (int i = 0; i < 40; ++i) {
      const uint64_t size = file_size(i);
      facts.emplace_back(ev::ItemStarted{"file", file_path(folder, i), size});
      if (i % 7 == 3) facts.emplace_back(ev::ItemProgress{size / 2, size});
      facts.emplace_back(ev::ItemProgress{size, size});
      unsaved.push_back(i);
      if (i % 9 == 8) save_before(folder, i - 2);
      if (i % 11 == 10) {
        // The moving file is committed second, then the rest.
        save(folder, unsaved.front());
        save(folder, i);
        save_before(folder, i);
      }
    }
    // The last files as well, the moving one among them.
    save(folder, unsaved.front());
    save(folder, 39);
    save_before(folder, 40);
  }
  return facts;
}

// What a sending engine tells of the same: the headings of several files ahead of their
// confirmed progress, with the batch's bytes, and the batch's own count now and then.
Facts sent_facts() {
  Facts facts;
  uint64_t batch = 0;
  for (const std::string folder : {"photos", "music"}) {
    facts.emplace_back(ev::ItemStarted{"folder", folder});
    for (int d = 0; d < 3; ++d)
      facts.emplace_back(ev::ItemStarted{"folder", folder + "/d" + std::to_string(d)});
    int confirmed = 0;
    for (int i = 0; i < 40; ++i) {
      facts.emplace_back(ev::ItemStarted{"file", file_path(folder, i), file_size(i)});
      if (i % 6 != 5) continue;
      for (; confirmed <= i - 2; ++confirmed) {
        batch += file_size(confirmed);
        facts.emplace_back(ev::ItemProgress{file_size(confirmed), file_size(confirmed), batch});
      }
      facts.emplace_back(ev::BatchProgress{batch});
    }
    for (; confirmed < 40; ++confirmed) {
      batch += file_size(confirmed);
      facts.emplace_back(ev::ItemProgress{file_size(confirmed), file_size(confirmed), batch});
    }
  }
  return facts;
}

class Runs : public Interpreter {
 public:
  using Row = std::tuple<uint64_t, std::string, std::string, ui::TaskStatus, uint64_t, uint64_t,
                         uint64_t, uint64_t, double, uint64_t, std::string, uint64_t>;
  struct Seen {
    std::vector<Row> rows;
    std::set<std::string> completed;
    std::map<std::string, uint64_t> folder_completed;
    uint64_t completed_item_bytes = 0, saved_bytes = 0, transferred = 0;
    std::string current_path, status;
    bool operator==(const Seen&) const = default;
  };

  // The facts fed in lines of changing lengths, each line's facts folded into runs as the
  // engine folds them, or not; the clock moves between lines.
  std::vector<Seen> fed(const std::string& key, const Facts& facts, bool folded) {
    state.send_tasks.clear();
    state.receive_tasks.clear();
    state.sessions.clear();
    state.status_text.clear();
    state.zori_task_id = first_task_id_;
    now = first_now_;
    wall_ms = first_wall_ms_;
    state.sessions[key].group = key + ":g";
    state.sessions[key].total_bytes = 1 << 20;
    const size_t lengths[] = {1, 5, 13, 2, 31, 8, 64, 3};
    std::vector<Seen> seen;
    for (size_t at = 0, n = 0; at < facts.size(); ++n) {
      size_t end = std::min(facts.size(), at + lengths[n % std::size(lengths)]);
      // The last facts share a line, where what they leave is seen.
      if (facts.size() - end < 12) end = facts.size();
      ev::ItemFacts line;
      for (size_t i = at; i < end; ++i) {
        if (folded)
          ev::append_folded(line.facts, facts[i]);
        else
          line.facts.push_back(facts[i]);
      }
      event(key, line);
      at = end;
      seen.push_back(seen_now(key));
      now += 7ms;
      wall_ms += 7;
    }
    return seen;
  }

  // What the card and History read of the transfer.
  Seen seen_now(const std::string& key) {
    Seen seen;
    for (const auto* list : {&state.send_tasks, &state.receive_tasks})
      for (const auto& task : *list)
        seen.rows.emplace_back(task.id, task.title, task.path, task.status, task.done_bytes,
                               task.total_bytes, task.rate_base_bytes, task.throughput.last_bytes(),
                               task.speed, task.done_files, task.location, task.started_at_ms);
    const ui::TransferSession& own = state.sessions[key];
    seen.completed = own.completed_paths.paths();
    seen.folder_completed.insert(own.folder_completed.begin(), own.folder_completed.end());
    seen.completed_item_bytes = own.completed_item_bytes;
    seen.saved_bytes = own.saved_bytes;
    seen.transferred = own.transferred_bytes;
    seen.current_path = own.current_path;
    seen.status = state.status_text.source_text();
    return seen;
  }

 private:
  const uint64_t first_task_id_ = state.zori_task_id;
  const ui::Instant first_now_ = now;
  const uint64_t first_wall_ms_ = wall_ms;
};

TEST_F(Runs, RunsOfAFolderDoWhatTheirFilesDoOneByOne) {
  for (const auto& [key, facts] : {std::pair{std::string("recv:1"), received_facts()},
                                   std::pair{std::string("send:1"), sent_facts()}}) {
    SCOPED_TRACE(key);
    // The streams do fold: most of their files come as runs.
    Facts folded;
    for (const auto& fact : facts) ev::append_folded(folded, fact);
    EXPECT_LT(folded.size(), facts.size() * 2 / 3);

    // After every line.
    const std::vector<Seen> one_by_one = fed(key, facts, false);
    const std::vector<Seen> as_runs = fed(key, facts, true);
    ASSERT_EQ(as_runs.size(), one_by_one.size());
    for (size_t i = 0; i < as_runs.size(); ++i) {
      SCOPED_TRACE("after line " + std::to_string(i));
      EXPECT_EQ(as_runs[i].rows, one_by_one[i].rows);
      EXPECT_EQ(as_runs[i].completed, one_by_one[i].completed);
      EXPECT_EQ(as_runs[i].folder_completed, one_by_one[i].folder_completed);
      EXPECT_EQ(as_runs[i], one_by_one[i]);
      if (as_runs[i] != one_by_one[i]) break;
    }
    // And what they do is what the card needs: every file counted once.
    EXPECT_EQ(one_by_one.back().completed.size(), key == "send:1" ? 79u : 81u);
  }
}

}  // namespace
}  // namespace interpreter_test
