import QtQuick
import Kavri

// The Pairing-code group's header action: creates a pairing code while the limit allows one more.
GroupActionButton {
    objectName: "CreatePairingCodeButton"
    label: qsTr("创建")
    button_enabled: window_root.pairing_codes_active < window_root.pairing_code_limit
    tooltip: button_enabled ? qsTr("创建一个临时配对码供发送。")
        : Kz.format(qsTr("最多同时创建 {0} 个配对码，请关闭已有配对码或取消等待中的传输。"), [String(window_root.pairing_code_limit)])
    icon: "plus"
    onClicked: window_root.create_room()
}
