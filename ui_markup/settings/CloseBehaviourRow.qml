import QtQuick
import QtQuick.Controls
import Kavri

// What closing the main window does: exit, or hide to the tray. A pick applies it at once.
Item {
    id: row
    objectName: "CloseBehaviourRow"
    property var window_root
    readonly property var app: window_root
    readonly property bool dark: app.dark_mode
    readonly property real text_width: Math.max(title.implicitWidth, width - 246)
    implicitWidth: title.implicitWidth + 246
    implicitHeight: Math.max(36, title.implicitHeight + 3 + description.implicitHeight)

    SettingsLabel {
        id: title
        objectName: "close_title"
        dark: row.dark
        width: row.text_width
        font.pixelSize: 13
        font.weight: Font.Medium
        text: qsTr("关闭窗口时")
    }
    SettingsLabel {
        id: description
        objectName: "close_description"
        dark: row.dark
        secondary: true
        y: title.implicitHeight + 3
        width: row.text_width
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        text: qsTr("选择关闭窗口后退出程序，或继续在系统托盘运行。")
    }
    ThemedComboBox {
        id: choice
        objectName: "close_action_combo"
        Accessible.name: title.text
        x: row.text_width + 16
        width: 230
        height: 36
        model: [qsTr("直接退出"), qsTr("隐藏到托盘")]
        currentIndex: row.app.close_action === "tray" ? 1 : 0
        onActivated: function (index) {
            var picked = textAt(index)
            if (picked === qsTr("直接退出")) {
                row.app.close_action = "exit"
                row.app.settings_feedback = qsTr("关闭窗口时直接退出 RarorUvud。")
                row.app.close_action_changed("exit")
            } else if (picked === qsTr("隐藏到托盘")) {
                row.app.close_action = "tray"
                row.app.settings_feedback = qsTr("关闭窗口后，RarorUvud 将继续在系统托盘运行。")
                row.app.close_action_changed("tray")
            }
        }
        MouseArea {
            id: choice_hover
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            hoverEnabled: true
        }
        TooltipOverlayArea {
            area: choice_hover
            text: description.text
        }
    }
}
