import QtQuick

// The expanded entry's details: a 52 px indent, then one block per detail row, 6 px apart, each
// as high as its row says. The window's detail model holds only the one expanded entry's rows.
Item {
    id: list
    objectName: "HistoryDetailList"
    property Item card: null
    readonly property var window_root: card ? card.window_root : null

    Rectangle {
        objectName: "indent"
        width: 52
        height: list.height
        color: "transparent"
    }
    Rectangle {
        objectName: "container"
        x: 52
        width: Math.max(0, list.width - 52)
        height: list.height
        color: "transparent"
        border.width: 0

        Column {
            width: parent.width
            spacing: 6
            Repeater {
                objectName: "detail_repeater"
                model: list.window_root ? list.window_root.history_details : null
                delegate: HistoryDetailBlock {
                    required property var model
                    required property int index
                    window_root: list.window_root
                    row: model
                    row_index: index
                    width: list.width - 52
                }
            }
        }
    }
}
