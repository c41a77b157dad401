import QtQuick
import Kavri
import QtQuick.Controls
import QtQuick.Controls.Universal

// The toolkit's push button dressed like the program's own outlined buttons: a transparent face
// with 7 px corners that tints under the pointer, a label in the primary text colour. It keeps the
// standard button's focus, keys and accessibility; keyboard focus shows as a 2 px accent outline.
// The outline is drawn dark enough to stand out from the card, and a disabled button fades its
// label and outline so that it reads as disabled in both themes.
Button {
    id: control
    readonly property var window_root: Window.window
    readonly property bool dark: window_root && window_root.dark_mode !== undefined ? window_root.dark_mode === true
                                                                                   : Universal.theme === Universal.Dark
    readonly property color accent: window_root && window_root.accent_color !== undefined ? window_root.accent_color : Theme.default_accent
    readonly property color hover_fill: Theme.hover_fill(dark)
    readonly property color outline: Theme.control_outline(dark)
    readonly property color label_color: !enabled ? Theme.disabled_label(dark) : Theme.primary_text(dark)

    font.pixelSize: 12
    font.weight: 600
    hoverEnabled: true

    contentItem: Text {
        objectName: "label"
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.label_color
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    background: Rectangle {
        objectName: "face"
        implicitWidth: 32
        implicitHeight: 32
        radius: 7
        color: control.enabled && control.hovered ? control.hover_fill
            : Qt.rgba(control.hover_fill.r, control.hover_fill.g, control.hover_fill.b, 0)
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? control.accent
            : control.enabled ? control.outline : Theme.hairline(control.dark)
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
    }
}
