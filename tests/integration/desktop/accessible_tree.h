// What a screen reader sees of the running desktop: a bus of the test's own that the application
// publishes its accessible objects on, and a reader that walks them. Tests find a control by the
// text it shows, read a status line or a field's value and learn where on the screen a control is,
// then press it with the real pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop_lab.h"
#include "support/process.h"

namespace desktop_lab {

struct AccessibleNode {
  std::string name;
  std::string text;  // what a text control holds (a field's value), or empty
  uint32_t role = 0;
  int x = 0, y = 0, width = 0, height = 0;  // on the screen
  bool showing = false, enabled = false, focused = false, checked = false;
  bool selected = false, editable = false;
  bool is_default = false;    // the button Return presses
  std::string service, path;  // where the object lives on the bus
  int centre_x() const { return x + width / 2; }
  int centre_y() const { return y + height / 2; }
};

// Roles of the accessibility protocol the tests look for.
inline constexpr uint32_t kRolePushButton = 43, kRoleText = 61, kRoleLabel = 29;
inline constexpr uint32_t kRoleCheckBox = 7, kRoleRadioButton = 44, kRolePageTab = 37,
                          kRoleComboBox = 11, kRoleDialog = 16, kRoleImage = 27,
                          kRoleProgressBar = 42;

class AccessibilityBus {
 public:
  explicit AccessibilityBus(const Lab& lab);
  ~AccessibilityBus();
  AccessibilityBus(const AccessibilityBus&) = delete;
  AccessibilityBus& operator=(const AccessibilityBus&) = delete;

  // What a desktop needs in its environment to publish its objects on this bus.
  std::vector<std::string> env() const;

  // Every object on screen of every application on the bus, in tree order.
  std::vector<AccessibleNode> showing();
  // The first object on screen with exactly this name (and this role, unless 0).
  std::optional<AccessibleNode> find(const std::string& name, uint32_t role = 0);
  // Waits until an object with this name is on screen, or until none is.
  std::optional<AccessibleNode> wait_for(const std::string& name, uint32_t role = 0,
                                         std::chrono::milliseconds limit = 10s);
  bool wait_gone(const std::string& name, std::chrono::milliseconds limit = 10s);
  // Whether this object still exists and is on screen: one call, for polling a single object.
  bool still_showing(const AccessibleNode& node);
  // The name this object shows now, or none when it is gone: one call, for following a text.
  std::optional<std::string> name_now(const AccessibleNode& node);
  // What a screen reader does to a control: replaces a field's text (true when the application
  // took it), or runs the first of its actions.
  bool set_text(const AccessibleNode& node, const std::string& text);
  bool do_action(const AccessibleNode& node);
  // The objects on screen as lines, for a failure message.
  std::string dump();

 private:
  struct Reader;
  std::string address_;
  std::unique_ptr<test_support::Child> daemon_, launcher_;
  std::unique_ptr<Reader> reader_;
};

}  // namespace desktop_lab
