import QtQuick
import Kavri

// The status line of a pairing-code card: how long the code stays valid, or that it is created.
Text {
    objectName: "PairingCodeText"
    property var window_root
    property var card
    width: 116
    height: 17
    text: card.row ? card.row.status_text : ""
    textFormat: Text.PlainText
    font.pixelSize: 9
    color: Theme.secondary_text(window_root.dark_mode)
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    wrapMode: Text.NoWrap
    maximumLineCount: 1
    elide: Text.ElideRight
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
