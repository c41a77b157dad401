// The meta-object through which the markup reads the routes is generated from the header of
// this name.
#include "ui/values/transfer_route.h"
