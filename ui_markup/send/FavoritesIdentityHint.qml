import QtQuick
import Kavri

// The Favorites group's hint while it holds no device: how a device becomes a favourite.
Text {
    objectName: "FavoritesIdentityHint"
    property var window_root
    width: window_root.width - 256
    height: 40
    text: qsTr("输入对方在设置中分享的 10 位身份码，验证并命名后会显示在这里。")
    textFormat: Text.PlainText
    font.pixelSize: 12
    color: Theme.secondary_text(window_root.dark_mode)
    horizontalAlignment: Text.AlignLeft
    verticalAlignment: Text.AlignVCenter
    wrapMode: Text.WordWrap
    elide: Text.ElideNone
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
