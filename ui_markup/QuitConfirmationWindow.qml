import QtQuick
import Kavri
import QtQuick.Controls
import QtQuick.Controls.Universal

// The quit-confirmation window's root: asked when the application is to exit while tasks run,
// it offers going back to the tasks or quitting and cancelling them.
ApplicationWindow {
    id: root
    objectName: "QuitConfirmationWindow"
    property QtObject glue: null
    property color accent_color: Theme.default_accent
    property color accent_color_dark: Theme.default_accent_dark
    property color accent_color_tint: Theme.default_accent_tint
    property bool dark_mode: false

    signal confirm_quit()
    signal keep_using()

    readonly property color heading_color: Theme.primary_text(dark_mode)

    title: qsTr("确认退出？")
    flags: Qt.Window | Qt.FramelessWindowHint
    font.family: "Segoe UI"
    color: Theme.dialog_surface(dark_mode)
    background: null
    width: 470
    height: 184
    minimumWidth: 470
    maximumWidth: 470
    minimumHeight: 184
    maximumHeight: 184
    Universal.theme: dark_mode ? Universal.Dark : Universal.Light

    Rectangle {
        objectName: "title_strip"
        width: root.width
        height: 48
        color: root.accent_color_tint

        WindowMoveArea {
            objectName: "move_area"
            anchors.fill: parent
            WindowText {
                objectName: "title"
                x: 18
                width: parent.width - 18
                height: 48
                text: root.title
                font.pixelSize: 16
                font.weight: 600
                color: root.heading_color
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    Item {
        id: body
        // Holds the keyboard until Tab reaches a button; Escape keeps using the program.
        focus: true
        Keys.onEscapePressed: root.keep_using()
        objectName: "body"
        y: 48
        width: root.width
        height: root.height - 48

        WindowText {
            objectName: "description"
            x: 18
            y: 18
            width: body.width - 36
            height: button_row.y - 13 - y
            text: qsTr("退出应用将取消所有正在进行的任务。")
            font.pixelSize: 12
            color: Theme.secondary_text(root.dark_mode)
            wrapMode: Text.Wrap
            clip: true
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignTop
        }

        Item {
            id: button_row
            objectName: "button_row"
            x: 18
            y: body.height - 18 - 36
            width: body.width - 36
            height: 36

            SmallWindowButton {
                objectName: "keep_using_button"
                x: quit_button.x - 8 - width
                width: Math.max(110, Math.min(fitted_width, button_row.width - 8 - quit_button.width))
                height: 36
                radius: 7
                border.width: 1
                border.color: Theme.hairline(root.dark_mode)
                fill: "transparent"
                hover_fill: Theme.hover_fill(root.dark_mode)
                label: qsTr("继续使用")
                label_color: root.heading_color
                tooltip_text: qsTr("返回应用并继续当前任务。")
                onClicked: root.keep_using()
            }
            SmallWindowButton {
                id: quit_button
                objectName: "quit_button"
                x: parent.width - width
                // Two long labels share the row and wrap; each keeps its own width at least.
                width: Math.max(145, Math.min(fitted_width, (button_row.width - 8) / 2))
                height: 36
                radius: 7
                border.width: 0
                fill: Theme.danger
                hover_fill: Theme.danger_hover
                label: qsTr("退出并取消任务")
                label_color: Theme.label_on_danger
                tooltip_text: qsTr("取消正在进行的任务并退出应用。")
                onClicked: root.confirm_quit()
            }
        }
    }

    // The window's outline, above everything and taking no input.
    Rectangle {
        objectName: "window_frame"
        x: 0.5
        y: 0.5
        width: root.width - 1
        height: root.height - 1
        color: "transparent"
        border.width: 1
        border.color: Theme.quit_window_border(root.dark_mode)
        radius: 8
    }

    FocusRing {
        area: root.contentItem
        dark: root.dark_mode
        light_color: root.accent_color
    }
}
