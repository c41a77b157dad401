import QtQuick

// The filled dot in the ring of the chosen connection mode.
Rectangle {
    objectName: "ModeDot"
    property var window_root
    x: 5
    y: 5
    width: 10
    height: 10
    radius: 5
    color: window_root.accent_color
}
