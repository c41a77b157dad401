/*
 * Starts a private D-Bus daemon, walks the accessible objects that applications publish on it, and
 * turns them into plain nodes a test can search and act on. The constructor brings up the daemon,
 * then the launcher that announces its address, then the reader's connection; each step needs the
 * one before. Searches go through showing(), which walks the tree afresh, so no result is cached.
 * A node is a snapshot, but its service and path still address the live object, and the
 * single-object methods call through them. Once construction has succeeded, a failed call shows up
 * as false, an empty optional or a missing node.
 */
#include "accessible_tree.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace desktop_lab {
namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
// State bits of the protocol's state set.
constexpr int kStateChecked = 4, kStateEditable = 7, kStateEnabled = 8, kStateFocused = 12,
              kStateSelected = 23, kStateShowing = 25, kStateVisible = 30, kStateIsDefault = 39;

}  // namespace

struct AccessibilityBus::Reader {
  explicit Reader(const std::string& address)
      : connection(QDBusConnection::connectToBus(QString::fromStdString(address),
                                                 "kavri-accessibility-reader")) {}
  // Qt keeps connections in a process-wide table by name, so this name must match the one used to
  // connect. The link itself closes only when the last QDBusConnection copy, here the member, is
  // destroyed.
  ~Reader() { QDBusConnection::disconnectFromBus("kavri-accessibility-reader"); }

  // Blocks for up to two seconds. A timeout or a refusal comes back as an error message, not an
  // exception, so callers check for ReplyMessage before trusting the arguments.
  QDBusMessage call(const QString& service, const QString& path, const char* interface,
                    const char* method, const QList<QVariant>& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return connection.call(message, QDBus::Block, 2000);
  }

  // Depth-first, with a parent recorded before its children, which gives the tree order that
  // find() relies on. Depth 0 is a service's root object. The depth limit also ends the walk if
  // objects name each other as children in a circle.
  void walk(const QString& service, const QString& path, int depth,
            std::vector<AccessibleNode>& out) {
    if (depth > 60) return;
    AccessibleNode node;
    node.service = service.toStdString();
    node.path = path.toStdString();
    QDBusMessage state = call(service, path, kAccessible, "GetState");
    // A connection that publishes no accessible objects answers with an error and drops out here,
    // as does an object that vanished during the walk.
    if (state.type() != QDBusMessage::ReplyMessage) return;
    const uint64_t bits = state_bits(state);
    // Shifts bind tighter than &, so each test reads (bits >> n) & 1. Both bits must be set for an
    // object to count as on screen.
    node.showing = (bits >> kStateShowing & 1) && (bits >> kStateVisible & 1);
    node.enabled = bits >> kStateEnabled & 1;
    node.focused = bits >> kStateFocused & 1;
    node.checked = bits >> kStateChecked & 1;
    node.selected = bits >> kStateSelected & 1;
    node.editable = bits >> kStateEditable & 1;
    node.is_default = bits >> kStateIsDefault & 1;
    // Hidden parts of the window (closed pages, unloaded dialogs) hold nothing on screen.
    if (!node.showing && depth > 1) return;
    QDBusMessage name = call(service, path, "org.freedesktop.DBus.Properties", "Get",
                             {QString(kAccessible), QString("Name")});
    // The property arrives inside a D-Bus variant, so it is unwrapped twice. A failed call leaves
    // the name empty and the node is still kept.
    node.name = name.arguments().value(0).value<QDBusVariant>().variant().toString().toStdString();
    QDBusMessage role = call(service, path, kAccessible, "GetRole");
    node.role = role.arguments().value(0).toUInt();
    // The argument must be unsigned, because D-Bus matches calls by signature and a plain 0 would
    // go out as a signed integer. Objects without extents keep zero position and size.
    QDBusMessage extents =
        call(service, path, "org.a11y.atspi.Component", "GetExtents", {QVariant::fromValue(0u)});
    if (extents.type() == QDBusMessage::ReplyMessage) {
      const QDBusArgument argument = extents.arguments().value(0).value<QDBusArgument>();
      argument.beginStructure();
      argument >> node.x >> node.y >> node.width >> node.height;
      argument.endStructure();
    }
    if (node.role == kRoleText) {
      QDBusMessage text = call(service, path, "org.a11y.atspi.Text", "GetText",
                               {QVariant::fromValue(0), QVariant::fromValue(-1)});
      if (text.type() == QDBusMessage::ReplyMessage)
        node.text = text.arguments().value(0).toString().toStdString();
    }
    // The top two levels are walked through but not recorded, and being hidden does not stop the
    // descent there.
    if (depth > 1) out.push_back(node);
    QDBusMessage children = call(service, path, kAccessible, "GetChildren");
    if (children.type() != QDBusMessage::ReplyMessage) return;
    std::vector<std::pair<QString, QString>> found;
    const QDBusArgument argument = children.arguments().value(0).value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
      QString child_service;
      QDBusObjectPath child_path;
      argument.beginStructure();
      argument >> child_service >> child_path;
      argument.endStructure();
      found.emplace_back(child_service, child_path.path());
    }
    argument.endArray();
    // An empty service name means the child lives on the same connection as its parent.
    for (const auto& [child_service, child_path] : found)
      walk(child_service.isEmpty() ? service : child_service, child_path, depth + 1, out);
  }

  // The state set comes as an array of 32-bit words, lowest first. State 39, for instance, is bit
  // 7 of the second word: 32 * 1 + 7.
  static uint64_t state_bits(const QDBusMessage& state) {
    uint64_t bits = 0;
    const QDBusArgument argument = state.arguments().value(0).value<QDBusArgument>();
    argument.beginArray();
    for (int word = 0; !argument.atEnd(); ++word) {
      uint32_t value = 0;
      argument >> value;
      // Further words are read to reach the end of the array but dropped, since shifting a 64-bit
      // value by 64 is undefined.
      if (word < 2) bits |= uint64_t(value) << (32 * word);
    }
    argument.endArray();
    return bits;
  }

  std::vector<AccessibleNode> all() {
    std::vector<AccessibleNode> out;
    if (!connection.isConnected()) return out;
    const QStringList names = connection.interface()->registeredServiceNames().value();
    for (const QString& service : names) {
      // Each connection has one unique name starting with a colon and may own well-known names
      // too. Taking only unique names avoids walking an application twice; the reader's own
      // connection is skipped.
      if (!service.startsWith(':') || service == connection.baseService()) continue;
      walk(service, "/org/a11y/atspi/accessible/root", 0, out);
    }
    return out;
  }

  QDBusConnection connection;
};

