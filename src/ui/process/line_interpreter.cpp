#include "ui/process/line_interpreter.h"

namespace ui {

// Progress lines are read by the transfer tracking, which comes with the transfers themselves;
// until then a child's lines only reach the in-app log.
void parse_line(AppState&, const std::string&, const std::string&, AppWindow*) {}

}  // namespace ui
