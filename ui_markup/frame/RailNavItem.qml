import QtQuick
import "../js/Colors.js" as Colors
import Kavri

// One page entry of the rail: selected while its page is shown, lighter under the pointer.
Item {
    id: nav_item
    property string key
    property string label
    property string tooltip_text
    property bool has_badge_cell: false
    property int badge_count: 0
    property bool selected: false
    property bool dark: false
    property color accent
    readonly property bool hovered: click_area.containsMouse
    readonly property color icon_tint: selected ? accent : Theme.secondary_text(dark)
    signal clicked()
    width: 156
    height: 36
    activeFocusOnTab: true
    Accessible.role: Accessible.PageTab
    Accessible.name: label
    Accessible.description: tooltip_text
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: nav_item.clicked()

    // The 2 px blur of the selected entry's shadow is drawn as its offset outline.
    Rectangle {
        objectName: "shadow"
        y: 1
        width: nav_item.width
        height: nav_item.height
        radius: 8
        color: nav_item.selected ? Colors.qml(Theme.rail_selection_shade) : "transparent"
    }

    Rectangle {
        id: face
        objectName: "face"
        width: nav_item.width
        height: nav_item.height
        radius: 8
        color: nav_item.selected ? Theme.panel(nav_item.dark) : nav_item.hovered ? Theme.rail_hover_fill(nav_item.dark) : "transparent"
        border.width: nav_item.selected ? 1 : 0
        border.color: Theme.hairline(nav_item.dark)

        Item {
            objectName: "RailNavRow"
            x: 0
            y: 8
            width: 156
            height: 20

            Item {
                objectName: "icon_box"
                x: 10
                width: 20
                height: 20
                Image {
                    objectName: "icon"
                    x: 1
                    y: 1
                    width: 18
                    height: 18
                    sourceSize: Qt.size(18, 18)
                    source: Colors.glyph(nav_item.key, nav_item.icon_tint)
                    Accessible.role: Accessible.Graphic
                }
            }
            Text {
                id: label_text
                objectName: "label"
                x: 39
                height: 20
                text: nav_item.label
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: nav_item.selected ? 600 : 500
                verticalAlignment: Text.AlignVCenter
                color: Theme.primary_text(nav_item.dark)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "filler"
                visible: nav_item.has_badge_cell
                x: label_text.x + label_text.width + 9
                width: Math.max(0, (badge_slot.active ? 127 : 156) - x)
                height: 20
                text: ""
                Accessible.role: Accessible.StaticText
            }
            Loader {
                id: badge_slot
                objectName: "badge_slot"
                active: nav_item.has_badge_cell && nav_item.badge_count > 0
                x: 136
                y: 0
                width: 20
                height: 20
                sourceComponent: RailBadge { count: nav_item.badge_count }
            }
        }

        MouseArea {
            id: click_area
            objectName: "click_area"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: nav_item.clicked()
        }

        DelayedToolTip {
            objectName: "tooltip"
            area: click_area
            text: nav_item.tooltip_text
            restart_on_move: true
        }
    }
}
