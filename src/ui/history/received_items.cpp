#include "ui/history/recorders.h"

namespace ui {

void record_received(AppState&, const std::string&, const std::string&, const std::string&,
                     const std::string&) {}

}  // namespace ui
