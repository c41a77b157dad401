import QtQuick

// "Active" in the row of the rendezvous server the application uses.
SettingsLabel {
    objectName: "ServerInUseMarker"
    property var window_root
    font.pixelSize: 11
    font.weight: Font.DemiBold
    color: window_root.accent_color
    text: qsTr("当前使用")
}
