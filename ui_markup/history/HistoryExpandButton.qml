import QtQuick
import Kavri
import "../js/Colors.js" as Colors

// Opens or closes the entry's details; the chevron turns with the republished expanded state.
Rectangle {
    id: button
    objectName: "HistoryExpandButton"
    property Item card: null
    readonly property var window_root: card ? card.window_root : null
    readonly property bool dark: card ? card.dark : false
    readonly property bool expanded: card ? card.expanded : false
    readonly property string tooltip_text: expanded ? qsTr("折叠本次传输详情") : qsTr("展开本次传输详情")
    width: 32
    height: 32
    radius: 16
    color: pointer_area.containsMouse ? (dark ? Theme.raised_dark : (window_root ? window_root.accent_color_tint : "transparent")) : "transparent"
    Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.Linear } }
    Accessible.role: Accessible.Button
    Accessible.name: tooltip_text
    activeFocusOnTab: true
    Accessible.onPressAction: button.toggle(pointer_area.key)

    function toggle(id) {
        if (window_root)
            window_root.toggle_history_row(id)
    }

    Item {
        objectName: "rotation"
        x: 7
        y: 7
        width: 18
        height: 18
        rotation: button.expanded ? 180 : 0
        transformOrigin: Item.Center
        Behavior on rotation { NumberAnimation { duration: 180; easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] } }
        Image {
            objectName: "chevron"
            width: 18
            height: 18
            sourceSize: Qt.size(18, 18)
            source: Colors.glyph("task_chevron", Qt.color(Theme.chevron(button.dark)))
            Accessible.role: Accessible.Graphic
        }
    }
    KeyedMouseArea {
        id: pointer_area
        objectName: "pointer_area"
        width: 32
        height: 32
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        key: button.card && button.card.row ? button.card.row.id : ""
        onActivated: id => button.toggle(id)
    }
    DelayedToolTip {
        objectName: "tooltip_area"
        area: pointer_area
        text: button.tooltip_text
        restart_on_move: true
    }
}
