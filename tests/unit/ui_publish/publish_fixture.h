// A real state and the four real windows offscreen, a clock of the test's own, and counters of
// every property change and model signal the windows and the state's models give.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QMetaProperty>
#include <QSignalSpy>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/desktop_fixture.h"
#include "support/task_statuses.h"
#include "ui/publishing/sync_ui.h"
#include "unit/ui_dispatch/dispatch_fixture.h"

namespace publish_test {

using namespace std::chrono_literals;

// Counts the notify signals of every property of a window's interface, by property.
class PropertyChanges {
 public:
  // Works for any window wrapper that has window() for the root object and a static
  // property_names(). The spies are attached here, so changes made earlier are not counted.
  template <class Window>
  explicit PropertyChanges(Window& window) {
    QObject* root = window.window();
    const QMetaObject* meta = root->metaObject();
    for (const char* name : Window::property_names()) {
      int index = meta->indexOfProperty(name);
      // A name unknown to the root object, or one without a notify signal, is passed over silently
      // and can never appear in take().
      if (index < 0 || !meta->property(index).hasNotifySignal()) continue;
      // QSignalSpy cannot be copied or moved, so the map holds it by pointer and owns it.
      spies_.emplace(name,
                     std::make_unique<QSignalSpy>(root, meta->property(index).notifySignal()));
    }
  }
  // The properties that changed since the last call, with how often.
  std::map<std::string, int> take() {
    std::map<std::string, int> changed;
    for (auto& [name, spy] : spies_) {
      // Only changed properties get an entry, so an idle window compares equal to an empty map.
      if (!spy->isEmpty()) changed[name] = int(spy->count());
      // Clearing here makes each call report just the time since the previous one.
      spy->clear();
    }
    return changed;
  }

 private:
  std::map<std::string, std::unique_ptr<QSignalSpy>> spies_;
};

// Counts every signal by which a model tells its views that rows changed.
class ModelSignals {
 public:
  // Adds five spies under the name. Watching the same name again adds more to the same list, and
  // their counts are summed.
  void watch(const std::string& name, QAbstractItemModel& model) {
    auto& spies = spies_[name];
    spies.push_back(std::make_unique<QSignalSpy>(&model, &QAbstractItemModel::dataChanged));
    spies.push_back(std::make_unique<QSignalSpy>(&model, &QAbstractItemModel::rowsInserted));
    spies.push_back(std::make_unique<QSignalSpy>(&model, &QAbstractItemModel::rowsRemoved));
    spies.push_back(std::make_unique<QSignalSpy>(&model, &QAbstractItemModel::modelReset));
    spies.push_back(std::make_unique<QSignalSpy>(&model, &QAbstractItemModel::layoutChanged));
  }
  std::map<std::string, int> take() {
    std::map<std::string, int> changed;
    for (auto& [name, spies] : spies_)
      for (auto& spy : spies) {
        // The counts of all five signals go into one number: a model that removes one run of rows
        // and inserts another reports 2. The entry starts at zero when it is first touched.
        if (!spy->isEmpty()) changed[name] += int(spy->count());
        spy->clear();
      }
    return changed;
  }

 private:
  std::map<std::string, std::vector<std::unique_ptr<QSignalSpy>>> spies_;
};

// A task of the group as the tracking makes them.
inline ui::TransferTask task(const std::string& group, const std::string& status,
                             uint64_t started_at_ms, const std::string& title = "a.bin") {
  ui::TransferTask t;
  t.group = group;
  t.title = title;
  t.path = title;
  t.location = "/nowhere/" + title;
  // Tests write the status as its Chinese text; the helper turns it into the value the state
  // holds.
  t.status = test_support::task_status(status);
  t.started_at_ms = started_at_ms;
  t.kind = ui::ContentKind::File;
  return t;
}

// A request for one file of 10 bytes, undecided unless told otherwise. The key is what ties it to
// a session and what the request window shows as its id.
inline ui::PendingRequest request(const std::string& key, const std::string& peer,
                                  uint8_t decision = ui::PendingRequest::kUndecided) {
  ui::PendingRequest r;
  r.session_key = key;
  r.peer = peer;
  r.total_files = 1;
  r.total_bytes = 10;
  r.decision = decision;
  return r;
}

// Joins the dispatch fixture, which brings the state and the clock, with the real windows. Tests
// change the state or the clock and then call pass(), so nothing is published at a moment they did
// not choose.
class Publish : public dispatch_test::Dispatch, public test_support::DesktopWindows {
 protected:
  void SetUp() override {
    // Must come first, since the windows are made over the state it prepares.
    Dispatch::SetUp();
    // A fatal failure while making the windows ends SetUp here instead of letting it go on without
    // them.
    ASSERT_NO_FATAL_FAILURE(make_windows(
        test_support::kTasksWindow | test_support::kRequestWindow | test_support::kQuitWindow,
        state));
    // The source texts are Chinese, so tests can compare with them literally.
    state.settings["language"] = "zh-CN";
  }

  void pass() { ui::sync_ui(*window, state); }

  // Call this once per test, after the passes that should not count. A second call would attach a
  // second set of spies and double each count.
  void watch_models() {
    auto& m = state.models;
    models.watch("devices_via_code", *m.devices_via_code);
    models.watch("other_devices", *m.other_devices);
    models.watch("favorite_devices", *m.favorite_devices);
    models.watch("favorite_devices_online", *m.favorite_devices_online);
    models.watch("favorite_devices_offline", *m.favorite_devices_offline);
    models.watch("custom_relays", *m.custom_relays);
    models.watch("clipboard_previews", *m.clipboard_previews);
    models.watch("attachments", *m.attachments);
    models.watch("transfers", *m.transfers);
    models.watch("send_task_items", *m.send_task_items);
    models.watch("receive_task_items", *m.receive_task_items);
    models.watch("incoming_requests", *m.incoming_requests);
    models.watch("history_items", *m.history_items);
    models.watch("history_details", *m.history_details);
    models.watch("history_image_previews", *m.history_image_previews);
  }

  ModelSignals models;
};

}  // namespace publish_test
