/*
 * Registers an offscreen Qt environment with GoogleTest for this test program.
 */
#include "support/offscreen_qt.h"

namespace {

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new test_support::OffscreenQt<>("unit_ui_lan"));

}  // namespace
