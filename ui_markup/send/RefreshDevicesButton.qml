import QtQuick

// The Nearby group's header action: asks for a refresh; its arrows turn while one runs.
GroupActionButton {
    objectName: "RefreshDevicesButton"
    label: qsTr("刷新设备")
    tooltip: qsTr("刷新附近设备列表。")
    icon: "refresh"
    icon_rotation: window_root.discovering_devices ? window_root.discovery_angle : 0
    onClicked: window_root.refresh_devices()
}
