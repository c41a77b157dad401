import QtQuick
import QtQuick.Controls
import Kavri
import "SettingsStyle.js" as Style

// Card 1: the device name with its confirm button, the identity code (or the LAN-only note in its
// place) and the two discovery switches.
SettingsCard {
    id: card
    objectName: "device_card"
    property var window_root
    readonly property var app: window_root
    readonly property real inner_width: width - 36
    dark: app.dark_mode

    readonly property real name_row_height: Math.max(40, name_titles.natural_height)
    readonly property real lan_row_height: Math.max(26, lan_titles.natural_height)
    readonly property real enhanced_row_height: Math.max(26, enhanced_titles.natural_height)
    readonly property var layout: Style.stack(18, [
        title.implicitHeight, name_row_height, 1,
        identity_slot.active ? identity_slot.implicitHeight : null,
        note_slot.active ? note_slot.implicitHeight : null,
        1, lan_row_height, 1, enhanced_row_height], 8)
    implicitHeight: layout.end + 18

    SettingsLabel {
        id: title
        objectName: "device_title"
        dark: card.dark
        x: 18
        y: card.layout.tops[0]
        font.pixelSize: 15
        font.weight: Font.DemiBold
        text: qsTr("设备")
    }

    Item {
        objectName: "device_name_row"
        x: 18
        y: card.layout.tops[1]
        width: card.inner_width
        height: card.name_row_height
        SettingsTitleColumn {
            id: name_titles
            dark: card.dark
            wrap: true
            width: 150
            height: parent.height
            title: qsTr("设备名称")
            description: qsTr("其他设备看到的名称")
        }
        TextField {
            Accessible.name: qsTr("设备名称")
            id: name_edit
            objectName: "device_name_edit"
            x: 166
            width: Math.max(160, parent.width - 166 - 16 - 40)
            height: 40
            text: card.app.device_name
            onTextEdited: {
                card.app.device_name = text
                card.app.device_name_valid = card.app.validate_device_name(card.app.device_name)
            }
            onAccepted: card.app.commit_device_name(card.app.device_name)
            onActiveFocusChanged: {
                if (activeFocus)
                    card.app.settings_feedback = qsTr("设备名称用于让其他设备识别这台设备。")
            }
            MouseArea {
                id: name_hover
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                hoverEnabled: true
            }
            TooltipOverlayArea {
                area: name_hover
                text: qsTr("设置其他设备看到的本机名称。")
            }
        }
        SettingsIconButton {
            id: confirm
            objectName: "confirm_device_name_button"
            readonly property bool button_enabled: card.app.device_name !== card.app.saved_device_name && card.app.device_name_valid
            x: name_edit.x + name_edit.width + 16
            width: 40
            height: 40
            dark: card.dark
            acts: button_enabled
            glyph: "check"
            glyph_color: button_enabled ? card.app.accent_color : Theme.disabled_text(false)
            tooltip: qsTr("确认设备名称")
            onClicked: card.app.commit_device_name(card.app.device_name)
        }
    }

    SettingsSeparator { dark: card.dark; x: 18; y: card.layout.tops[2]; width: card.inner_width }

    Loader {
        id: identity_slot
        objectName: "identity_code_slot"
        active: card.app.connection_mode !== "lan"
        visible: active
        x: 18
        y: card.layout.tops[3]
        width: card.inner_width
        sourceComponent: IdentityCodeCard { window_root: card.app }
    }
    Loader {
        id: note_slot
        objectName: "lan_only_note_slot"
        active: card.app.connection_mode === "lan"
        visible: active
        x: 18
        y: card.layout.tops[4]
        width: card.inner_width
        sourceComponent: LanOnlyNote { dark: card.dark }
    }

    SettingsSeparator { dark: card.dark; x: 18; y: card.layout.tops[5]; width: card.inner_width }

    Item {
        objectName: "lan_discovery_row"
        x: 18
        y: card.layout.tops[6]
        width: card.inner_width
        height: card.lan_row_height
        SettingsTitleColumn {
            id: lan_titles
            dark: card.dark
            // A translation longer than the room beside the control wraps; the control keeps its place.
            width: parent.width - 62
            wrap: true
            height: parent.height
            title: qsTr("允许周围的人发现我")
            description: qsTr("允许同一局域网内的 RarorUvud 设备发现本机")
        }
        SettingsSwitch {
            label: lan_titles.title
            objectName: "lan_discovery_switch"
            x: lan_titles.width + 16
            dark: card.dark
            accent_color: card.app.accent_color
            accent_color_dark: card.app.accent_color_dark
            checked: card.app.allow_lan_discovery
            tooltip: qsTr("开启后，本机会出现在同一局域网的附近设备列表中。关闭后仍可发现其他设备。")
            onToggled: card.app.allow_lan_discovery = !checked
        }
    }

    SettingsSeparator { dark: card.dark; x: 18; y: card.layout.tops[7]; width: card.inner_width }

    // Hidden, the enhanced row keeps its place in the card.
    Item {
        objectName: "enhanced_discovery_row"
        visible: card.app.enhanced_discovery_flag
        x: 18
        y: card.layout.tops[8]
        width: card.inner_width
        height: card.enhanced_row_height
        clip: true
        SettingsTitleColumn {
            id: enhanced_titles
            dark: card.dark
            // A translation longer than the room beside the control wraps; the control keeps its place.
            width: parent.width - 62
            wrap: true
            height: parent.height
            title: qsTr("使用增强型设备发现")
            description: qsTr("开启后可以提高局域网设备的成功率(需要管理员权限)")
        }
        SettingsSwitch {
            label: enhanced_titles.title
            objectName: "enhanced_discovery_switch"
            x: enhanced_titles.width + 16
            enabled: !card.app.enhanced_discovery_applying
            dark: card.dark
            accent_color: card.app.accent_color
            accent_color_dark: card.app.accent_color_dark
            checked: card.app.enhanced_device_discovery
            tooltip: qsTr("开启增强型设备发现时检查防火墙规则；需要时请求管理员授权。")
            onToggled: card.app.enhanced_device_discovery = !checked
        }
    }

    // Every change of a switched value, whoever made it, is announced and handed to the glue.
    Connections {
        target: card.app
        function onAllow_lan_discoveryChanged() {
            card.app.settings_feedback = card.app.allow_lan_discovery ? qsTr("局域网设备发现已开启。") : qsTr("局域网设备发现已关闭。")
            card.app.settings_changed()
        }
        function onEnhanced_device_discoveryChanged() {
            card.app.settings_feedback = card.app.enhanced_device_discovery ? qsTr("增强型设备发现已开启。") : qsTr("增强型设备发现已关闭。")
            card.app.settings_changed()
        }
    }
}
