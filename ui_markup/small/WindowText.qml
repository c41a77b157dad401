import QtQuick

// A text of the small windows: plain text in their font family, exposed as static text.
Text {
    textFormat: Text.PlainText
    font.family: "Segoe UI"
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
