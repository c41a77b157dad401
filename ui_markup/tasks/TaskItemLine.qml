import QtQuick
import Kavri
import "../js/BoxLayout.js" as BoxLayout

// One item of an expanded task: icon, name, detail and state word above a thin progress bar.
// It is drawn only under the card of the task it belongs to.
Item {
    id: line
    objectName: "TaskItemLine"
    property var window_root: null
    property var row: null
    property string card_id: ""
    property string status_label: ""
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property bool failed: row ? row.state === TaskState.Failed : false
    readonly property color muted_text: Theme.secondary_text(dark)
    visible: row ? row.row_id === card_id : card_id === ""
    height: row ? row.row_height : 0

    Item {
        id: top_row
        objectName: "top_row"
        width: line.width
        height: 22
        // The name takes what is left; when the line is narrow the name and the detail give way.
        readonly property var widths: BoxLayout.sizes(width, [
            BoxLayout.fixed(24),
            BoxLayout.cell(0, name_text.implicitWidth, Infinity, 1),
            BoxLayout.cell(0, detail_text.implicitWidth, detail_text.implicitWidth, 1),
            BoxLayout.fixed(status_text.implicitWidth)], 8)
        readonly property var starts: BoxLayout.starts(0, widths, 8)

        FileRowIcon {
            objectName: "item_icon"
            width: 24
            height: 22
            kind: line.row ? line.row.kind : ""
            name: line.row ? line.row.name : ""
            has_icon: line.row ? line.row.has_shell_icon : false
            icon: line.row && line.row.has_shell_icon ? line.row.shell_icon : ""
            accent: line.window_root ? line.window_root.accent_color : "transparent"
        }
        Text {
            id: name_text
            objectName: "name_text"
            x: top_row.starts[1]
            width: top_row.widths[1]
            height: 22
            text: line.row ? line.row.name : ""
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: 500
            color: Theme.primary_text(line.dark)
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            id: detail_text
            objectName: "detail_text"
            x: top_row.starts[2]
            width: top_row.widths[2]
            height: 22
            text: line.row ? line.row.detail : ""
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: line.muted_text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            id: status_text
            objectName: "status_text"
            x: top_row.starts[3]
            width: top_row.widths[3]
            height: 22
            text: line.status_label
            font.pixelSize: 11
            color: line.failed ? Theme.danger_text(line.dark) : line.muted_text
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Rectangle {
        id: track
        objectName: "item_track"
        y: 25
        width: line.width
        height: 4
        radius: 2
        color: Theme.task_divider(line.dark)

        Rectangle {
            objectName: "item_fill"
            width: track.width * (line.row ? line.row.fraction_done : 0)
            height: 4
            radius: 2
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: line.window_root ? line.window_root.accent_color : "transparent" }
                GradientStop { position: 1; color: line.window_root ? line.window_root.accent_color_dark : "transparent" }
            }
        }
    }
}
