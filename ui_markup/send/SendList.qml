import QtQuick
import QtQuick.Controls
import Kavri

// The rows of the send list, stacked from the top; it scrolls vertically once more than five
// rows are listed and never sideways.
ListView {
    id: list
    objectName: "send_list"
    property var window_root
    property int row_count: 0
    width: window_root ? window_root.width - 260 : 0
    model: window_root ? window_root.attachments : null
    spacing: 0
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    ScrollBar.vertical: ScrollBar { objectName: "send_list_scroll_bar"; policy: ScrollBar.AsNeeded }
    ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AlwaysOff }
    delegate: SendListRow {
        window_root: list.window_root
        row: model
        row_position: index
        row_count: list.row_count
        width: list.width
    }
}
