import QtQuick
import Kavri

// The expanded task's details: a framed panel, indented 32 px, with a caption naming the task's
// state and one line per item row; it takes exactly the height the row builder gave it.
Item {
    id: list
    objectName: "TaskItemList"
    property var window_root: null
    property var items: null
    property string card_id: ""
    property string card_direction: ""
    // A `TaskState` value.
    property int card_state: TaskState.None
    readonly property bool dark: window_root ? window_root.dark_mode : false

    // The caption of a task, and the state word of an item line, from its state.
    function state_caption(state) {
        if (state === TaskState.Complete)
            return qsTr("已完成项目")
        if (state === TaskState.Failed)
            return qsTr("失败项目")
        if (state === TaskState.Cancelling)
            return qsTr("正在取消")
        if (state === TaskState.Cancelled)
            return qsTr("已取消项目")
        if (state === TaskState.Declined)
            return qsTr("接收方拒绝")
        return card_direction === "sent" ? qsTr("正在发送") : qsTr("正在接收")
    }

    Rectangle {
        id: panel
        objectName: "item_panel"
        x: 32
        width: Math.max(0, list.width - 32)
        height: list.height
        radius: 7
        color: Theme.task_item_list(list.dark)
        border.width: 1
        border.color: Theme.divider(list.dark)

        Text {
            objectName: "caption"
            x: 5
            y: 5
            width: Math.max(0, panel.width - 10)
            height: 16
            text: list.state_caption(list.card_state)
            font.pixelSize: 11
            font.weight: 500
            color: list.window_root ? list.window_root.accent_color : "transparent"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        // Lines of another task are hidden and take no place; the lines are not clipped here.
        Column {
            objectName: "item_lines"
            x: 5
            y: 24
            spacing: 3
            Repeater {
                objectName: "line_repeater"
                model: list.items
                TaskItemLine {
                    window_root: list.window_root
                    row: model
                    card_id: list.card_id
                    width: Math.max(0, panel.width - 10)
                    status_label: list.state_caption(model.state)
                }
            }
        }
    }
}
