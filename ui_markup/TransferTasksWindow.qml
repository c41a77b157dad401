import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Kavri
import "js/BoxLayout.js" as BoxLayout
import "js/Colors.js" as Colors

// The floating panel that lists the run's transfer tasks, the pairing-code receives that wait
// for their sender, or a notice when there is nothing to list. It keeps no transfer state: the
// glue writes its properties and rows and handles every callback it raises.
ApplicationWindow {
    id: root
    objectName: "TransferTasksWindow"
    property QtObject glue: null
    property color accent_color: Theme.default_accent
    property color accent_color_dark: Theme.default_accent_dark
    property color accent_color_tint: Theme.default_accent_tint
    property bool dark_mode: false
    property int active_task_count: 0
    property bool has_failed_tasks: false
    property var transfers: null
    property var send_task_items: null
    property var receive_task_items: null
    property var incoming_requests: null
    property bool shown: false
    property bool auto_hide_running: false
    // True while the glue slides the window in or out.
    property bool animating_out: false

    signal auto_hide_task_window()
    signal cancel_pending_receive(string id)
    signal cancel_transfer(string task_id)
    signal hide_task_window()
    signal open_path(string path)
    signal toggle_receive_task(string task_id)
    signal toggle_send_task(string task_id)

    // The panel inside the transparent margin, and the width of the scrolled list.
    readonly property real panel_width: Math.max(0, width - 48)
    readonly property real panel_height: Math.max(0, height - 48)
    readonly property real list_width: Math.max(width - 48, 50)
    readonly property color border_color: Theme.tasks_border(dark_mode)
    readonly property bool notice_shown: card_repeater.count === 0 && active_task_count === 0

    title: qsTr("传输任务")
    flags: Qt.Tool | Qt.FramelessWindowHint
    color: "transparent"
    background: null
    font.family: "Segoe UI"
    width: 680
    height: 380
    // The slide shrinks the window down to 2 x 2 px at the main window's tasks button.
    minimumWidth: animating_out ? 1 : 640
    minimumHeight: animating_out ? 1 : 360

    onClosing: close => {
        close.accepted = false
        root.hide_task_window()
    }

    // Hides the window 10 s after the last active task ended, when it was shown while tasks
    // were active; counting starts again from zero whenever the condition becomes true.
    Timer {
        objectName: "auto_hide_timer"
        interval: 10000
        repeat: true
        running: root.shown && root.auto_hide_running && root.active_task_count === 0
        onTriggered: root.auto_hide_task_window()
    }

    // The platform's resize handles act within 30 px of each edge: the margin and the panel's rim.
    Repeater {
        model: [
            { edges: Qt.TopEdge | Qt.LeftEdge, cursor: Qt.SizeFDiagCursor, x: 0, y: 0, w: 30, h: 30 },
            { edges: Qt.TopEdge, cursor: Qt.SizeVerCursor, x: 30, y: 0, w: -60, h: 30 },
            { edges: Qt.TopEdge | Qt.RightEdge, cursor: Qt.SizeBDiagCursor, x: -30, y: 0, w: 30, h: 30 },
            { edges: Qt.LeftEdge, cursor: Qt.SizeHorCursor, x: 0, y: 30, w: 30, h: -60 },
            { edges: Qt.RightEdge, cursor: Qt.SizeHorCursor, x: -30, y: 30, w: 30, h: -60 },
            { edges: Qt.BottomEdge | Qt.LeftEdge, cursor: Qt.SizeBDiagCursor, x: 0, y: -30, w: 30, h: 30 },
            { edges: Qt.BottomEdge, cursor: Qt.SizeVerCursor, x: 30, y: -30, w: -60, h: 30 },
            { edges: Qt.BottomEdge | Qt.RightEdge, cursor: Qt.SizeFDiagCursor, x: -30, y: -30, w: 30, h: 30 }
        ]
        MouseArea {
            required property var modelData
            // Above the panel: the rim of its header belongs to resizing, not to the move area.
            z: 1
            // Negative values count from the far edge of the window.
            x: modelData.x < 0 ? root.width + modelData.x : modelData.x
            y: modelData.y < 0 ? root.height + modelData.y : modelData.y
            width: Math.max(0, modelData.w < 0 ? root.width + modelData.w : modelData.w)
            height: Math.max(0, modelData.h < 0 ? root.height + modelData.h : modelData.h)
            cursorShape: modelData.cursor
            onPressed: root.startSystemResize(modelData.edges)
        }
    }

    Rectangle {
        id: shadow_shape
        x: 24
        y: 24
        width: root.panel_width
        height: root.panel_height
        radius: 14
        color: Theme.shadow_source
        visible: false
    }
    DropShadow {
        objectName: "panel_shadow"
        x: 24
        y: 24
        width: root.panel_width
        height: root.panel_height
        source: shadow_shape
        horizontalOffset: 0
        verticalOffset: 6
        radius: 18
        samples: 37
        color: Colors.qml(Theme.window_shadow(root.dark_mode))
    }

    // The panel holds the keyboard until Tab reaches a control; Escape hides the window as its
    // hide button does.
    Rectangle {
        id: panel
        objectName: "panel"
        focus: true
        Keys.onEscapePressed: root.hide_task_window()
        x: 24
        y: 24
        width: root.panel_width
        height: root.panel_height
        radius: 14
        color: Theme.panel(root.dark_mode)
        border.width: 1
        border.color: root.border_color

        Rectangle {
            id: header
            objectName: "header"
            width: panel.width
            height: 56
            radius: 14
            color: Theme.tasks_header(root.dark_mode)

            Rectangle {
                objectName: "header_lower_fill"
                y: 28
                width: header.width
                height: 28
                color: header.color
            }
            Rectangle {
                objectName: "header_divider"
                y: 55
                width: header.width
                height: 1
                color: Theme.hairline(root.dark_mode)
            }

            // A press and drag on the header moves the window.
            MouseArea {
                id: drag_area
                objectName: "drag_area"
                width: header.width
                height: 56
                onPressed: root.startSystemMove()

                readonly property var widths: BoxLayout.sizes(width - 36, [
                    BoxLayout.fixed(title_text.implicitWidth),
                    BoxLayout.fixed(count_text.implicitWidth + 20),
                    BoxLayout.cell(0, 0, Infinity, 1),
                    BoxLayout.fixed(36)], 10)
                readonly property var starts: BoxLayout.starts(20, widths, 10)

                Text {
                    id: title_text
                    objectName: "title_text"
                    x: drag_area.starts[0]
                    y: (56 - height) / 2
                    width: drag_area.widths[0]
                    text: qsTr("传输任务")
                    font.pixelSize: 16
                    font.weight: 600
                    color: Theme.primary_text(root.dark_mode)
                    verticalAlignment: Text.AlignVCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Rectangle {
                    id: count_badge
                    objectName: "count_badge"
                    x: drag_area.starts[1]
                    y: 15
                    width: drag_area.widths[1]
                    height: 26
                    radius: 13
                    color: root.accent_color_tint
                    border.width: 1
                    border.color: root.accent_color_dark

                    Text {
                        id: count_text
                        objectName: "count_text"
                        x: 10
                        width: count_badge.width - 20
                        height: 26
                        text: Kz.format(qsTr("进行中的传输 · {}"), [root.active_task_count])
                        font.pixelSize: 11
                        font.weight: 600
                        color: root.accent_color
                        verticalAlignment: Text.AlignVCenter
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                Rectangle {
                    id: hide_button
                    objectName: "hide_button"
                    readonly property string label: qsTr("隐藏任务窗口。")
                    x: drag_area.starts[3]
                    y: 10
                    width: 36
                    height: 36
                    radius: 8
                    color: Theme.tasks_hide_button(root.dark_mode)

                    Rectangle {
                        objectName: "hide_hover_layer"
                        width: 36
                        height: 36
                        radius: 8
                        color: hide_area.containsMouse ? Theme.tasks_hide_hover(root.dark_mode) : "transparent"
                        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.Linear } }
                        Accessible.role: Accessible.Button
                        Accessible.name: hide_button.label
                        activeFocusOnTab: true
                        Accessible.onPressAction: root.hide_task_window()

                        Image {
                            objectName: "minus_icon"
                            x: 9
                            y: 9
                            width: 18
                            height: 18
                            sourceSize: Qt.size(18, 18)
                            source: Colors.glyph("task_minus", root.accent_color)
                            Accessible.role: Accessible.Graphic
                        }
                        MouseArea {
                            id: hide_area
                            objectName: "hide_area"
                            width: 36
                            height: 36
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.hide_task_window()
                        }
                        DelayedToolTip {
                            objectName: "hide_tooltip"
                            area: hide_area
                            text: hide_button.label
                            restart_on_move: true
                        }
                    }
                }
            }
        }

        ScrollView {
            id: scroll_area
            objectName: "scroll_area"
            y: 56
            width: root.list_width
            height: Math.max(0, panel.height - 56)
            contentWidth: root.list_width
            contentHeight: list.height

            Item {
                id: list
                objectName: "task_list"
                width: root.list_width
                height: Math.max(scroll_area.height, list_column.implicitHeight)

                // Hidden pending rows and the absent notice take no place in the column.
                Column {
                    id: list_column
                    width: root.list_width
                    topPadding: 16
                    bottomPadding: 16
                    leftPadding: 16
                    rightPadding: 16
                    spacing: 12

                    Repeater {
                        id: card_repeater
                        objectName: "card_repeater"
                        model: root.transfers
                        TaskCard {
                            window_root: root
                            row: model
                            onCancel_task: task_id => root.cancel_transfer(task_id)
                            onOpen_location: path => root.open_path(path)
                            onToggle_task: task_id => {
                                if (direction === "sent")
                                    root.toggle_send_task(task_id)
                                else
                                    root.toggle_receive_task(task_id)
                            }
                        }
                    }
                    Repeater {
                        id: pending_repeater
                        objectName: "pending_repeater"
                        model: root.incoming_requests
                        PendingReceiveRow {
                            window_root: root
                            row: model
                            onCancel_receive: key => root.cancel_pending_receive(key)
                        }
                    }
                    Loader {
                        objectName: "notice_slot"
                        active: root.notice_shown
                        visible: active
                        width: root.list_width - 32
                        height: active ? 54 : 0
                        sourceComponent: EmptyTaskNotice { window_root: root }
                    }
                }
            }
        }

        // Drawn last, so the outline stays above the header and the scrolled list.
        Rectangle {
            objectName: "panel_border"
            x: 0.5
            y: 0.5
            width: Math.max(0, panel.width - 1)
            height: Math.max(0, panel.height - 1)
            radius: 14
            color: "transparent"
            border.width: 1
            border.color: root.border_color
        }
    }
    FocusRing {
        area: root.contentItem
        dark: root.dark_mode
        light_color: root.accent_color
    }
}
