import QtQuick
import Kavri
import "../js/Colors.js" as Colors

// One custom relay server: its address as saved and a cross that removes it by its position.
Item {
    id: row
    objectName: "RelayRowView"
    property var window_root
    property string url: ""
    property int row_index: 0
    readonly property bool dark: window_root.dark_mode
    readonly property bool hovered: remove_area.containsMouse
    readonly property color cross_color: Theme.danger_text(dark)
    implicitWidth: 8 + 32
    implicitHeight: 34

    SettingsLabel {
        objectName: "relay_url"
        dark: row.dark
        secondary: true
        width: Math.max(0, row.width - 40)
        height: 34
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        font.pixelSize: 12
        text: row.url
    }
    Rectangle {
        id: remove_button
        objectName: "remove_relay_button"
        x: row.width - 32
        width: 32
        height: 32
        radius: 8
        color: row.hovered ? Theme.relay_remove_hover(row.dark) : "transparent"
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.Linear } }
        Accessible.role: Accessible.Button
        Accessible.name: tooltip_area.text
        activeFocusOnTab: true
        Accessible.onPressAction: row.window_root.remove_custom_relay(row.row_index)
        Image {
            objectName: "icon"
            x: 7
            y: 7
            width: 18
            height: 18
            sourceSize: Qt.size(18, 18)
            source: Colors.glyph("task_cross", row.cross_color)
            Accessible.role: Accessible.Graphic
        }
        MouseArea {
            id: remove_area
            objectName: "area"
            width: 32
            height: 32
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: row.window_root.remove_custom_relay(row.row_index)
        }
        TooltipOverlayArea {
            id: tooltip_area
            area: remove_area
            text: qsTr("删除此中继服务器")
        }
    }
}
