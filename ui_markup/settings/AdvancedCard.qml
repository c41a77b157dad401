import QtQuick
import Kavri
import "SettingsStyle.js" as Style

// Card 6: the close-window choice where a tray exists and the transfer-log row once revealed.
SettingsCard {
    id: card
    objectName: "advanced_card"
    property var window_root
    readonly property var app: window_root
    readonly property real inner_width: width - 36
    dark: app.dark_mode

    readonly property var layout: Style.stack(18, [title.implicitHeight,
        close_slot.active ? close_slot.implicitHeight : null,
        separator_a.active ? 1 : null,
        separator_b.active ? 1 : null,
        logs_slot.active ? logs_slot.implicitHeight : null], 8)
    implicitHeight: layout.end + 18

    SettingsLabel {
        id: title
        objectName: "advanced_title"
        dark: card.dark
        x: 18
        y: card.layout.tops[0]
        font.pixelSize: 15
        font.weight: Font.DemiBold
        text: qsTr("高级设置")
    }
    Loader {
        id: close_slot
        objectName: "close_behaviour_slot"
        active: card.app.tray_supported
        visible: active
        x: 18
        y: card.layout.tops[1]
        width: card.inner_width
        sourceComponent: CloseBehaviourRow { window_root: card.app }
    }
    Loader {
        id: separator_a
        objectName: "advanced_separator_a_slot"
        active: card.app.tray_supported
        visible: active
        x: 18
        y: card.layout.tops[2]
        width: card.inner_width
        height: 1
        sourceComponent: AdvancedSeparator { dark: card.dark }
    }
    Loader {
        id: separator_b
        objectName: "advanced_separator_b_slot"
        active: card.app.transfer_logs_available
        visible: active
        x: 18
        y: card.layout.tops[3]
        width: card.inner_width
        height: 1
        sourceComponent: AdvancedSeparator { dark: card.dark }
    }
    Loader {
        id: logs_slot
        objectName: "transfer_logs_slot"
        active: card.app.transfer_logs_available
        visible: active
        x: 18
        y: card.layout.tops[4]
        width: card.inner_width
        sourceComponent: TransferLogsRow { window_root: card.app }
    }
}
