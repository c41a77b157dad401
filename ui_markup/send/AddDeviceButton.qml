import QtQuick

// The Favorites group's header action: opens the add-device dialog with its fields cleared.
GroupActionButton {
    id: add_button
    objectName: "AddDeviceButton"
    label: qsTr("添加常用设备")
    tooltip: qsTr("添加远程设备")
    icon: "plus"
    onClicked: {
        window_root.add_device_code = ""
        window_root.add_device_pending = false
        window_root.add_device_status = ""
        window_root.add_device_verifying = false
        window_root.show_add_device_dialog = true
    }
}
