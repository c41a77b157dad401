// The state of one row of the transfer-tasks window. Each state is shown by its Chinese source
// text, translated into the window's language where it is shown. The markup receives the state
// itself (the cards' `state` role) and compares it as `TaskState.Complete` and so on; its words
// it asks for.
#pragma once

#include <QObject>

#include <cstdint>

namespace ui {

// A namespace of its own, so that the markup reads the values from its meta-object.
namespace task_state {
Q_NAMESPACE

enum class TaskStatus : uint8_t {
  None,
  Complete,
  Failed,
  Cancelled,
  Declined,
  Transferring,
  RelaySending,
  RelayReceiving,
  Cancelling,
  AcceptedAwaitingFiles,
  PreparingFiles,
  PackagingStaging,
  AwaitingConfirmation,
  AwaitingReceiver,
  AwaitingConnection,
};
Q_ENUM_NS(TaskStatus)

}  // namespace task_state

using task_state::TaskStatus;

constexpr const char* status_text(TaskStatus status) {
  switch (status) {
    case TaskStatus::Complete:
      return "完成";
    case TaskStatus::Failed:
      return "失败";
    case TaskStatus::Cancelled:
      return "已取消";
    case TaskStatus::Declined:
      return "接收方拒绝";
    case TaskStatus::Transferring:
      return "传输中";
    case TaskStatus::RelaySending:
      return "中继发送中";
    case TaskStatus::RelayReceiving:
      return "中继接收中";
    case TaskStatus::Cancelling:
      return "正在取消…";
    case TaskStatus::AcceptedAwaitingFiles:
      return "已接受，等待文件";
    case TaskStatus::PreparingFiles:
      return "正在准备文件";
    case TaskStatus::PackagingStaging:
      return "正在打包并加密暂存内容";
    case TaskStatus::AwaitingConfirmation:
      return "等待接收方确认";
    case TaskStatus::AwaitingReceiver:
      return "等待对方接收";
    case TaskStatus::AwaitingConnection:
      return "等待连接";
    case TaskStatus::None:
      break;
  }
  return "";
}

// Complete, failed, cancelled and declined end a task; every other state is unfinished.
constexpr bool is_terminal_status(TaskStatus status) {
  return status == TaskStatus::Complete || status == TaskStatus::Failed ||
         status == TaskStatus::Cancelled || status == TaskStatus::Declined;
}

// The task is cancelled or on its way there.
constexpr bool is_cancelled_or_cancelling(TaskStatus status) {
  return status == TaskStatus::Cancelled || status == TaskStatus::Cancelling;
}

// The task moves data now, directly or through a relay.
constexpr bool is_flowing(TaskStatus status) {
  return status == TaskStatus::Transferring || status == TaskStatus::RelaySending ||
         status == TaskStatus::RelayReceiving;
}

// The task moves data or is cancelling: its card shows it as under way and the icons animate.
constexpr bool is_busy(TaskStatus status) {
  return is_flowing(status) || status == TaskStatus::Cancelling;
}

}  // namespace ui
