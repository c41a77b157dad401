/*
 * Runs a Python script that reads one process's accessibility tree and turns its tab-separated
 * output into a flat vector. Order and depth carry the hierarchy, so the searches work by scanning
 * forward and comparing depths. Each call to the reader is a fresh snapshot; the search functions
 * only look at the tree they are given.
 */
#include "screen_objects.h"

#include <sstream>

namespace desktop_lab {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

// An empty field between tabs is kept, but one after the last tab is dropped: "a\t\tb" gives three
// fields, "a\t" gives one.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) out.push_back(field);
  return out;
}

}  // namespace

std::string accessibility_impossible() {
  // A successful import prints nothing, so any output, stderr included, is the reason.
  std::string out = run("", std::string(kPython) + " -c 'import pyatspi' 2>&1");
  return out.empty() ? "" : "python3-pyatspi is not installed: " + out;
}

ScreenObjects screen_objects(const Lab& lab, pid_t pid) {
  // The session bus is a socket path, so the reader needs no network namespace of the desktop.
  const std::string out =
      run(lab.display(), "DBUS_SESSION_BUS_ADDRESS='" + lab.bus() + "' " + kPython +
                             " " KAVRI_TEST_SOURCE_DIR "/integration/desktop/screen_objects.py " +
                             std::to_string(pid));
  ScreenObjects tree;
  // A reader error and an application without objects both give an empty tree.
  if (out.starts_with("ERROR: ")) return tree;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    auto f = fields(line);
    // A tab inside a name would also change the count and drop that object.
    if (f.size() != 8) continue;
    ScreenObject node;
    node.depth = std::stoi(f[0]);
    node.role = f[1];
    node.name = f[2];
    node.x = std::stoi(f[3]);
    node.y = std::stoi(f[4]);
    node.width = std::stoi(f[5]);
    node.height = std::stoi(f[6]);
    node.showing = f[7] == "1";
    tree.push_back(std::move(node));
  }
  return tree;
}

std::vector<ScreenObject> showing(const ScreenObjects& tree, const std::string& name,
                                  const std::string& role) {
  std::vector<ScreenObject> found;
  for (const auto& node : tree)
    if (node.showing && node.name == name && (role.empty() || node.role == role))
      found.push_back(node);
  return found;
}

std::optional<ScreenObject> after(const ScreenObjects& tree, const std::string& anchor,
                                  const std::string& name, const std::string& role) {
  size_t i = 0;
  while (i < tree.size() && !(tree[i].showing && tree[i].name == anchor)) ++i;
  // Only the first showing anchor counts; a later one is not tried when its window lacks the name.
  if (i == tree.size()) return std::nullopt;
  // The application is at depth 0 and its windows at depth 1.
  for (++i; i < tree.size() && tree[i].depth > 1; ++i)
    if (tree[i].showing && tree[i].name == name && (role.empty() || tree[i].role == role))
      return tree[i];
  return std::nullopt;
}

std::string showing_names(const ScreenObjects& tree) {
  std::string out;
  // Depth 3 indents by six spaces, as in "      label: Send".
  for (const auto& node : tree)
    if (node.showing && !node.name.empty())
      out += std::string(size_t(node.depth) * 2, ' ') + node.role + ": " + node.name + "\n";
  return out;
}

}  // namespace desktop_lab
