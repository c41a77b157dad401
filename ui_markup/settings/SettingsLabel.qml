import QtQuick
import Kavri

// One text of the Settings page: single line unless told otherwise, plain text, in the primary or
// secondary text colour of the palette.
Text {
    property bool dark: false
    property bool secondary: false
    textFormat: Text.PlainText
    color: secondary ? Theme.secondary_text(dark) : Theme.primary_text(dark)
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
