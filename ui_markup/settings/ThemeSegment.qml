import QtQuick
import Kavri

// One segment of the theme control: accent-filled while its theme is chosen, tinted under the
// pointer; a click (or its accessible press) chooses it, also when it is already chosen. The outer
// segments round their outer corners so that they follow the control's frame.
Item {
    id: segment
    property var window_root
    property string key
    property string label
    property string tooltip
    property string feedback
    readonly property var app: window_root
    readonly property bool selected: app.theme === key
    readonly property bool hovered: area.containsMouse
    property bool round_left: false
    property bool round_right: false
    readonly property color fill: selected ? (hovered ? app.accent_color_dark : app.accent_color)
        : hovered ? Theme.hover_fill(app.dark_mode) : "transparent"
    property color shown_fill: fill
    Behavior on shown_fill { ColorAnimation { duration: 140; easing.type: Easing.Linear } }
    signal select()
    // One of the three themes: a radio choice, so that a reader says which one is chosen.
    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: selected
    activeFocusOnTab: true
    Accessible.onPressAction: segment.select()
    Accessible.onToggleAction: segment.select()
    onSelect: {
        app.settings_feedback = feedback
        app.theme = key
        app.settings_changed()
    }

    Rectangle {
        objectName: "background"
        width: segment.width
        height: segment.height
        radius: segment.round_left || segment.round_right ? 6 : 0
        color: segment.shown_fill
    }
    Rectangle {
        visible: segment.round_left || segment.round_right
        x: segment.round_left ? segment.width / 2 : 0
        width: segment.width / 2
        height: segment.height
        color: segment.shown_fill
    }
    SettingsLabel {
        objectName: "label"
        width: segment.width
        height: segment.height
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 13
        font.weight: Font.Medium
        text: segment.label
        color: segment.selected ? Theme.on_accent(segment.app.accent_color) : Theme.primary_text(segment.app.dark_mode)
    }
    MouseArea {
        id: area
        objectName: "area"
        width: segment.width
        height: segment.height
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: segment.select()
    }
    TooltipOverlayArea {
        area: area
        text: segment.tooltip
    }
}
