import QtQuick

// A text of the update dialog: plain, one line unless wrapped, at the top left of its box.
Text {
    textFormat: Text.PlainText
    verticalAlignment: Text.AlignTop
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
