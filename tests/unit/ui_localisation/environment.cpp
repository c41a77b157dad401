// The test program's application object: offscreen, so that the window tests can load the markup.
#include "support/offscreen_qt.h"

namespace {

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new test_support::OffscreenQt<>("unit_ui_localisation"));

}  // namespace
