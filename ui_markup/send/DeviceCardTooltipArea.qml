import QtQuick
import Kavri

// A favourite card's tooltip over the whole card: when it can be chosen. It watches the pointer
// through the card itself, so it counts the pointer over every part of the card, the more button
// included, and every click and hover still goes to the card and its children.
Item {
    id: area
    objectName: "DeviceCardTooltipArea"
    property var window_root
    property var card
    width: 120
    height: 110

    DelayedToolTip {
        objectName: "card_tooltip"
        area: area.card
        text: qsTr("在线时选择此设备；离线设备会保留在常用列表。")
        restart_on_move: true
    }
}
