/*
 * Both functions return at once and leave the state untouched.
 */
#include "ui/process/decisions.h"

namespace ui {

void respond_to_request(AppState&, const std::string&, bool) {}

void activate_accepted_request(AppState&, const std::string&, AppWindow*) {}

}  // namespace ui
