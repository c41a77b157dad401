// The window objects' common part: one top-level window of the markup (its root), typed access to
// the root's properties, queued delivery of the root's callbacks and weak handles.
#pragma once

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QMetaProperty>
#include <QObject>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/windows/handler_guard.h"
#include "ui/windows/image_store.h"
#include "util/error.h"

namespace ui {

// A handle that yields its window only while the window lives and only on the thread that made it.
template <class W>
class WeakWindow {
 public:
  WeakWindow() = default;
  explicit WeakWindow(const std::shared_ptr<W>& window)
      : window_(window), thread_(std::this_thread::get_id()) {}

  std::shared_ptr<W> upgrade() const {
    if (std::this_thread::get_id() != thread_) return {};
    return window_.lock();
  }

 private:
  std::weak_ptr<W> window_;
  std::thread::id thread_;
};

template <class T>
struct IsModelHandle : std::false_type {};
template <class M>
struct IsModelHandle<std::shared_ptr<M>> : std::true_type {};

class WindowObject : public QObject, public std::enable_shared_from_this<WindowObject> {
  Q_OBJECT

 public:
  ~WindowObject() override;
  WindowObject(const WindowObject&) = delete;
  WindowObject& operator=(const WindowObject&) = delete;

  // The native window; the same object for the whole life of the window object.
  QQuickWindow* window() const { return root_.get(); }
  util::Result<void> show();

  // What the window does when the user asks to close it.
  enum class CloseResponse { KeepShown, Hide };
  // The handler runs as soon as the window system asks; without one the window closes as usual.
  void on_close_request(std::function<CloseResponse()> handler);

  bool eventFilter(QObject* watched, QEvent* event) override;

 protected:
  WindowObject() = default;

  struct Interface {
    const char* file;
    std::vector<const char*> properties;
    std::vector<const char*> queries;
  };
  // Creates the root from the module's markup file, checks that it declares the whole interface
  // and connects every "relay_<callback>" slot of this object to the root's signal <callback>.
  util::Result<void> load(const Interface& interface);

  template <class W>
  static util::Result<std::shared_ptr<W>> create_window(const Interface& interface) {
    std::shared_ptr<W> window(new W());
    KZ_TRY_VOID(window->load(interface));
    window->install_empty_models();
    window->created();
    return window;
  }

  template <class T>
  T read(const char* name) const {
    if constexpr (IsModelHandle<T>::value) {
      auto it = models_.find(name);
      if (it == models_.end()) return {};
      return std::static_pointer_cast<typename T::element_type>(it->second);
    } else if constexpr (std::is_same_v<T, QImage>) {
      auto it = images_.find(name);
      return it == images_.end() ? QImage() : it->second;
    } else if constexpr (std::is_same_v<T, QStringList>) {
      return string_list(property_value(name));
    } else {
      return property_value(name).template value<T>();
    }
  }

  // Writes only when the value differs, so republishing an unchanged state signals nothing.
  template <class T>
  void write(const char* name, const T& value) {
    if constexpr (IsModelHandle<T>::value) {
      auto& slot = models_[name];
      if (slot == value) return;
      slot = value;
      write_variant(name, QVariant::fromValue<QObject*>(value.get()));
    } else if constexpr (std::is_same_v<T, QImage>) {
      QImage& slot = images_[name];
      if (slot == value) return;
      ImageStore::instance().retain(value);
      ImageStore::instance().release(slot);
      slot = value;
      write_variant(name, ImageStore::address(value));
    } else if constexpr (std::is_same_v<T, QColor>) {
      if (read<QColor>(name).rgba() == value.rgba()) return;
      write_variant(name, QVariant::fromValue(value));
    } else {
      if (read<T>(name) == value) return;
      write_variant(name, QVariant::fromValue(value));
    }
  }

  template <class T>
  void install_empty_model(const char* name) {
    if constexpr (IsModelHandle<T>::value)
      write<T>(name, std::make_shared<typename T::element_type>());
  }

  virtual void install_empty_models() = 0;
  // Runs once the root exists and its models are installed.
  virtual void created() {}

