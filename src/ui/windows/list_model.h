// The list models behind the windows' list properties: one row record per row, the record's
// field names as roles, and an in-place update that signals only what changed.
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariant>

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui/values/row_records.h"
#include "ui/windows/image_store.h"

namespace ui {

template <class Row>
class ListModel : public QAbstractListModel {
 public:
  ListModel() = default;
  ~ListModel() override {
    for (const Row& r : rows_) retain_images(r, false);
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(rows_.size());
  }

  // A field called "index" is published as "list_index": a delegate's own `index` (its place in
  // the model) would hide a role of that name.
  QHash<int, QByteArray> roleNames() const override {
    QHash<int, QByteArray> names;
    int role = Qt::UserRole + 1;
    Row::for_each_field(rows_.empty() ? Row{} : rows_.front(), [&](const char* name, const auto&) {
      QByteArray role_name(name);
      names.insert(role++, role_name == "index" ? QByteArrayLiteral("list_index") : role_name);
    });
    return names;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= rows_.size()) return {};
    QVariant result;
    int field_role = Qt::UserRole + 1;
    Row::for_each_field(rows_[size_t(index.row())], [&](const char*, const auto& value) {
      if (field_role++ != role) return;
      using T = std::decay_t<decltype(value)>;
      if constexpr (std::is_same_v<T, QImage>)
        result = ImageStore::address(value);
      else if constexpr (std::is_same_v<T, float>)
        result = double(value);
      else
        result = QVariant::fromValue(value);
    });
    return result;
  }

  int count() const { return int(rows_.size()); }
  const Row& row(int k) const { return rows_.at(size_t(k)); }

  // Replaces row k, notifying only the roles whose fields differ; an equal row changes nothing.
  void set_row(int k, Row value) {
    Row& current = rows_.at(size_t(k));
    QList<int> roles;
    int role = Qt::UserRole + 1;
    Row::for_each_field_pair(current, value, [&](const char*, const auto& a, const auto& b) {
      if (!(a == b)) roles.append(role);
      ++role;
    });
    if (roles.isEmpty()) return;
    retain_images(value, true);
    retain_images(current, false);
    current = std::move(value);
    QModelIndex at = this->index(k);
    emit dataChanged(at, at, roles);
  }

  void append(Row value) {
    int k = count();
    beginInsertRows({}, k, k);
    retain_images(value, true);
    rows_.push_back(std::move(value));
    endInsertRows();
  }

  void remove(int k) {
    beginRemoveRows({}, k, k);
    retain_images(rows_.at(size_t(k)), false);
    rows_.erase(rows_.begin() + k);
    endRemoveRows();
  }

 private:
  static void retain_images(const Row& row, bool retain) {
    Row::for_each_field(row, [&](const char*, const auto& value) {
      if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QImage>) {
        if (retain)
          ImageStore::instance().retain(value);
        else
          ImageStore::instance().release(value);
      }
    });
  }

  std::vector<Row> rows_;
};

// Brings the model to the given rows by position: equal rows stay untouched, differing rows are
// replaced, surplus rows are removed from the end and missing rows appended at the end.
template <class Row>
void update_model(ListModel<Row>& model, const std::vector<Row>& rows) {
  int n = model.count();
  int m = int(rows.size());
  for (int k = 0; k < std::min(n, m); ++k) {
    if (!(model.row(k) == rows[size_t(k)])) model.set_row(k, rows[size_t(k)]);
  }
  while (model.count() > m) model.remove(model.count() - 1);
  for (int k = n; k < m; ++k) model.append(rows[size_t(k)]);
}

using TransferModel = ListModel<TransferRow>;
using TransferItemModel = ListModel<TransferItemRow>;
using HistoryModel = ListModel<HistoryRow>;
using HistoryDetailModel = ListModel<HistoryDetailRow>;
using HistoryImagePreviewModel = ListModel<HistoryImagePreviewRow>;
using DeviceModel = ListModel<DeviceRow>;
using IncomingRequestModel = ListModel<IncomingRequestRow>;
using AttachmentModel = ListModel<AttachmentRow>;
using ClipboardPreviewModel = ListModel<ClipboardPreviewRow>;
using RelayModel = ListModel<RelayRow>;
using AnnouncementLinkModel = ListModel<AnnouncementLinkRow>;

}  // namespace ui
