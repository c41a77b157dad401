import QtQuick
import Kavri

// One client platform: its glyph(s) over its caption in a bordered box, 82 high. Hovering glides
// the background and border to the accent look in 140 ms; a click or the accessible press action
// raises `clicked` once.
Rectangle {
    id: button
    property var window_root
    property string label
    // The glyphs left to right, each {glyph, width, height}.
    property var glyphs: []
    readonly property bool hovered: area.containsMouse
    readonly property bool dark: window_root.dark_mode
    readonly property color accent: window_root.accent_color
    readonly property real slot_height: glyphs.reduce((tallest, g) => Math.max(tallest, g.height), 0)
    readonly property real slot_width: glyphs.reduce((sum, g) => sum + g.width, 0) + Math.max(0, glyphs.length - 1)
    readonly property real content_top: (82 - slot_height - 7 - caption.need) / 2
    signal clicked()

    height: 82
    radius: 10
    color: hovered ? (dark ? Theme.raised_dark : window_root.accent_color_tint) : Theme.panel(dark)
    border.width: 1
    border.color: hovered ? accent : Theme.hairline(dark)
    Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.Linear } }
    Behavior on border.color { ColorAnimation { duration: 140; easing.type: Easing.Linear } }

    Accessible.role: Accessible.Button
    Accessible.name: label
    activeFocusOnTab: true
    Accessible.onPressAction: button.clicked()

    Item {
        objectName: "icon_slot"
        x: 0
        y: button.content_top
        width: button.width
        height: button.slot_height
        Repeater {
            model: button.glyphs
            HelpIcon {
                required property var modelData
                required property int index
                objectName: "platform_glyph_" + index
                x: (button.width - button.slot_width) / 2 + button.glyphs.slice(0, index).reduce((sum, g) => sum + g.width + 1, 0)
                y: 0
                width: modelData.width
                height: modelData.height
                glyph: modelData.glyph
                tint: button.accent
            }
        }
    }
    HelpText {
        id: caption
        objectName: "label"
        x: 0
        y: button.content_top + button.slot_height + 7
        width: button.width
        height: need
        text: button.label
        font.pixelSize: 11
        font.weight: 600
        color: button.hovered ? button.accent : Theme.primary_text(button.dark)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    MouseArea {
        id: area
        objectName: "touch_area"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
