// The positional update of a list model: equal rows untouched, differing rows set in place,
// surplus rows removed from the end one at a time, missing rows appended in order.
#include <QSignalSpy>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "publish_fixture.h"
#include "ui/windows/list_model.h"

namespace publish_test {
namespace {

// The key goes into both the key and the nickname and the other fields keep their defaults, so two
// rows built from the same key hold equal values, while different keys give rows that differ.
ui::DeviceRow device(const char* key) {
  ui::DeviceRow row;
  row.key = key;
  row.nickname = QString("设备 ") + key;
  return row;
}

std::vector<ui::DeviceRow> devices(std::initializer_list<const char*> keys) {
  std::vector<ui::DeviceRow> rows;
  for (const char* key : keys) rows.push_back(device(key));
  return rows;
}

// The model's operations in the order they happened: "set 1", "remove 3", "append 4".
class Operations {
 public:
  // The connections capture this and have no context object to end them, so the model must not
  // change once the recorder is gone. In the test the recorder is declared after the model and is
  // therefore destroyed first.
  explicit Operations(QAbstractItemModel& model) {
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [this](const QModelIndex& a, const QModelIndex& b) {
                       // Both ends of the range are inclusive: one signal for rows 0 to 2 is noted
                       // as "set 0", "set 1", "set 2", just as three single signals would be.
                       for (int k = a.row(); k <= b.row(); ++k)
                         seen.push_back("set " + std::to_string(k));
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [this](const QModelIndex&, int first, int last) {
                       // Counts down, so a removal reported as a range is written in the same
                       // last-to-first order as rows removed singly from the end.
                       for (int k = last; k >= first; --k)
                         seen.push_back("remove " + std::to_string(k));
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [this](const QModelIndex&, int first, int last) {
                       for (int k = first; k <= last; ++k)
                         seen.push_back("append " + std::to_string(k));
                     });
    // No case lists "reset", so a model that replaced its contents wholesale would fail here even
    // if the final rows were right.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { seen.push_back("reset"); });
  }
  std::vector<std::string> take() { return std::exchange(seen, {}); }

 private:
  std::vector<std::string> seen;
};

// Rows are matched by position, not by key. Going from a, b, c to c, a, b therefore differs at all
// three places and gives three sets, with no move. Going from a, b, c to a, x leaves row 0 alone,
// sets row 1 and removes row 2.
TEST(ModelUpdate, TheSmallestSetOfOperationsOfTheFixedScheme) {
  struct Case {
    const char* name;
    std::vector<ui::DeviceRow> before, after;
    std::vector<std::string> operations;
  } cases[] = {
      {"same rows again", devices({"a", "b", "c"}), devices({"a", "b", "c"}), {}},
      {"empty list on four rows",
       devices({"a", "b", "c", "d"}),
       {},
       {"remove 3", "remove 2", "remove 1", "remove 0"}},
      {"five rows on three equal ones",
       devices({"a", "b", "c"}),
       devices({"a", "b", "c", "d", "e"}),
       {"append 3", "append 4"}},
      {"the last row moved to the front",
       devices({"a", "b", "c"}),
       devices({"c", "a", "b"}),
       {"set 0", "set 1", "set 2"}},
      {"one row changed, one removed",
       devices({"a", "b", "c"}),
       devices({"a", "x"}),
       {"set 1", "remove 2"}},
      {"from nothing", {}, devices({"a"}), {"append 0"}},
  };
  for (const auto& c : cases) {
    ui::DeviceModel model;
    ui::update_model(model, c.before);
    // Attached only after the first fill, so the appends that build the starting rows are not
    // recorded.
    Operations operations(model);
    ui::update_model(model, c.after);
    EXPECT_EQ(operations.take(), c.operations) << c.name;
    // Stops the test on a wrong count, because the loop below runs to the model's count and would
    // otherwise index past the end of the expected rows.
    ASSERT_EQ(model.count(), int(c.after.size())) << c.name;
    for (int k = 0; k < model.count(); ++k) EXPECT_EQ(model.row(k), c.after[size_t(k)]) << c.name;
  }
}

TEST(ModelUpdate, AChangedRowNotifiesOnlyItsChangedFields) {
  ui::DeviceModel model;
  ui::update_model(model, devices({"a", "b"}));
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  auto rows = devices({"a", "b"});
  rows[1].online = true;
  ui::update_model(model, rows);
  // Row 0 is passed again with equal values and must stay silent, so the single signal belongs to
  // row 1.
  ASSERT_EQ(changed.count(), 1);
  // The third argument of dataChanged is the list of changed roles. Qt reads an empty list as "all
  // roles", so requiring exactly one entry also rules out that broad form.
  auto roles = changed.at(0).at(2).value<QList<int>>();
  ASSERT_EQ(roles.size(), 1);
  EXPECT_EQ(model.roleNames().value(roles[0]), "online");
}

TEST(ModelUpdate, APlaceInTheWholeSendListIsPublishedAsListIndex) {
  ui::AttachmentModel attachments;
  ui::ClipboardPreviewModel previews;
  ui::AttachmentRow row;
  // The stored index is 3 while the row sits at position 0, so reading back 3 shows that the role
  // carries the field and not the row's position.
  row.index = 3;
  attachments.append(row);
  previews.append({1, QImage()});
  for (const QAbstractListModel* model :
       std::initializer_list<const QAbstractListModel*>{&attachments, &previews}) {
    auto names = model->roleNames();
    int role = names.key("list_index", -1);
    ASSERT_NE(role, -1);
    // Qt Quick delegates already get the row's position under the name "index", so a role of that
    // name would collide with it.
    EXPECT_FALSE(names.values().contains("index"));
    EXPECT_EQ(model->data(model->index(0), role).toInt(), model == &attachments ? 3 : 1);
  }
}

TEST(ModelUpdate, ImagesCompareAsTheToolkitComparesThem) {
  QImage red(4, 4, QImage::Format_ARGB32);
  red.fill(Qt::red);
  // A separately filled image with its own buffer, so equality has to come from the pixels and not
  // from shared data.
  QImage same_pixels(4, 4, QImage::Format_ARGB32);
  same_pixels.fill(QColor(255, 0, 0));
  QImage other_format = red.convertToFormat(QImage::Format_RGB32);
  QImage blue(4, 4, QImage::Format_ARGB32);
  blue.fill(Qt::blue);
  struct Case {
    const char* name;
    QImage next;
  } cases[] = {{"same pixels from another source", same_pixels},
               {"same colours in another format", other_format},
               {"other pixels", blue}};
  for (const auto& c : cases) {
    ui::ClipboardPreviewModel model;
    ui::ClipboardPreviewRow row;
    row.thumbnail = red;
    ui::update_model(model, std::vector<ui::ClipboardPreviewRow>{row});
    // Only the thumbnail changes between the two updates, so any signal counted here comes from
    // the image comparison.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    row.thumbnail = c.next;
    ui::update_model(model, std::vector<ui::ClipboardPreviewRow>{row});
    // The expected count is taken from QImage's own operator== and not written per case: 0 signals
    // if it calls the images equal, otherwise 1. The model must agree with it for the converted
    // format too.
    EXPECT_EQ(changed.count(), red == c.next ? 0 : 1) << c.name;
  }
}

}  // namespace
}  // namespace publish_test
