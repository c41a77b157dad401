#include "ui/events/event_queue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/app/event_wake.h"

namespace {

TEST(UiEvent, KindNumbersAreFixed) {
  using E = ui::UiEvent;
  const std::pair<E, size_t> cases[] = {
      {E::ServerProbe{12, -1}, 0},
      {E::Activate{}, 1},
      {E::AddPaths{}, 2},
      {E::ToggleMainWindow{}, 3},
      {E::QuitRequested{}, 4},
      {E::ProcessLine{"send:1", "line"}, 5},
      {E::ProcessOutputClosed{"send:1"}, 6},
      {E::FolderScanned{1, {}}, 7},
      {E::FilterPreviewReady{1, 2, 3}, 8},
      {E::LanPeerSeen{}, 9},
      {E::LanPeerGone{"dev"}, 10},
      {E::PairedDeviceFound{"ABCDE12345", std::optional<std::string>()}, 11},
      {E::UpdateChecked{}, 12},
      {E::UpdateDownload{std::filesystem::path("/u.pkg")}, 13},
      {E::FavoriteStatus{}, 14},
      {E::FavoriteStatusDone{}, 15},
      {E::StagingCapabilitiesChecked{}, 16},
      {E::StagingUploadProgress{}, 17},
      {E::StagingSendResult{}, 18},
      {E::BusyCleared{}, 19},
      {E::DiscoveryFirewallResult{true, false}, 20},
  };
  for (const auto& [event, kind] : cases) EXPECT_EQ(event.kind(), kind);
}

// A child's reader that finds the queue at its bound waits for the UI thread's drain, and a stop
// asked meanwhile ends the wait with the event dropped; other pushes never wait.
TEST(EventQueue, AReaderWaitsForRoomAndAStopEndsTheWait) {
  auto queue = ui::make_event_queue();
  for (size_t i = 0; i < ui::kReaderEventBacklog; ++i)
    ASSERT_TRUE(ui::push_event_when_room(queue, ui::UiEvent::ProcessLine{"send:1", "x"}, {}));
  ui::push_event(queue, ui::UiEvent::ProcessOutputClosed{"send:1"});  // never waits

  std::atomic<bool> pushed{false};
  std::jthread reader([&](std::stop_token) {
    pushed = ui::push_event_when_room(queue, ui::UiEvent::ProcessLine{"send:1", "late"}, {});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(pushed) << "the reader waits while the queue is full";
  EXPECT_EQ(ui::drain_events(*queue).size(), ui::kReaderEventBacklog + 1);
  reader.join();
  EXPECT_TRUE(pushed);
  EXPECT_EQ(ui::drain_events(*queue).size(), 1u);

  for (size_t i = 0; i < ui::kReaderEventBacklog; ++i)
    ui::push_event(queue, ui::UiEvent::ProcessLine{"send:1", "x"});
  std::stop_source stop;
  std::atomic<int> outcome{-1};
  std::jthread stopped([&](std::stop_token) {
    outcome =
        ui::push_event_when_room(queue, ui::UiEvent::ProcessLine{"send:1", "y"}, stop.get_token());
  });
  stop.request_stop();
  stopped.join();
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(ui::drain_events(*queue).size(), ui::kReaderEventBacklog);
}

TEST(EventQueue, EmptyDrainTakesNothing) {
  auto queue = ui::make_event_queue();
  EXPECT_TRUE(ui::drain_events(*queue).empty());
}

TEST(EventQueue, DrainTakesAllInPushOrderAndLeavesItEmpty) {
  auto queue = ui::make_event_queue();
  ui::push_event(queue, ui::UiEvent::ProcessLine{"send:1", "first"});
  ui::push_event(queue, ui::UiEvent::Activate{});
  ui::push_event(queue, ui::UiEvent::ProcessLine{"send:1", "second"});
  auto events = ui::drain_events(*queue);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(std::get<ui::UiEvent::ProcessLine>(events[0].value).line, "first");
  EXPECT_EQ(events[1].kind(), 1u);
  EXPECT_EQ(std::get<ui::UiEvent::ProcessLine>(events[2].value).line, "second");
  EXPECT_TRUE(ui::drain_events(*queue).empty());
}

TEST(EventQueue, EventsPushedWhileHandlingWaitForTheNextDrain) {
  auto queue = ui::make_event_queue();
  ui::push_event(queue, ui::UiEvent::FolderScanned{1, {}});
  auto first = ui::drain_events(*queue);
  ASSERT_EQ(first.size(), 1u);
  // A handler that starts more work: its event is not part of the batch being handled.
  ui::push_event(queue, ui::UiEvent::FolderScanned{2, {}});
  EXPECT_EQ(first.size(), 1u);
  auto second = ui::drain_events(*queue);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(std::get<ui::UiEvent::FolderScanned>(second[0].value).scan_id, 2u);
}

// However many events follow a wake, one is pending until the UI thread drains; a wake set while
// events wait comes at once, and a cleared one is never called.
TEST(EventQueue, OneWakePendingAtATime) {
  auto queue = ui::make_event_queue();
  ui::push_event(queue, ui::UiEvent::Activate{});
  int wakes = 0;
  ui::set_event_wake(*queue, [&wakes] { ++wakes; });
  EXPECT_EQ(wakes, 1);
  for (int i = 0; i < 1000; ++i) ui::push_event(queue, ui::UiEvent::FolderScanned{uint64_t(i), {}});
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(ui::drain_events(*queue).size(), 1001u);
  EXPECT_EQ(wakes, 1);
  ui::push_event(queue, ui::UiEvent::Activate{});
  ui::push_event(queue, ui::UiEvent::Activate{});
  EXPECT_EQ(wakes, 2);
  ui::drain_events(*queue);
  ui::set_event_wake(*queue, {});
  ui::push_event(queue, ui::UiEvent::Activate{});
  EXPECT_EQ(wakes, 2);
}

// Pushes from several threads with a wake that drains, as the UI thread does: every event is
// drained by a wake, none is left waiting for a wake that never comes.
TEST(EventQueue, NoEventIsLeftWithoutAWake) {
  auto queue = ui::make_event_queue();
  std::mutex mutex;
  std::condition_variable woken;
  int pending_wakes = 0;
  ui::set_event_wake(*queue, [&] {
    std::lock_guard lock(mutex);
    ++pending_wakes;
    woken.notify_one();
  });
  constexpr int kProducers = 4;
  constexpr int kPerProducer = 5000;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([queue] {
      for (int i = 0; i < kPerProducer; ++i) ui::push_event(queue, ui::UiEvent::Activate{});
    });
  }
  int drained = 0;
  while (drained < kProducers * kPerProducer) {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(woken.wait_for(lock, std::chrono::seconds(10), [&] { return pending_wakes > 0; }))
        << drained << " events drained, the rest never woke";
    --pending_wakes;
    lock.unlock();
    drained += int(ui::drain_events(*queue).size());
  }
  for (auto& thread : producers) thread.join();
  EXPECT_EQ(drained, kProducers * kPerProducer);
  ui::set_event_wake(*queue, {});
}

// Producers on several threads while the consumer drains: nothing is lost or duplicated, and the
// lines of each producer arrive in the order it pushed them.
TEST(EventQueue, KeepsEachProducersOrderAcrossThreads) {
  auto queue = ui::make_event_queue();
  constexpr int kProducers = 6;
  constexpr int kPerProducer = 5000;
  std::atomic<int> running{kProducers};
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([queue, p, &running] {
      std::string key = "send:" + std::to_string(p);
      for (int i = 0; i < kPerProducer; ++i) {
        ui::push_event(queue, ui::UiEvent::ProcessLine{key, std::to_string(i)});
      }
      running.fetch_sub(1);
    });
  }
  std::map<std::string, int> next;
  int total = 0;
  bool ordered = true;
  auto handle = [&](std::vector<ui::UiEvent> batch) {
    for (auto& event : batch) {
      auto& line = std::get<ui::UiEvent::ProcessLine>(event.value);
      if (std::stoi(line.line) != next[line.process_key]) ordered = false;
      next[line.process_key] = std::stoi(line.line) + 1;
      ++total;
    }
  };
  while (running.load() > 0) handle(ui::drain_events(*queue));
  for (auto& thread : producers) thread.join();
  handle(ui::drain_events(*queue));
  EXPECT_TRUE(ordered);
  EXPECT_EQ(total, kProducers * kPerProducer);
  for (int p = 0; p < kProducers; ++p) EXPECT_EQ(next["send:" + std::to_string(p)], kPerProducer);
}

// Nothing but the wake can call the handler here (no tick runs), so a wake that never reaches the
// event loop shows as a handler never called.
TEST(EventWake, APushOnAnotherThreadWakesTheUiThreadsEventLoop) {
  int argc = 1;
  char name[] = "unit_ui_shell";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  auto queue = ui::make_event_queue();
  QEventLoop loop;
  std::vector<std::thread::id> handled_on;
  size_t handled = 0;
  ui::EventWake wake(queue, std::chrono::milliseconds(120), [&](bool) {
    handled_on.push_back(std::this_thread::get_id());
    handled += ui::drain_events(*queue).size();
    if (handled == 2) loop.quit();
    return true;
  });
  std::thread worker([&] {
    ui::push_event(queue, ui::UiEvent::Activate{});
    ui::push_event(queue, ui::UiEvent::QuitRequested{});
  });
  // Only a bound on a broken wake, never reached when it works.
  QTimer::singleShot(std::chrono::seconds(20), &loop, &QEventLoop::quit);
  loop.exec();
  worker.join();
  EXPECT_EQ(handled, 2u);
  ASSERT_FALSE(handled_on.empty());
  for (auto id : handled_on) EXPECT_EQ(id, std::this_thread::get_id());
}

}  // namespace
