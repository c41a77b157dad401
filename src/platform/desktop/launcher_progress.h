// Transfer progress on the application's launcher entry (the dock or task bar), through the
// launcher-entry D-Bus signal. Sends only when what the launcher shows changes.
#pragma once

#include <optional>

namespace platform {

class LauncherProgress {
 public:
  // Shows the bar filled to `fraction` (0 to 1).
  void show(double fraction);
  void hide();

 private:
  struct Shown {
    bool visible;
    double fraction;
    bool operator==(const Shown&) const = default;
  };
  void send(Shown shown);

  std::optional<Shown> last_;
};

}  // namespace platform