AccessibilityBus::AccessibilityBus(const Lab& lab) {
  ensure_test_application();
  const std::string socket = lab.path("accessibility-bus");
  address_ = "unix:path=" + socket;
  test_support::ProcessSpec spec;
  spec.program = "/usr/bin/dbus-daemon";
  // Without --nofork the daemon could detach, and daemon_ would no longer hold the process that
  // serves the bus.
  spec.args = {"--session", "--nofork", "--nopidfile", "--address=" + address_};
  spec.timeout = std::chrono::minutes(10);
  daemon_ = std::make_unique<test_support::Child>(spec);
  // The socket file appears when the daemon sets up its address, and both the launcher and the
  // reader need that address.
  if (!wait_until([&] { return std::filesystem::exists(socket); }, 20s))
    throw std::runtime_error("the accessibility bus did not start");
  // Toolkits learn the bus from the launcher's name on the session bus.
  test_support::ProcessSpec launcher;
  launcher.program = KAVRI_DBUS_STUB;
  launcher.args = {lab.path("accessibility-launcher.log"), "--accessibility-bus", address_};
  // Two buses are in play: the launcher sits on the lab's session bus and hands out the address of
  // the accessibility bus.
  launcher.env["DBUS_SESSION_BUS_ADDRESS"] = lab.bus();
  launcher.env["QT_QPA_PLATFORM"] = "offscreen";
  launcher.timeout = std::chrono::minutes(10);
  launcher_ = std::make_unique<test_support::Child>(launcher);
  if (!launcher_->wait_for_output("ready\n", 20s))
    throw std::runtime_error("the accessibility launcher stand-in did not start: " +
                             launcher_->err());
  reader_ = std::make_unique<Reader>(address_);
  // Connecting does not throw on failure, so the state has to be asked for.
  if (!reader_->connection.isConnected())
    throw std::runtime_error("cannot reach the accessibility bus");
}

