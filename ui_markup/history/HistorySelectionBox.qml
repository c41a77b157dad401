import QtQuick
import Kavri
import "../js/Colors.js" as Colors

// The entry's check box in management mode; a click asks to toggle the entry's selection and
// the box follows the republished row.
Rectangle {
    id: slot
    objectName: "HistorySelectionBox"
    property Item card: null
    readonly property var window_root: card ? card.window_root : null
    readonly property bool dark: card ? card.dark : false
    // A card whose row just left may still be drawn for a moment with no fields.
    readonly property bool selected: card && card.row ? card.row.selected === true : false
    readonly property color accent: window_root ? window_root.accent_color : Theme.default_accent
    width: 42
    height: 42
    color: "transparent"
    // A check box named by its entry's title, for keys and screen readers.
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: card && card.row && card.row.title !== undefined ? card.row.title : ""
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: toggle()
    Accessible.onToggleAction: toggle()

    function toggle() {
        if (window_root && pointer_area.key.length > 0)
            window_root.toggle_history_selection(pointer_area.key)
    }

    Rectangle {
        objectName: "box"
        x: 10
        y: 10
        width: 22
        height: 22
        radius: 5
        border.width: 1
        border.color: slot.selected ? slot.accent : Theme.hairline(slot.dark)
        color: slot.selected ? slot.accent
             : pointer_area.containsMouse ? Theme.hover_fill(slot.dark)
             : Theme.panel(slot.dark)

        Loader {
            objectName: "check_slot"
            active: slot.selected
            visible: active
            x: 4
            y: 4
            width: 14
            height: 14
            sourceComponent: Image {
                objectName: "HistorySelectionCheck"
                sourceSize: Qt.size(14, 14)
                source: Colors.glyph("check", Qt.color(Theme.check_mark))
                Accessible.role: Accessible.Graphic
            }
        }
    }
    KeyedMouseArea {
        id: pointer_area
        objectName: "pointer_area"
        width: 42
        height: 42
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        key: slot.card && slot.card.row && slot.card.row.id !== undefined ? slot.card.row.id : ""
        onActivated: id => { if (slot.window_root) slot.window_root.toggle_history_selection(id) }

        DelayedToolTip {
            objectName: "tooltip_area"
            area: pointer_area
            text: slot.selected ? qsTr("取消选择此条历史记录。") : qsTr("选择此条历史记录。")
            restart_on_move: true
        }
    }
}
