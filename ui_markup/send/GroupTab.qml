import QtQuick
import Kavri

// One tab of the device group strip: a label over a face that shows whether the tab's group is
// the one shown and whether the pointer is over it. The first and last tabs round their outer
// corners so that the face keeps inside the strip's rounded outline.
Item {
    id: tab
    property var window_root
    property string label: ""
    property bool active: false
    // Which outer corners follow the strip's outline: "left", "right" or "".
    property string rounded_side: ""
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property bool hovered: touch.containsMouse
    // The label's own width, without the padding that keeps an elided label off the tab's edges.
    readonly property real label_width: label_text.implicitWidth - label_text.leftPadding - label_text.rightPadding
    readonly property color face_color: active ? (hovered ? window_root.accent_color_dark : window_root.accent_color)
        : hovered ? Theme.hover_fill(dark) : Qt.rgba(0, 0, 0, 0)
    signal activated()

    height: 30
    // One of the device groups: a radio choice, so that a reader says which group is shown.
    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: active
    activeFocusOnTab: true
    Accessible.onPressAction: tab.activated()
    Accessible.onToggleAction: tab.activated()

    // The face: a rectangle rounded on the outer side (6 px, inside the strip's 1 px border)
    // with a square patch over its inner side.
    Rectangle {
        objectName: "face"
        x: 0
        y: 0
        width: tab.width
        height: tab.height
        radius: tab.rounded_side.length > 0 ? 6 : 0
        border.width: 0
        color: tab.face_color
        Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.Linear } }
    }
    Rectangle {
        objectName: "face_patch"
        visible: tab.rounded_side.length > 0
        x: tab.rounded_side === "left" ? 6 : 0
        y: 0
        width: Math.max(0, tab.width - 6)
        height: tab.height
        border.width: 0
        color: tab.face_color
        Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.Linear } }
    }
    Text {
        id: label_text
        objectName: "label"
        x: 0
        y: 0
        width: tab.width
        height: tab.height
        text: tab.label
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: 500
        color: tab.active ? Theme.on_accent(tab.window_root.accent_color)
            : Theme.primary_text(tab.dark)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        // Some translations are wider than the fixed tab: elided inside it, never over the next.
        leftPadding: 4
        rightPadding: 4
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    MouseArea {
        id: touch
        objectName: "area"
        x: 0
        y: 0
        width: tab.width
        height: tab.height
        enabled: true
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tab.activated()
    }
}
