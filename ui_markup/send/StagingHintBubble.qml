import QtQuick
import Kavri

// The one-time hint over the split send button: the arrow can send to staging. It takes no input.
Rectangle {
    id: bubble
    objectName: "StagingHintBubble"
    property var window_root
    width: 258
    height: 34
    radius: 8
    border.width: 1
    border.color: window_root.secondary_color
    color: window_root.accent_color_tint

    Text {
        objectName: "staging_hint_text"
        x: 8
        y: 0
        width: 242
        height: 34
        text: qsTr("点下拉箭头可以暂存发送，对方上线后取件")
        textFormat: Text.PlainText
        font.pixelSize: 10
        color: Theme.primary_text(bubble.window_root.dark_mode)
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        // The box stays 34 px high: a translation that needs more than two lines at this size is
        // shrunk until it fits.
        fontSizeMode: Text.VerticalFit
        minimumPixelSize: 7
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
