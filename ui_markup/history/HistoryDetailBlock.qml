import QtQuick

// One detail slot: the text detail for the entry's combined "content" row, the file detail for
// any other row.
Rectangle {
    id: block
    objectName: "HistoryDetailBlock"
    property var window_root: null
    property var row: null
    property int row_index: 0
    // The children take this item through a name of their own (their "block" would shadow the id).
    readonly property Item this_block: block
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property bool is_content: row ? row.kind === "content" : false
    height: row ? row.row_height : 0
    color: "transparent"

    Loader {
        objectName: "text_detail_slot"
        active: block.is_content
        visible: active
        sourceComponent: HistoryTextDetail { block: this_block }
    }
    Loader {
        objectName: "file_detail_slot"
        active: !block.is_content
        visible: active
        sourceComponent: HistoryFileDetail { block: this_block }
    }
}
