import QtQuick
import Kavri

// The left column: brand, the five page entries, slogan, version line and the divider.
Rectangle {
    id: rail
    objectName: "NavigationRail"
    property var window_root
    readonly property bool dark: window_root.dark_mode
    readonly property real slogan_height: slogan.implicitHeight
    color: Theme.rail_background(dark)

    Row {
        objectName: "RailBrand"
        x: 8
        y: 15
        width: 156
        height: 32
        Text {
            objectName: "RailBrandFirst"
            height: 32
            text: qsTr("Kavri")
            textFormat: Text.PlainText
            font.pixelSize: 21
            font.weight: 700
            verticalAlignment: Text.AlignVCenter
            color: Theme.brand_text(rail.dark)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "RailBrandSecond"
            height: 32
            text: qsTr("Zori")
            textFormat: Text.PlainText
            font.pixelSize: 21
            font.weight: 700
            verticalAlignment: Text.AlignVCenter
            color: rail.window_root.accent_theme === "teal" ? Theme.logo_on_teal : rail.window_root.accent_color
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Repeater {
        model: [
            { key: "send", label: qsTr("发送"), tip: qsTr("选择要发送的文本、文件或文件夹。"), badge: true },
            { key: "receive", label: qsTr("接收"), tip: qsTr("查看并处理接收请求，跟踪传输进度。"), badge: true },
            { key: "history", label: qsTr("历史"), tip: qsTr("查看过去的发送和接收记录。"), badge: false },
            { key: "help", label: qsTr("帮助"), tip: qsTr("查看传输场景和操作步骤。"), badge: false },
            { key: "settings", label: qsTr("设置"), tip: qsTr("配置设备名称、接收目录和界面主题。"), badge: false }
        ]
        RailNavItem {
            required property var modelData
            required property int index
            objectName: "RailNavItem_" + modelData.key
            x: 8
            y: 65 + 40 * index
            key: modelData.key
            label: modelData.label
            tooltip_text: modelData.tip
            has_badge_cell: modelData.badge
            badge_count: modelData.key === "send" ? rail.window_root.active_send_count : modelData.key === "receive" ? rail.window_root.active_receive_count : 0
            selected: rail.window_root.current_page === modelData.key
            dark: rail.dark
            accent: rail.window_root.accent_color
            onClicked: {
                if (key === "settings")
                    rail.window_root.settings_feedback = qsTr("设备名称用于让其他设备识别这台设备。")
                rail.window_root.select_page(key)
            }
        }
    }

    Text {
        objectName: "RailFiller"
        x: 8
        y: 265
        width: 156
        height: Math.max(0, rail.height - 304 - rail.slogan_height)
        text: ""
        Accessible.role: Accessible.StaticText
    }

    Text {
        id: slogan
        objectName: "RailSlogan"
        x: 8
        y: rail.height - 35 - rail.slogan_height
        width: 156
        text: qsTr("做最快的文件传输工具")
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: Theme.secondary_text(rail.dark)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Rectangle {
        objectName: "RailVersionRow"
        x: 8
        y: rail.height - 31
        width: 172
        height: 16
        radius: 4
        color: "transparent"
        border.width: 0
        Text {
            objectName: "RailVersionText"
            width: 172
            height: 16
            text: Kz.format(qsTr("版本 {0}"), [rail.window_root.app_version])
            textFormat: Text.PlainText
            font.pixelSize: 10
            verticalAlignment: Text.AlignVCenter
            color: Theme.secondary_text(rail.dark)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        MouseArea {
            objectName: "RailVersionArea"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("关于 RarorUvud")
            activeFocusOnTab: true
            Accessible.onPressAction: rail.window_root.show_about_dialog = true
            onClicked: rail.window_root.show_about_dialog = true
        }
    }

    Rectangle {
        objectName: "RailDivider"
        x: 171
        y: 0
        width: 1
        height: rail.height
        color: Theme.hairline(rail.dark)
    }
}
