import QtQuick
import Kavri

// A dialog's own button: "secondary" (outlined), "accent" (filled with the accent, with a disabled
// look while it may not act) or "danger" (red). The background follows the pointer over 120 ms;
// there is no pressed look. A click, or the default accessibility action, raises one callback.
Rectangle {
    id: button
    property var window_root
    property string look: "accent"
    property string label: ""
    property int font_size: 13
    property string tooltip_text: ""
    // Only the accent look can be inert; the other two always act.
    property bool active: true
    property color outline_color: Theme.outline
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property bool acts: look !== "accent" || active
    readonly property bool hovered: touch.containsMouse && acts
    readonly property color accent: window_root ? window_root.accent_color : Theme.default_accent
    readonly property color accent_dark: window_root ? window_root.accent_color_dark : Theme.default_accent_dark
    readonly property color hover_fill: Theme.hover_fill(dark)
    // The colour the background settles on; the drawn one follows it over 120 ms.
    readonly property color target_color: look === "secondary"
        ? (hovered ? hover_fill : Qt.rgba(hover_fill.r, hover_fill.g, hover_fill.b, 0))
        : look === "danger" ? (hovered ? Theme.danger_hover : Theme.danger)
        : !active ? Theme.inactive_fill(dark)
        : hovered ? accent_dark : accent
    readonly property color label_color: look === "secondary" ? Theme.primary_text(dark)
        : look === "danger" ? Theme.label_on_danger
        : !active ? Theme.inactive
        : Theme.on_accent(accent)
    // The width the label needs, for a translation longer than the button's own width.
    readonly property real fitted_width: Math.ceil(label_text.implicitWidth) + 16
    signal clicked()

    function press() {
        if (acts)
            clicked()
    }

    height: 36
    radius: 7
    border.width: look === "secondary" ? 1 : 0
    border.color: look === "secondary" ? outline_color : "transparent"
    color: target_color
    Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
    Accessible.role: Accessible.Button
    Accessible.name: label
    activeFocusOnTab: true
    Accessible.onPressAction: button.press()

    Text {
        id: label_text
        objectName: "label"
        x: 8
        width: button.width - 16
        height: button.height
        text: button.label
        textFormat: Text.PlainText
        font.pixelSize: button.font_size
        font.weight: 600
        color: button.label_color
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    // Stays hoverable while inert so that the tooltip still shows; clicks then do nothing.
    MouseArea {
        id: touch
        objectName: "area"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: button.acts ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: button.press()
    }
    Loader {
        objectName: "tooltip_slot"
        active: button.tooltip_text.length > 0
        visible: active
        anchors.fill: parent
        sourceComponent: DelayedToolTip { area: touch; text: button.tooltip_text }
    }
}