 private:
  static QStringList string_list(const QVariant& value);
  // The root's property by name. A pass compares a few hundred of them with the state; finding
  // one by name walks the markup's whole property table, so each name is found once.
  QVariant property_value(const char* name) const;
  void write_variant(const char* name, const QVariant& value);

  mutable std::unordered_map<const char*, QMetaProperty> properties_by_name_;

  std::function<CloseResponse()> close_handler_;
  std::map<std::string, std::shared_ptr<QObject>> models_;
  std::map<std::string, QImage> images_;
  std::unique_ptr<QQuickWindow> root_;
};

}  // namespace ui

#define KZ_WINDOW_PROPERTY(type, name) \
  type get_##name() const {            \
    return read<type>(#name);          \
  }                                    \
  void set_##name(const type& value) { \
    write<type>(#name, value);         \
  }

#define KZ_WINDOW_COMPUTED(type, name) \
  type get_##name() const {            \
    return read<type>(#name);          \
  }

// Handlers are copied before they run so that a handler may drop its own window.
#define KZ_WINDOW_CALLBACK(name, params, args)           \
  void on_##name(std::function<void params> handler) {   \
    name##_handler_ = std::move(handler);                \
  }                                                      \
  void invoke_##name params {                            \
    auto handler = name##_handler_;                      \
    if (handler) handler args;                           \
  }                                                      \
  Q_SLOT void relay_##name params {                      \
    ui::run_handler(#name, [&] { invoke_##name args; }); \
  }                                                      \
                                                         \
 private:                                                \
  std::function<void params> name##_handler_;            \
                                                         \
 public:

#define KZ_WINDOW_QUERY(name, type, params, args)                         \
  void on_##name(std::function<type params> handler) {                    \
    name##_handler_ = std::move(handler);                                 \
  }                                                                       \
  Q_INVOKABLE type name params {                                          \
    auto handler = name##_handler_;                                       \
    if (!handler) return type{};                                          \
    return ui::call_handler(#name, type{}, [&] { return handler args; }); \
  }                                                                       \
                                                                          \
 private:                                                                 \
  std::function<type params> name##_handler_;                             \
                                                                          \
 public:

#define KZ_WINDOW_NAME_2(type, name) #name,
#define KZ_WINDOW_NAME_3(name, params, args) #name,
#define KZ_WINDOW_NAME_4(name, type, params, args) #name,
#define KZ_WINDOW_SKIP_2(type, name)
#define KZ_WINDOW_SKIP_3(name, params, args)
#define KZ_WINDOW_SKIP_4(name, type, params, args)
#define KZ_WINDOW_INSTALL_MODEL(type, name) install_empty_model<type>(#name);

// The body of one window class from its two tables.
#define KZ_WINDOW_CLASS_BODY(Class, file, PROPERTIES, CALLBACKS)                      \
 public:                                                                              \
  static util::Result<std::shared_ptr<Class>> create() {                              \
    return create_window<Class>(interface());                                         \
  }                                                                                   \
  WeakWindow<Class> as_weak() {                                                       \
    return WeakWindow<Class>(std::static_pointer_cast<Class>(shared_from_this()));    \
  }                                                                                   \
  static std::vector<const char*> property_names() {                                  \
    return {PROPERTIES(KZ_WINDOW_NAME_2, KZ_WINDOW_NAME_2)};                          \
  }                                                                                   \
  static std::vector<const char*> callback_names() {                                  \
    return {CALLBACKS(KZ_WINDOW_NAME_3, KZ_WINDOW_NAME_4)};                           \
  }                                                                                   \
  PROPERTIES(KZ_WINDOW_PROPERTY, KZ_WINDOW_COMPUTED)                                  \
  CALLBACKS(KZ_WINDOW_CALLBACK, KZ_WINDOW_QUERY)                                      \
                                                                                      \
 private:                                                                             \
  friend class WindowObject;                                                          \
  Class() = default;                                                                  \
  static Interface interface() {                                                      \
    return {file, property_names(), {CALLBACKS(KZ_WINDOW_SKIP_3, KZ_WINDOW_NAME_4)}}; \
  }                                                                                   \
  void install_empty_models() override {                                              \
    PROPERTIES(KZ_WINDOW_INSTALL_MODEL, KZ_WINDOW_SKIP_2)                             \
  }                                                                                   \
                                                                                      \
 public:
