import QtQuick
import Kavri

// One file, folder or image item of an expanded entry: icon, name and summary, the rename note
// and the reveal button when they apply; a double-click opens the item.
Rectangle {
    id: detail
    objectName: "HistoryFileDetail"
    property Item block: null
    // The children take this item through a name of their own (their "detail" would shadow the id).
    readonly property Item this_detail: detail
    readonly property var window_root: block ? block.window_root : null
    readonly property var row: block ? block.row : null
    readonly property bool dark: block ? block.dark : false
    readonly property int row_height: row ? row.row_height : 0
    readonly property string note: row ? row.note : ""
    readonly property string path: row ? row.path : ""
    // The row records whether the item was missing when it was built; this is its one inverse.
    readonly property bool file_exists: row ? !row.file_missing : false
    readonly property bool note_shown: note.length > 0
    readonly property real reveal_x: width - 8 - 36
    readonly property real note_x: (file_exists ? reveal_x - 10 : width - 8) - 28
    readonly property real text_width: Math.max(0, width - 50 - (note_shown ? 38 : 0) - (file_exists ? 46 : 0))

    x: 12
    width: block ? block.width - 24 : 0
    height: row_height
    color: pointer_area.containsMouse ? Theme.row_hover_fill(dark) : "transparent"

    Loader {
        objectName: "divider_slot"
        active: detail.row ? detail.row.show_divider : false
        visible: active
        x: 8
        y: detail.row_height - 1
        width: Math.max(0, detail.width - 16)
        height: 1
        sourceComponent: HistoryDetailDivider { dark: detail.dark }
    }
    FileRowIcon {
        objectName: "file_icon"
        x: 8
        height: detail.row_height
        kind: detail.row ? detail.row.kind : ""
        name: detail.row ? detail.row.name : ""
        has_icon: detail.row ? detail.row.has_shell_icon : false
        icon: detail.row ? detail.row.shell_icon : ""
        accent: detail.window_root ? detail.window_root.accent_color : Theme.default_accent
    }
    Column {
        objectName: "text_column"
        x: 42
        width: detail.text_width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            objectName: "name_text"
            width: parent.width
            text: detail.row ? detail.row.name : ""
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: 500
            color: Theme.primary_text(detail.dark)
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "summary_text"
            width: parent.width
            text: detail.row ? detail.row.file_summary : ""
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.secondary_text(detail.dark)
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    // Under the note badge, which takes the pointer first wherever it sits.
    KeyedMouseArea {
        id: pointer_area
        objectName: "pointer_area"
        width: Math.max(0, detail.width - 52)
        height: detail.row_height
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        key: detail.path
        onDouble_activated: path => {
            if (path.length > 0 && detail.window_root)
                detail.window_root.open_item(path)
        }

        DelayedToolTip {
            objectName: "tooltip_area"
            area: pointer_area
            text: qsTr("双击打开此文件或文件夹。")
            restart_on_move: true
        }
    }
    Loader {
        objectName: "note_slot"
        active: detail.note_shown
        visible: active
        x: detail.note_x
        width: 28
        height: detail.row_height
        sourceComponent: HistoryRenameNote { detail: this_detail }
    }
    Loader {
        objectName: "reveal_slot"
        active: detail.file_exists
        visible: active
        x: detail.reveal_x
        width: 36
        height: detail.row_height
        sourceComponent: HistoryRevealButton { detail: this_detail }
    }
}
