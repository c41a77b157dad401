// Every operation on engine children and their sessions that the shell calls: starting and
// stopping children, reading their lines, deciding, cancelling and finishing their work.
#pragma once

#include "ui/tasks/archive_speeds.h"
#include "ui/tasks/task_groups.h"
#include "ui/tasks/task_rows.h"
#include "ui/transfers/cancellation.h"
#include "ui/transfers/completion.h"
#include "ui/transfers/decisions.h"
#include "ui/transfers/launch.h"
#include "ui/transfers/line_interpreter.h"
#include "ui/transfers/receive_starters.h"
#include "ui/transfers/rooms.h"
#include "ui/transfers/send_starter.h"
#include "ui/transfers/window_control.h"
#include "ui/windows/task_window_animation.h"
