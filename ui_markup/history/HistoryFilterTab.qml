import QtQuick
import Kavri

// One segment of the direction filter: selected while the window's filter is its key; a click
// asks for its key, the selection follows once the filter is republished.
Rectangle {
    id: tab
    property var window_root: null
    property string label: ""
    property string key: ""
    property string tooltip_text: ""
    // Which end of the frame the tab closes, so its fill follows the frame's rounded inner edge.
    property string rounded_side: ""
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property bool selected: window_root ? window_root.history_filter === key : false
    readonly property bool hovered: pointer_area.containsMouse
    readonly property color accent: window_root ? window_root.accent_color : Theme.default_accent
    readonly property color fill: selected ? (hovered ? window_root.accent_color_dark : accent)
                                           : (hovered ? Theme.hover_fill(dark) : "transparent")
    property color shown_fill: fill
    Behavior on shown_fill { ColorAnimation { duration: 140; easing.type: Easing.Linear } }

    height: 34
    color: "transparent"
    // One of the direction filters: a radio choice, so that a reader says which one is in force.
    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: selected
    activeFocusOnTab: true
    Accessible.onPressAction: tab.choose()
    Accessible.onToggleAction: tab.choose()

    function choose() {
        if (window_root)
            window_root.history_filter_changed(key)
    }

    // The frame's inner corners are 6 px round: the end tabs round their outer side, the rest
    // of each fill is square.
    Rectangle {
        objectName: "fill"
        anchors.fill: parent
        radius: tab.rounded_side.length > 0 ? 6 : 0
        color: tab.shown_fill
    }
    Rectangle {
        visible: tab.rounded_side.length > 0
        x: tab.rounded_side === "left" ? tab.width / 2 : 0
        width: tab.width / 2
        height: tab.height
        color: tab.shown_fill
    }
    readonly property real label_width: label_text.implicitWidth
    Text {
        id: label_text
        objectName: "label"
        anchors.fill: parent
        text: tab.label
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: 500
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: tab.selected ? Theme.on_accent(tab.accent)
                            : Theme.primary_text(tab.dark)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    MouseArea {
        id: pointer_area
        objectName: "pointer_area"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tab.choose()
    }
    DelayedToolTip {
        objectName: "tooltip_area"
        area: pointer_area
        text: tab.tooltip_text
        restart_on_move: true
    }
}
