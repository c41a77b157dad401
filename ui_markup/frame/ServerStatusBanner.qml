import QtQuick

// A one-line notice about the rendezvous service, above the page.
Rectangle {
    id: banner
    property string text
    property bool dark: false
    // background, border, dot, text
    property var light_colors
    property var dark_colors
    readonly property var colors: dark ? dark_colors : light_colors
    height: 38
    radius: 8
    border.width: 1
    color: colors[0]
    border.color: colors[1]

    Rectangle {
        objectName: "status_dot"
        x: 12
        y: 15
        width: 8
        height: 8
        radius: 4
        color: banner.colors[2]
    }
    Text {
        objectName: "banner_text"
        x: 28
        width: banner.width - 38
        height: 38
        text: banner.text
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: 600
        maximumLineCount: 1
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        color: banner.colors[3]
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
