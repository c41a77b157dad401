import QtQuick
import Kavri

// The Pairing-code group's notice that the limit of open codes is reached.
Text {
    objectName: "PairingCodeLimitNotice"
    property var window_root
    width: window_root.width - 256
    text: Kz.format(qsTr("最多同时创建 {0} 个配对码，请关闭已有配对码或取消等待中的传输。"), [String(window_root.pairing_code_limit)])
    textFormat: Text.PlainText
    font.pixelSize: 11
    color: Theme.secondary_text(window_root.dark_mode)
    horizontalAlignment: Text.AlignLeft
    verticalAlignment: Text.AlignTop
    wrapMode: Text.WordWrap
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
