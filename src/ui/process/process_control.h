// Every operation on engine children and their sessions that the shell calls: starting and
// stopping children, reading their lines, deciding, cancelling and finishing their work.
#pragma once

#include "ui/process/archive_speeds.h"
#include "ui/process/cancellation.h"
#include "ui/process/completion.h"
#include "ui/process/decisions.h"
#include "ui/process/launch.h"
#include "ui/process/line_interpreter.h"
#include "ui/process/receive_starters.h"
#include "ui/process/rooms.h"
#include "ui/process/send_starter.h"
#include "ui/process/task_groups.h"
#include "ui/process/task_rows.h"
#include "ui/process/task_window_animation.h"
#include "ui/process/window_control.h"
