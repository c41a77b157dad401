import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import Kavri
import "SettingsStyle.js" as Style
import "../js/Colors.js" as Colors

// Card 5: the rendezvous servers and LAN discovery, the connection mode, relay traffic and the
// user's own relay servers.
SettingsCard {
    id: card
    objectName: "network_card"
    property var window_root
    readonly property var app: window_root
    readonly property real inner_width: width - 36
    readonly property int relay_count: relays.count
    dark: app.dark_mode
    shadowed: false

    function state_text(s) { return s === -2 ? qsTr("正在检测") : s < 0 ? qsTr("无法连接") : "OK · " + s + " ms" }
    function state_color(s) { return s < 0 ? Theme.secondary_text(card.dark) : card.app.accent_color }

    readonly property real primary_height: Math.max(primary_label.implicitHeight, primary_state.implicitHeight, primary_marker.active ? primary_marker.implicitHeight : 0)
    readonly property real backup_height: Math.max(backup_label.implicitHeight, backup_state.implicitHeight, backup_marker.active ? backup_marker.implicitHeight : 0)
    readonly property real lan_height: Math.max(lan_label.implicitHeight, lan_state.implicitHeight)
    readonly property real traffic_height: Math.max(traffic_title.implicitHeight, traffic_current.implicitHeight, traffic_month.implicitHeight)
    readonly property real relay_heading_height: relay_heading.implicitHeight + 3 + relay_note.implicitHeight
    readonly property var layout: Style.stack(18, [title.implicitHeight, status_heading.implicitHeight, primary_height, backup_height,
        lan_height, 1, mode_heading.implicitHeight, mode_note.implicitHeight, 66, 66, 66, 1, traffic_height, 1,
        relay_heading_height], 10)
    readonly property real relays_top: layout.end + 10
    readonly property real input_top: relays_top + 44 * relay_count
    implicitHeight: input_top + 38 + 18

    SettingsLabel {
        id: title
        objectName: "network_title"
        dark: card.dark
        x: 18
        y: card.layout.tops[0]
        font.pixelSize: 15
        font.weight: Font.DemiBold
        text: qsTr("网络与连接")
    }
    SettingsLabel {
        id: status_heading
        dark: card.dark
        x: 18
        y: card.layout.tops[1]
        font.pixelSize: 13
        font.weight: Font.Medium
        text: qsTr("网络状态")
    }

    // A status row: the label takes the free width, the marker (when present) stands 16 left of
    // the state text at the right end.
    Item {
        objectName: "primary_server_row"
        x: 18
        y: card.layout.tops[2]
        width: card.inner_width
        height: card.primary_height
        SettingsLabel { id: primary_label; dark: card.dark; text: qsTr("主服务器") }
        Loader {
            id: primary_marker
            objectName: "primary_marker_slot"
            active: !card.app.server_unavailable && !card.app.server_backup_active
            visible: active
            x: primary_state.x - 16 - width
            width: Math.ceil(implicitWidth)
            height: parent.height
            sourceComponent: ServerInUseMarker { window_root: card.app }
        }
        SettingsLabel {
            id: primary_state
            objectName: "primary_state"
            x: parent.width - Math.ceil(implicitWidth)
            text: card.state_text(card.app.primary_server_state)
            color: card.state_color(card.app.primary_server_state)
        }
    }
    Item {
        objectName: "backup_server_row"
        x: 18
        y: card.layout.tops[3]
        width: card.inner_width
        height: card.backup_height
        SettingsLabel { id: backup_label; dark: card.dark; text: qsTr("备用服务器") }
        Loader {
            id: backup_marker
            objectName: "backup_marker_slot"
            active: !card.app.server_unavailable && card.app.server_backup_active
            visible: active
            x: backup_state.x - 16 - width
            width: Math.ceil(implicitWidth)
            height: parent.height
            sourceComponent: ServerInUseMarker { window_root: card.app }
        }
        SettingsLabel {
            id: backup_state
            objectName: "backup_state"
            x: parent.width - Math.ceil(implicitWidth)
            text: card.state_text(card.app.backup_server_state)
            color: card.state_color(card.app.backup_server_state)
        }
    }
    Item {
        objectName: "lan_discovery_state_row"
        x: 18
        y: card.layout.tops[4]
        width: card.inner_width
        height: card.lan_height
        SettingsLabel { id: lan_label; dark: card.dark; text: qsTr("局域网设备发现") }
        SettingsLabel {
            id: lan_state
            objectName: "lan_state"
            x: parent.width - Math.ceil(implicitWidth)
            text: card.app.allow_lan_discovery ? qsTr("已开启") : qsTr("已关闭")
            color: card.app.allow_lan_discovery ? card.app.accent_color : Theme.secondary_text(card.dark)
        }
    }

    SettingsSeparator { dark: card.dark; x: 18; y: card.layout.tops[5]; width: card.inner_width }

    SettingsLabel {
        id: mode_heading
        dark: card.dark
        x: 18
        y: card.layout.tops[6]
        font.pixelSize: 13
        font.weight: Font.Medium
        text: qsTr("连接方式")
    }
    SettingsLabel {
        id: mode_note
        objectName: "mode_note"
        dark: card.dark
        secondary: true
        x: 18
        y: card.layout.tops[7]
        width: card.inner_width
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        text: qsTr("根据你和对方的网络关系，选择适合的连接方式。")
    }
    ConnectionModeOption {
        objectName: "mode_option_auto"
        x: 18
        y: card.layout.tops[8]
        width: card.inner_width
        window_root: card.app
        key: "auto"
        title: qsTr("自动（推荐）")
        description: qsTr("优先直连，必要时使用中继")
    }
    ConnectionModeOption {
        objectName: "mode_option_lan"
        x: 18
        y: card.layout.tops[9]
        width: card.inner_width
        window_root: card.app
        key: "lan"
        title: qsTr("仅局域网")
        description: qsTr("仅发现并连接同一局域网的设备")
    }
    ConnectionModeOption {
        objectName: "mode_option_direct"
        x: 18
        y: card.layout.tops[10]
        width: card.inner_width
        window_root: card.app
        key: "direct"
        title: qsTr("仅直连")
        description: qsTr("允许远程直连，不使用中继")
    }

    SettingsSeparator { dark: card.dark; x: 18; y: card.layout.tops[11]; width: card.inner_width }

    Item {
        objectName: "relay_traffic_row"
        x: 18
        y: card.layout.tops[12]
        width: card.inner_width
        height: card.traffic_height
        SettingsLabel {
            id: traffic_title
            dark: card.dark
            font.pixelSize: 13
            font.weight: Font.Medium
            text: qsTr("中继流量")
        }
        SettingsLabel {
            id: traffic_current
            objectName: "traffic_current"
            dark: card.dark
            secondary: true
            x: traffic_month.x - 12 - Math.ceil(implicitWidth)
            font.pixelSize: 11
            text: qsTr("当前任务") + ": " + card.app.relay_traffic_current
        }
        SettingsLabel {
            id: traffic_month
            objectName: "traffic_month"
            dark: card.dark
            secondary: true
            x: parent.width - Math.ceil(implicitWidth)
            font.pixelSize: 11
            text: qsTr("本月") + ": " + card.app.relay_traffic_month
        }
    }

    SettingsSeparator { dark: card.dark; x: 18; y: card.layout.tops[13]; width: card.inner_width }

    Item {
        objectName: "custom_relay_heading"
        x: 18
        y: card.layout.tops[14]
        width: card.inner_width
        height: card.relay_heading_height
        SettingsLabel {
            id: relay_heading
            dark: card.dark
            font.pixelSize: 13
            font.weight: Font.Medium
            text: qsTr("自定义中继服务器")
        }
        SettingsLabel {
            id: relay_note
            objectName: "relay_note"
            dark: card.dark
            secondary: true
            y: relay_heading.implicitHeight + 3
            width: Math.max(relay_heading.implicitWidth, parent.width)
            wrapMode: Text.WordWrap
            font.pixelSize: 11
            text: qsTr("自动模式下，自定义服务器会追加到默认中继，并用于发送和接收。")
        }
    }

    Repeater {
        id: relays
        model: card.app.custom_relays
        RelayRowView {
            x: 18
            y: card.relays_top + 44 * index
            width: card.inner_width
            height: 34
            window_root: card.app
            url: model.url
            row_index: index
        }
    }

    Item {
        objectName: "relay_input_row"
        x: 18
        y: card.input_top
        width: card.inner_width
        height: 38
        TextField {
            Accessible.name: placeholderText
            id: relay_field
            objectName: "custom_relay_field"
            width: Math.max(160, parent.width - 8 - add_button.width)
            height: 38
            placeholderText: qsTr("输入中继服务器 URL")

            placeholderTextColor: Theme.secondary_text(Universal.theme === Universal.Dark)
            text: card.app.custom_relay_input
            onTextEdited: card.app.custom_relay_input = text
        }
        Rectangle {
            id: add_button
            objectName: "add_relay_button"
            readonly property color content_color: Theme.on_accent(card.app.accent_color)
            x: relay_field.width + 8
            // 94 px, or wider where the translation of its label needs it.
            width: Math.max(94, 18 + 7 + Math.ceil(add_label.implicitWidth) + 16)
            height: 38
            radius: 5
            color: add_area.containsMouse ? card.app.accent_color_dark : card.app.accent_color
            Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.Linear } }
            Accessible.role: Accessible.Button
            Accessible.name: add_label.text
            activeFocusOnTab: true
            Accessible.onPressAction: card.app.add_custom_relay(card.app.custom_relay_input)
            readonly property real group_x: Math.max(0, (width - (18 + 7 + add_label.implicitWidth)) / 2)
            Image {
                objectName: "add_icon"
                x: add_button.group_x
                y: 10
                width: 18
                height: 18
                sourceSize: Qt.size(18, 18)
                source: Colors.glyph("check", add_button.content_color)
                Accessible.role: Accessible.Graphic
            }
            SettingsLabel {
                id: add_label
                x: add_button.group_x + 25
                y: 10
                height: 18
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 13
                font.weight: Font.Medium
                color: add_button.content_color
                text: qsTr("添加")
            }
            MouseArea {
                id: add_area
                width: add_button.width
                height: 38
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: card.app.add_custom_relay(card.app.custom_relay_input)
            }
        }
    }
}
