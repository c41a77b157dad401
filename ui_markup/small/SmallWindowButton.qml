import QtQuick
import Kavri

// A button of the small windows: a rounded face whose background follows the pointer, a centred
// label of up to two lines elided at its end, one callback per click and an optional tooltip.
Rectangle {
    id: button
    property string label: ""
    property color label_color: Theme.primary_text(false)
    property int font_size: 12
    // Free space on each side of the label.
    property real label_inset: 8
    property color fill: "transparent"
    property color hover_fill: fill
    // Hover changes fade over 120 ms; palette changes always apply at once.
    property bool animated: true
    property string tooltip_text: ""
    // Whether the default accessibility action clicks the button.
    property bool press_action: true
    readonly property bool hovered: touch.containsMouse
    // The width the label needs with its insets, for a translation longer than the button.
    readonly property real fitted_width: Math.ceil(label_text.implicitWidth) + 2 * label_inset
    signal clicked()

    // 0 shows the fill, 1 the hover fill; only this share is animated.
    property real hover_share: hovered ? 1 : 0
    Behavior on hover_share {
        enabled: button.animated
        NumberAnimation { duration: 120; easing.type: Easing.Linear }
    }

    // Blends with premultiplied alpha, so that a fade from transparent does not pass through black.
    function blend(a, b, t) {
        var alpha = a.a * (1 - t) + b.a * t
        if (alpha <= 0)
            return Qt.rgba(0, 0, 0, 0)
        function channel(x, y) { return (x * a.a * (1 - t) + y * b.a * t) / alpha }
        return Qt.rgba(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), alpha)
    }

    color: hover_share <= 0 ? fill : hover_share >= 1 ? hover_fill : blend(fill, hover_fill, hover_share)
    Accessible.role: Accessible.Button
    Accessible.name: label
    activeFocusOnTab: true
    Accessible.onPressAction: if (button.press_action) button.clicked()

    WindowText {
        id: label_text
        objectName: "label"
        x: button.label_inset
        width: button.width - 2 * button.label_inset
        height: button.height
        text: button.label
        font.pixelSize: button.font_size
        font.weight: 600
        color: button.label_color
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        // A translation longer than a narrow button gets a second line before an ellipsis.
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    MouseArea {
        id: touch
        objectName: "area"
        anchors.fill: parent
        enabled: true
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    Loader {
        objectName: "tooltip_slot"
        active: button.tooltip_text.length > 0
        anchors.fill: parent
        sourceComponent: DelayedToolTip { area: touch; text: button.tooltip_text; restart_on_move: true }
    }
}
