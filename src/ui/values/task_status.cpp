// The meta-object through which the markup reads the task states is generated from the header of
// this name.
#include "ui/values/task_status.h"
