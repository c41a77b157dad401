import QtQuick

// One text of the Settings page: single line unless told otherwise, plain text, in the primary or
// secondary text colour of the palette.
Text {
    property bool dark: false
    property bool secondary: false
    textFormat: Text.PlainText
    color: secondary ? (dark ? "#a0b0b7" : "#6b7280") : (dark ? "#e5edf0" : "#111827")
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
