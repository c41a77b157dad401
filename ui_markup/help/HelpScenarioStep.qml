import QtQuick
import Kavri

// A numbered step of a scenario card: the round badge at the row's top left, the text beside it.
Item {
    id: row
    property string number
    property string text
    property color accent
    property color text_color
    readonly property real text_need: step_text.need

    Rectangle {
        objectName: "card_step_circle"
        x: 0
        y: 0
        width: 20
        height: 20
        radius: 10
        color: row.accent
        Text {
            objectName: "card_step_number"
            x: (20 - width) / 2
            y: (20 - height) / 2
            width: implicitWidth
            height: implicitHeight
            text: row.number
            textFormat: Text.PlainText
            font.pixelSize: 10
            font.weight: 600
            color: Theme.step_number
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
    HelpText {
        id: step_text
        objectName: "card_step_text"
        x: 28
        y: 0
        width: row.width - 28
        height: row.height
        text: row.text
        font.pixelSize: 12
        color: row.text_color
    }
}