// Users of the bus go before the daemon that serves it. The destructor is defined here because
// deleting reader_ needs the complete Reader type.
AccessibilityBus::~AccessibilityBus() {
  reader_.reset();
  launcher_.reset();
  daemon_.reset();
}

// Makes Qt publish its objects even when the desktop does not report a screen reader. The bus
// address is not passed here, since applications get it from the launcher.
std::vector<std::string> AccessibilityBus::env() const {
  return {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"};
}

// Costs several blocking calls per object; to poll one known object, still_showing() or name_now()
// is far cheaper.
std::vector<AccessibleNode> AccessibilityBus::showing() {
  std::vector<AccessibleNode> nodes = reader_->all();
  std::erase_if(nodes, [](const AccessibleNode& node) { return !node.showing; });
  return nodes;
}

std::optional<AccessibleNode> AccessibilityBus::find(const std::string& name, uint32_t role) {
  for (auto& node : showing())
    if (node.name == name && (role == 0 || node.role == role)) return node;
  return std::nullopt;
}

std::optional<AccessibleNode> AccessibilityBus::wait_for(const std::string& name, uint32_t role,
                                                         std::chrono::milliseconds limit) {
  std::optional<AccessibleNode> found;
  // The lambda keeps the node from the successful attempt, so no second walk is needed that might
  // miss it. After a timeout, found holds the last empty result.
  wait_until([&] { return (found = find(name, role)).has_value(); }, limit);
  return found;
}

// Objects of any role count. It also holds for a name that was never shown, so a test should see
// the object first.
bool AccessibilityBus::wait_gone(const std::string& name, std::chrono::milliseconds limit) {
  return wait_until([&] { return !find(name); }, limit);
}

bool AccessibilityBus::still_showing(const AccessibleNode& node) {
  QDBusMessage state = reader_->call(QString::fromStdString(node.service),
                                     QString::fromStdString(node.path), kAccessible, "GetState");
  if (state.type() != QDBusMessage::ReplyMessage) return false;
  const uint64_t bits = Reader::state_bits(state);
  return (bits >> kStateShowing & 1) && (bits >> kStateVisible & 1);
}

std::optional<std::string> AccessibilityBus::name_now(const AccessibleNode& node) {
  QDBusMessage name = reader_->call(
      QString::fromStdString(node.service), QString::fromStdString(node.path),
      "org.freedesktop.DBus.Properties", "Get", {QString(kAccessible), QString("Name")});
  // An object that exists with no name gives an empty string, not nullopt. Whether it is on screen
  // is not checked.
  if (name.type() != QDBusMessage::ReplyMessage) return std::nullopt;
  return name.arguments().value(0).value<QDBusVariant>().variant().toString().toStdString();
}

bool AccessibilityBus::set_text(const AccessibleNode& node, const std::string& text) {
  QDBusMessage reply = reader_->call(
      QString::fromStdString(node.service), QString::fromStdString(node.path),
      "org.a11y.atspi.EditableText", "SetTextContents", {QString::fromStdString(text)});
  // The type check must come first: an error reply carries its message as the first argument, and
  // a non-empty string usually converts to true.
  return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

bool AccessibilityBus::do_action(const AccessibleNode& node) {
  QDBusMessage reply =
      reader_->call(QString::fromStdString(node.service), QString::fromStdString(node.path),
                    "org.a11y.atspi.Action", "DoAction", {QVariant::fromValue(0)});
  return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

// The bus names come first, so a failure message tells an application that never joined from one
// that shows nothing. A default push button named Send might read: 43 'Send' at 10,20 80x24
// default.
std::string AccessibilityBus::dump() {
  std::ostringstream out;
  out << "on the bus:";
  for (const QString& name : reader_->connection.interface()->registeredServiceNames().value())
    out << " " << name.toStdString();
  out << "\n";
  for (const auto& node : showing())
    out << node.role << " '" << node.name << "'"
        << (node.text.empty() ? "" : " = '" + node.text + "'") << " at " << node.x << "," << node.y
        << " " << node.width << "x" << node.height << (node.enabled ? "" : " disabled")
        << (node.focused ? " focused" : "") << (node.checked ? " checked" : "")
        << (node.selected ? " selected" : "") << (node.editable ? " editable" : "")
        << (node.is_default ? " default" : "") << "\n";
  return out.str();
}

}  // namespace desktop_lab
