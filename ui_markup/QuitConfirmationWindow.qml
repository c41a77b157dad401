import QtQuick
import QtQuick.Controls

// The quit-confirmation window's root.
ApplicationWindow {
    id: root
    objectName: "QuitConfirmationWindow"
    property QtObject glue: null
    property color accent_color: "#0f766e"
    property color accent_color_dark: "#0b5e55"
    property color accent_color_tint: "#f0faf8"
    property bool dark_mode: false

    signal confirm_quit()
    signal keep_using()

    title: qsTr("确认退出？")
    color: dark_mode ? "#182229" : "#ffffff"
    background: null
    width: 400
    height: 200
}
