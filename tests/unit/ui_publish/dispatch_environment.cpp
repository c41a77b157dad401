// The dispatcher tests' process-wide environment serves these tests unchanged: one offscreen
// application, the route-state file and the lifecycle log.
#include "unit/ui_dispatch/dispatch_fixture.cpp"
