/*
 * The empty `kind` turns the header's extern declarations into the definitions.
 */
#include "util/json_instances.h"

KAVRI_JSON_INSTANCES()
