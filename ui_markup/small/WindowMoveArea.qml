import QtQuick

// The only way to move a frameless window: a press of the primary button here hands the drag
// to the window system.
MouseArea {
    enabled: true
    acceptedButtons: Qt.LeftButton
    onPressed: Window.window.startSystemMove()
}
