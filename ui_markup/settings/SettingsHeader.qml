import QtQuick

// The page title in its pill, whose clicks count toward revealing the transfer-log option, and
// the page's one-line description.
Item {
    id: header
    objectName: "settings_header"
    property var window_root
    readonly property bool dark: window_root.dark_mode
    implicitHeight: 34 + 4 + subtitle.implicitHeight

    Rectangle {
        id: pill
        objectName: "title_pill"
        width: Math.max(title.implicitWidth + 8, 82)
        height: 34
        radius: 5
        color: "transparent"
        SettingsLabel {
            id: title
            objectName: "title"
            dark: header.dark
            x: 4
            width: implicitWidth
            height: 34
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 22
            font.weight: Font.DemiBold
            text: qsTr("设置")
        }
        MouseArea {
            objectName: "title_area"
            width: pill.width
            height: pill.height
            onClicked: {
                var app = header.window_root
                if (app.transfer_logs_available)
                    return
                app.settings_tap_count = Math.min(app.settings_tap_count + 1, 8)
                if (app.settings_tap_count >= 8)
                    app.transfer_logs_available = true
            }
        }
    }
    SettingsLabel {
        id: subtitle
        objectName: "subtitle"
        dark: header.dark
        secondary: true
        y: 38
        width: header.width
        font.pixelSize: 12
        text: qsTr("管理设备信息、接收偏好与界面外观")
    }
}
