import QtQuick
import Kavri
import "../js/BoxLayout.js" as BoxLayout

// One transfer task: state, method and partner in the header with the task's buttons, its
// status detail, a progress bar, the progress and counts lines and, while expanded, its items.
Rectangle {
    id: card
    objectName: "TaskCard"
    property var window_root: null
    // The task's row of the transfers model.
    property var row: null

    signal cancel_task(string task_id)
    signal open_location(string path)
    signal toggle_task(string task_id)

    // Every field read through a guard: the row is gone for a moment while the list tears down.
    readonly property string task_id: row ? row.id : ""
    readonly property string direction: row ? row.direction : ""
    // A `TaskState` value.
    readonly property int task_state: row ? row.state : TaskState.None
    readonly property string state_icon: row ? row.state_icon : ""
    readonly property bool show_progress: row ? row.show_progress : false
    readonly property bool can_open_location: row ? row.can_open_location : false
    readonly property int item_count: row ? row.item_count : 0
    readonly property bool expanded: row ? row.expanded : false
    readonly property int detail_height: row ? row.detail_height : 0
    readonly property real fraction_done: row ? row.fraction_done : 0
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property color accent: window_root ? window_root.accent_color : "transparent"
    readonly property color accent_dark: window_root ? window_root.accent_color_dark : "transparent"
    readonly property bool is_send: direction === "sent"
    readonly property var items: window_root ? (is_send ? window_root.send_task_items : window_root.receive_task_items) : null

    readonly property bool cancelling: task_state === TaskState.Cancelling
    readonly property bool direction_icon_shown: state_icon === "transferring" && !cancelling
    readonly property bool status_icon_shown: task_state !== TaskState.None && (state_icon !== "transferring" || cancelling)
    readonly property bool cancel_shown: task_state !== TaskState.Complete && task_state !== TaskState.Failed && !cancelling
                                         && task_state !== TaskState.Cancelled && task_state !== TaskState.Declined

    readonly property string counts_line: {
        var files = row ? !row.counts_items : false
        var template = files ? qsTr("共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个") : qsTr("共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个")
        // The forms for a singular total, a singular remainder, or both.
        var singular = files
            ? { "0": qsTr("共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:0"), "2": qsTr("共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:2"),
                "0,2": qsTr("共 {0} 个文件 · 已完成 {1} 个 · 还剩 {2} 个 #one:0,2") }
            : { "0": qsTr("共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:0"), "2": qsTr("共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:2"),
                "0,2": qsTr("共 {0} 个项目 · 已完成 {1} 个 · 还剩 {2} 个 #one:0,2") }
        return Kz.format(template, row ? [row.total_count, row.completed_count, row.remaining_count] : ["", "", ""], singular)
    }

    // The card's inner width: the list less 16 px each side, less 8 px of padding each side.
    readonly property real inner_width: Math.max(0, width - 16)
    readonly property color muted_text: Theme.secondary_text(dark)
    readonly property color strong_text: Theme.strong_text(dark)

    width: window_root ? window_root.list_width - 32 : 18
    // Expanding and collapsing move the card's height over 220 ms.
    property real expansion_height: expanded ? 136 + detail_height : 136
    Behavior on expansion_height {
        NumberAnimation {
            duration: 220
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
    }
    // Counts broken over more lines take those lines more, at once: they break and join again
    // as the numbers grow during a transfer, and an animation each time would make the card bob
    // and the window redraw all along. A first part that is itself too long for the column (the
    // German "50000 von 50000 Elementen abgeschlossen") takes a third line, so that the last part
    // is still read.
    height: expansion_height + (bottom_line.counts_broken
                                ? counts_text.implicitHeight - bottom_line.counts_line_height + 2 : 0)
    radius: 10
    color: Theme.task_card(dark)
    border.width: 1
    border.color: Theme.task_card_border(dark)
    clip: true

    // The content column: header, detail, progress bar, bottom line and the item list; the
    // rows that hold text share what the card's height leaves over.
    Item {
        id: content
        x: 8
        y: 8
        width: card.inner_width
        height: Math.max(0, card.height - 16)
        readonly property var heights: BoxLayout.sizes(height, [
            BoxLayout.fixed(32),
            BoxLayout.cell(detail_text.implicitHeight, detail_text.implicitHeight, Infinity, 1),
            BoxLayout.fixed(6),
            BoxLayout.cell(bottom_line.natural_height, bottom_line.natural_height, Infinity, 1)].concat(
            item_list_slot.active ? [BoxLayout.fixed(card.detail_height)] : []), 6)
        readonly property var tops: BoxLayout.starts(0, heights, 6)

        Item {
            id: header_row
            objectName: "header_row"
            width: content.width
            height: 32
            // Cells in order; an absent child contributes neither a cell nor spacing.
            readonly property var cells: [
                { item: direction_slot, shown: card.direction_icon_shown, cell: BoxLayout.fixed(18) },
                { item: status_slot, shown: card.status_icon_shown, cell: BoxLayout.fixed(18) },
                { item: method_slot, shown: card.show_progress, cell: BoxLayout.fixed(18) },
                { item: partner_text, shown: true, cell: BoxLayout.cell(0, Math.min(partner_text.implicitWidth, 280), 280, 0) },
                { item: summary_text, shown: true, cell: BoxLayout.cell(0, 0, Infinity, 1) },
                { item: time_text, shown: true, cell: BoxLayout.fixed(time_text.implicitWidth) },
                { item: open_slot, shown: card.can_open_location, cell: BoxLayout.fixed(30) },
                { item: expand_slot, shown: card.item_count > 0, cell: BoxLayout.fixed(32) },
                { item: cancel_slot, shown: card.cancel_shown, cell: BoxLayout.fixed(30) }
            ]
            readonly property var shown_cells: cells.filter(c => c.shown)
            readonly property var widths: BoxLayout.sizes(width, shown_cells.map(c => c.cell), 10)
            readonly property var starts: BoxLayout.starts(0, widths, 10)
            function x_of(item) {
                for (var i = 0; i < shown_cells.length; ++i) {
                    if (shown_cells[i].item === item)
                        return starts[i]
                }
                return 0
            }
            function width_of(item) {
                for (var i = 0; i < shown_cells.length; ++i) {
                    if (shown_cells[i].item === item)
                        return widths[i]
                }
                return 0
            }

            Loader {
                id: direction_slot
                objectName: "direction_slot"
                active: card.direction_icon_shown
                x: header_row.x_of(this)
                y: 7
                sourceComponent: TransferDirectionIcon {
                    objectName: "direction_icon"
                    direction: card.direction
                    color: card.accent
                }
            }
            Loader {
                id: status_slot
                objectName: "status_slot"
                active: card.status_icon_shown
                x: header_row.x_of(this)
                y: 7
                sourceComponent: TransferStatusIcon {
                    objectName: "status_icon"
                    status: card.state_icon
                }
            }
            Loader {
                id: method_slot
                objectName: "method_slot"
                active: card.show_progress
                x: header_row.x_of(this)
                y: 7
                sourceComponent: TransferMethodIcon {
                    objectName: "method_icon"
                    route: card.row ? card.row.route : Route.Unknown
                }
            }
            Text {
                id: partner_text
                objectName: "partner_text"
                x: header_row.x_of(this)
                width: header_row.width_of(this)
                height: 32
                text: card.row ? card.row.partner_name : ""
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: 500
                color: Theme.primary_text(card.dark)
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                id: summary_text
                objectName: "summary_text"
                x: header_row.x_of(this)
                width: header_row.width_of(this)
                height: 32
                text: card.row ? card.row.summary : ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: card.muted_text
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                id: time_text
                objectName: "time_text"
                x: header_row.x_of(this)
                width: header_row.width_of(this)
                height: 32
                text: card.row ? card.row.started_at : ""
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: card.muted_text
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Loader {
                id: open_slot
                objectName: "open_slot"
                active: card.can_open_location
                x: header_row.x_of(this)
                y: 1
                sourceComponent: OpenLocationButton {
                    window_root: card.window_root
                    onClicked: card.open_location(card.row ? card.row.path : "")
                }
            }
            Loader {
                id: expand_slot
                objectName: "expand_slot"
                active: card.item_count > 0
                x: header_row.x_of(this)
                y: 0
                sourceComponent: TaskExpandButton {
                    window_root: card.window_root
                    expanded: card.expanded
                    onClicked: card.toggle_task(card.task_id)
                }
            }
            Loader {
                id: cancel_slot
                objectName: "cancel_slot"
                active: card.cancel_shown
                x: header_row.x_of(this)
                y: 1
                sourceComponent: TaskCancelButton {
                    window_root: card.window_root
                    is_send: card.is_send
                    onClicked: card.cancel_task(card.task_id)
                }
            }
        }

        Text {
            id: detail_text
            objectName: "detail_text"
            x: 38
            y: content.tops[1]
            width: Math.max(0, content.width - 38)
            height: content.heights[1]
            text: card.row ? card.row.detail : ""
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: card.muted_text
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Rectangle {
            id: progress_track
            objectName: "progress_track"
            x: 38
            y: content.tops[2]
            width: Math.max(0, content.width - 38)
            height: 6
            radius: 3
            color: Theme.task_divider(card.dark)
            // The bar as assistive tools read it: a progress bar named by the card's progress
            // line, which holds its share done, and described by that share alone.
            Accessible.role: Accessible.ProgressBar
            Accessible.name: card.row ? card.row.progress_text : ""
            Accessible.description: Math.floor(card.fraction_done * 100) + "%"

            Rectangle {
                objectName: "progress_fill"
                width: progress_track.width * card.fraction_done
                height: 6
                radius: 3
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: card.accent }
                    GradientStop { position: 1; color: card.accent_dark }
                }
            }
        }

        Item {
            id: bottom_line
            objectName: "bottom_line"
            x: 38
            y: content.tops[3]
            width: Math.max(0, content.width - 38)
            height: content.heights[3]
            readonly property real left_natural: Math.max(progress_text.implicitWidth, remaining_text.implicitWidth)
            // From measures of the texts, not the counts' own implicit width, which follows the
            // width it is given once it may wrap; a pixel over the measure, which the layout of a
            // wrapping text may round up to.
            readonly property real right_natural: Math.max(Math.ceil(counts_fit ? counts_one_line.advanceWidth
                                                                                : Math.max(counts_head.advanceWidth, counts_tail.advanceWidth)) + 1,
                                                           speed_text.implicitWidth)
            readonly property real natural_height: Math.max(progress_text.implicitHeight + 2 + remaining_text.implicitHeight,
                                                            counts_text.implicitHeight + 2 + speed_text.implicitHeight)
            // The left column keeps its width; the spacer, then the right column give way. The
            // spacer keeps a gap of its own, so that long texts in a narrow card do not run into
            // each other ("insgesamt 6 %" and the counts). Counts that do not fit on one line
            // break before their last part ("· 1273 remaining") rather than lose it; only what
            // does not fit even then is cut.
            readonly property bool counts_fit: Math.ceil(counts_one_line.advanceWidth) + 1 <= width - left_natural - 16
            readonly property int counts_cut: card.counts_line.lastIndexOf(" · ")
            readonly property bool counts_broken: !counts_fit && counts_cut >= 0
            readonly property real counts_line_height: counts_one_line.height
            readonly property string counts_shown: counts_broken ? counts_head.text + "\n" + counts_tail.text : card.counts_line
            readonly property var widths: BoxLayout.sizes(width, [
                BoxLayout.fixed(left_natural),
                BoxLayout.cell(16, 16, Infinity, 1),
                BoxLayout.cell(0, right_natural, right_natural, 1)], 0)

            Text {
                id: progress_text
                objectName: "progress_text"
                width: bottom_line.widths[0]
                text: card.row ? card.row.progress_text : ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: card.strong_text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                id: remaining_text
                objectName: "remaining_text"
                y: progress_text.implicitHeight + 2
                width: bottom_line.widths[0]
                text: card.row ? card.row.remaining_time : ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: card.muted_text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            TextMetrics {
                id: counts_one_line
                font: counts_text.font
                text: card.counts_line
            }
            TextMetrics {
                id: counts_head
                font: counts_text.font
                text: bottom_line.counts_cut < 0 ? card.counts_line : card.counts_line.substring(0, bottom_line.counts_cut)
            }
            TextMetrics {
                id: counts_tail
                font: counts_text.font
                text: bottom_line.counts_cut < 0 ? "" : card.counts_line.substring(bottom_line.counts_cut + 3)
            }
            Text {
                id: counts_text
                objectName: "counts_text"
                x: bottom_line.width - width
                width: bottom_line.widths[2]
                text: bottom_line.counts_shown
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: card.strong_text
                horizontalAlignment: Text.AlignRight
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 3
                Accessible.role: Accessible.StaticText
                Accessible.name: card.counts_line
            }
            Text {
                id: speed_text
                objectName: "speed_text"
                x: bottom_line.width - width
                y: counts_text.implicitHeight + 2
                width: bottom_line.widths[2]
                text: card.row ? card.row.speed : ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: card.strong_text
                horizontalAlignment: Text.AlignRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Loader {
            id: item_list_slot
            objectName: "item_list_slot"
            active: card.expanded
            y: content.heights.length > 4 ? content.tops[4] : 0
            width: content.width
            height: card.detail_height
            sourceComponent: TaskItemList {
                window_root: card.window_root
                card_id: card.task_id
                card_direction: card.direction
                card_state: card.task_state
                items: card.items
            }
        }
    }
}
