import QtQuick
import Kavri

// One way of sending in the send-mode drop-down: a title over a one-line explanation; a click
// chooses it while it is possible.
Rectangle {
    id: row
    property var window_root
    property string title
    property string subtitle
    // The staging row's explanation wraps; the direct row's stays on one line.
    property bool wraps: false
    property bool row_enabled: false
    readonly property bool dark: window_root.dark_mode
    // Both cells get at least what their text needs and share the rest equally.
    readonly property real spare: Math.max(0, height - 3 - title_text.implicitHeight - subtitle_text.implicitHeight)
    signal chosen()
    x: 9
    width: 268
    radius: 8
    border.width: 0
    color: row_enabled && row_area.containsMouse ? window_root.accent_color_tint : Qt.rgba(0, 0, 0, 0)
    Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
    activeFocusOnTab: row_enabled
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.onPressAction: if (row.row_enabled) row.chosen()
    // Inside the modal drop-down the keys never reach the window, so the row takes its own.
    Keys.onReturnPressed: if (row.row_enabled) row.chosen()
    Keys.onEnterPressed: if (row.row_enabled) row.chosen()
    Keys.onSpacePressed: if (row.row_enabled) row.chosen()

    Text {
        id: title_text
        objectName: "title"
        x: 10
        y: 0
        width: 258
        height: implicitHeight + row.spare / 2
        text: row.title
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: 600
        color: Theme.primary_text(row.dark)
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        id: subtitle_text
        objectName: "subtitle"
        x: 10
        y: title_text.height + 3
        width: 258
        height: implicitHeight + row.spare / 2
        text: row.subtitle
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: Theme.secondary_text(row.dark)
        verticalAlignment: Text.AlignVCenter
        wrapMode: row.wraps ? Text.WordWrap : Text.NoWrap
        maximumLineCount: row.wraps ? 3 : 1
        // The drop-down never grows: a longer one-line text ends in an ellipsis inside it.
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    MouseArea {
        id: row_area
        objectName: "area"
        x: 0
        y: 0
        width: row.width
        height: row.height
        enabled: true
        hoverEnabled: true
        cursorShape: row.row_enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: {
            if (row.row_enabled)
                row.chosen()
        }
    }
}
