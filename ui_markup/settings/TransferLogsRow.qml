import QtQuick
import Kavri

// The per-transfer log files, on or off; the choice holds from the next start of each child.
Item {
    id: row
    objectName: "TransferLogsRow"
    property var window_root
    readonly property var app: window_root
    readonly property bool dark: app.dark_mode
    readonly property real text_width: Math.max(title.implicitWidth, width - 62)
    implicitWidth: title.implicitWidth + 62
    implicitHeight: Math.max(26, title.implicitHeight + 3 + description.implicitHeight)

    SettingsLabel {
        id: title
        objectName: "logs_title"
        dark: row.dark
        width: row.text_width
        font.pixelSize: 13
        font.weight: Font.Medium
        text: qsTr("传输日志")
    }
    SettingsLabel {
        id: description
        objectName: "logs_description"
        dark: row.dark
        secondary: true
        y: title.implicitHeight + 3
        width: row.text_width
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        text: qsTr("此设置会保留到下次启动；正在传输的任务不会中断。")
    }
    SettingsSwitch {
        label: title.text
        objectName: "transfer_logs_switch"
        x: row.text_width + 16
        dark: row.dark
        accent_color: row.app.accent_color
        accent_color_dark: row.app.accent_color_dark
        checked: row.app.transfer_logs_enabled
        onToggled: row.app.transfer_logs_enabled = !checked
    }

    Connections {
        target: row.app
        function onTransfer_logs_enabledChanged() {
            row.app.settings_feedback = row.app.transfer_logs_enabled ? qsTr("传输日志已开启。") : qsTr("传输日志已关闭。")
            row.app.settings_changed()
        }
    }
}
