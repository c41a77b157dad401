import QtQuick
import QtQuick.Controls

// An announcement window's root, filled once before it is shown.
ApplicationWindow {
    id: root
    objectName: "AnnouncementWindow"
    property QtObject glue: null
    property color accent_color: "#0f766e"
    property color accent_color_dark: "#0b5e55"
    property bool dark_mode: false
    property string priority_label: ""
    property bool dismissible: true
    property string announcement_title: ""
    property string content: ""
    property var links: null

    signal dismiss()
    signal open_link(string url)

    title: announcement_title
    color: dark_mode ? "#182229" : "#ffffff"
    background: null
    width: 440
    height: 320
}
