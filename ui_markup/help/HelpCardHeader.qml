import QtQuick
import Kavri

// The header row of a network card: the tinted icon box, then the title over the description.
// At least 42 high; when the texts need less, their boxes share the rest equally.
Item {
    id: header
    property string prefix
    property var window_root
    property string glyph
    property string title
    property string description
    readonly property bool dark: window_root.dark_mode
    readonly property real title_need: title_text.need
    readonly property real description_need: description_text.need
    readonly property real height_need: Math.max(42, title_need + 4 + description_need)
    readonly property real share: (height_need - title_need - 4 - description_need) / 2

    objectName: prefix + "_header"
    height: height_need

    Rectangle {
        objectName: header.prefix + "_header_badge"
        x: 0
        y: 0
        width: 42
        height: 42
        radius: 11
        color: header.window_root.accent_color_tint
        HelpIcon {
            objectName: header.prefix + "_header_icon"
            x: 5
            y: 5
            width: 32
            height: 32
            glyph: header.glyph
            tint: header.window_root.accent_color
        }
    }
    Item {
        objectName: header.prefix + "_header_titles"
        x: 52
        y: 0
        width: header.width - 52
        height: header.height
        HelpText {
            id: title_text
            objectName: header.prefix + "_title"
            x: 0
            y: 0
            width: parent.width
            height: header.title_need + header.share
            text: header.title
            font.pixelSize: 15
            font.weight: 600
            color: Theme.primary_text(header.dark)
        }
        HelpText {
            id: description_text
            objectName: header.prefix + "_summary"
            x: 0
            y: title_text.height + 4
            width: parent.width
            height: header.description_need + header.share
            text: header.description
            font.pixelSize: 11
            color: Theme.secondary_text(header.dark)
        }
    }
}
