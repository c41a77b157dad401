import QtQuick

// In place of the identity code while only the LAN is used: no identity code is involved.
SettingsLabel {
    objectName: "LanOnlyNote"
    secondary: true
    wrapMode: Text.WordWrap
    font.pixelSize: 11
    text: qsTr("局域网模式通过设备发现连接，不使用身份码。")
}
