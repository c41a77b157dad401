import QtQuick
import QtQuick.Controls
import QtTest
import Kavri

// The transfer-tasks window driven by fixture models: geometry, what each card shows for each
// task state, glyph keys, texts, the auto-hide timer and the callbacks of every button.
TestCase {
    id: test_case
    name: "TasksWindow"
    when: windowShown

    Component { id: window_component; TransferTasksWindow {} }
    Component { id: model_component; ListModel {} }
    Component { id: signal_spy; SignalSpy {} }

    // The state and route the glue gives a row beside the words of its status and method.
    readonly property var state_of_word: ({
        "完成": TaskState.Complete, "失败": TaskState.Failed, "已取消": TaskState.Cancelled,
        "接收方拒绝": TaskState.Declined, "传输中": TaskState.Transferring,
        "中继发送中": TaskState.RelaySending, "中继接收中": TaskState.RelayReceiving,
        "正在取消…": TaskState.Cancelling, "已接受，等待文件": TaskState.AcceptedAwaitingFiles,
        "正在准备文件": TaskState.PreparingFiles, "等待接收方确认": TaskState.AwaitingConfirmation,
        "等待对方接收": TaskState.AwaitingReceiver, "等待连接": TaskState.AwaitingConnection })
    readonly property var route_of_key: ({ "P2P": Route.Direct, "中继": Route.Relay, "staging": Route.Staging, "连接中": Route.Connecting })
    function typed(row, fields) {
        if (!("state" in fields))
            row.state = row.status in state_of_word ? state_of_word[row.status] : TaskState.None
        if ("method" in row && !("route" in fields))
            row.route = row.method in route_of_key ? route_of_key[row.method] : Route.Unknown
        return row
    }

    function transfer_row(fields) {
        var row = {
            can_expand: false, can_open_location: false, completed_count: "1", detail: "正在传输 report.pdf",
            detail_height: 0, direction: "sent", expanded: false, counts_items: false, fraction_done: 0.4,
            id: "task-1", item_count: 0, method: "P2P", partner_name: "书房的电脑", path: "/tmp/out",
            progress_text: "4.0 MB / 10.0 MB", progress_total: 1, remaining_count: "2", remaining_time: "剩余 6 秒",
            show_progress: true, speed: "1.0 MB/s", started_at: "14:02", state_icon: "transferring",
            status: "传输中", summary: "3 个文件", total_count: "3"
        }
        for (var key in fields)
            row[key] = fields[key]
        return typed(row, fields)
    }

    function item_row(fields) {
        var row = {
            can_open: false, detail: "2.0 MB / 4.0 MB", fraction_done: 0.5, has_shell_icon: false, kind: "file",
            name: "report.pdf", path: "/tmp/out/report.pdf", preview: "", preview_shown: false,
            progress_percent: "50%", row_height: 34, row_id: "task-1", shell_icon: "", state_icon: "transferring",
            status: "传输中", status_note: ""
        }
        for (var key in fields)
            row[key] = fields[key]
        return typed(row, fields)
    }

    function request_row(fields) {
        var row = {
            accepting: false, action_label: "取消", approvable: false, id: "recv-1", peer_name: "使用配对码 482913",
            pending_action: false, status_text: "正在验证配对码…", summary: ""
        }
        for (var key in fields)
            row[key] = fields[key]
        return row
    }

    function model_of(rows) {
        var model = createTemporaryObject(model_component, test_case)
        for (var i = 0; i < rows.length; ++i)
            model.append(rows[i])
        return model
    }

    function make_window(w, h, props) {
        var window = createTemporaryObject(window_component, null, { width: w, height: h, visible: true })
        verify(window !== null)
        window.transfers = model_of([])
        window.send_task_items = model_of([])
        window.receive_task_items = model_of([])
        window.incoming_requests = model_of([])
        for (var key in props)
            window[key] = props[key]
        waitForRendering(window.contentItem)
        return window
    }

    function rect_in_window(item) {
        var p = item.mapToItem(null, 0, 0)
        return [p.x, p.y, item.width, item.height]
    }

    function find(parent, name) {
        var item = findChild(parent, name)
        verify(item !== null, name)
        return item
    }

    function cards(window) {
        var repeater = find(window.contentItem, "card_repeater")
        var result = []
        for (var i = 0; i < repeater.count; ++i)
            result.push(repeater.itemAt(i))
        return result
    }

    function slot_item(card, name) {
        var slot = find(card, name)
        return slot.active ? slot.item : null
    }

    function test_geometry_data() {
        return [
            { tag: "minimum", w: 640, h: 360 },
            { tag: "preferred", w: 680, h: 380 }
        ]
    }

    function test_geometry(data) {
        var w = make_window(data.w, data.h, {})
        var P = data.w - 48, Q = data.h - 48
        compare(w.minimumWidth, 640)
        compare(w.minimumHeight, 360)
        compare(rect_in_window(find(w.contentItem, "panel")), [24, 24, P, Q])
        compare(rect_in_window(find(w.contentItem, "header")), [24, 24, P, 56])
        compare(rect_in_window(find(w.contentItem, "header_divider")), [24, 79, P, 1])
        compare(rect_in_window(find(w.contentItem, "hide_button")), [24 + P - 52, 34, 36, 36])
        compare(rect_in_window(find(w.contentItem, "scroll_area")), [24, 80, P, Q - 56])
        compare(rect_in_window(find(w.contentItem, "count_badge"))[1], 39)
        compare(find(w.contentItem, "count_badge").height, 26)
        // The title starts after 20 px of padding and the badge follows it at 10 px.
        var title = find(w.contentItem, "title_text")
        compare(title.x, 20)
        compare(find(w.contentItem, "count_badge").x, 20 + title.width + 10)
        compare(find(w.contentItem, "count_badge").width, find(w.contentItem, "count_text").implicitWidth + 20)
        // Only the notice is listed, 16 px below the divider.
        compare(rect_in_window(find(w.contentItem, "EmptyTaskNotice")), [40, 96, P - 32, 54])
    }

    function test_badge_widens_with_the_count() {
        var w = make_window(640, 360, { transfers: model_of([transfer_row({ status: "完成", state_icon: "success" })]) })
        var text = find(w.contentItem, "count_text")
        compare(text.text, "进行中的传输 · 0")
        var badge = find(w.contentItem, "count_badge")
        var narrow = badge.width
        w.active_task_count = 128
        compare(text.text, "进行中的传输 · 128")
        verify(badge.width > narrow)
        compare(find(w.contentItem, "title_text").x, 20)
        compare(find(w.contentItem, "hide_button").x, 540)
    }

    // Which parts a card shows: direction, status, method, open, expand, cancel, item list.
    function test_card_conditions_data() {
        return [
            { tag: "sending", row: {}, shows: [1, 0, 1, 0, 0, 1, 0] },
            { tag: "receiving", row: { direction: "received", status: "中继接收中" }, shows: [1, 0, 1, 0, 0, 1, 0] },
            { tag: "transferring, empty status", row: { status: "" }, shows: [1, 0, 1, 0, 0, 1, 0] },
            { tag: "canceling", row: { status: "正在取消…" }, shows: [0, 1, 1, 0, 0, 0, 0] },
            { tag: "failed", row: { state_icon: "failed", status: "失败", show_progress: false }, shows: [0, 1, 0, 0, 0, 0, 0] },
            { tag: "declined", row: { state_icon: "failed", status: "接收方拒绝", show_progress: false }, shows: [0, 1, 0, 0, 0, 0, 0] },
            { tag: "cancelled", row: { state_icon: "waiting", status: "已取消", show_progress: false }, shows: [0, 1, 0, 0, 0, 0, 0] },
            { tag: "finished", row: { state_icon: "success", status: "完成", can_open_location: true, item_count: 3 }, shows: [0, 1, 1, 1, 1, 0, 0] },
            { tag: "finished without a state", row: { state_icon: "success", status: "" }, shows: [0, 0, 1, 0, 0, 1, 0] },
            { tag: "waiting, empty status", row: { state_icon: "waiting", status: "" }, shows: [0, 0, 1, 0, 0, 1, 0] },
            { tag: "waiting", row: { state_icon: "waiting", status: "等待连接" }, shows: [0, 1, 1, 0, 0, 1, 0] },
            { tag: "expanded", row: { item_count: 2, expanded: true, detail_height: 106 }, shows: [1, 0, 1, 0, 1, 1, 1] },
            { tag: "expanded without items", row: { item_count: 0, expanded: true, detail_height: 0 }, shows: [1, 0, 1, 0, 0, 1, 1] },
            { tag: "negative item count", row: { item_count: -1 }, shows: [1, 0, 1, 0, 0, 1, 0] },
            { tag: "open location, empty path", row: { can_open_location: true, path: "" }, shows: [1, 0, 1, 1, 0, 1, 0] }
        ]
    }

    function test_card_conditions(data) {
        var row = transfer_row(data.row)
        var w = make_window(640, 360, { transfers: model_of([row]), active_task_count: 1 })
        var card = cards(w)[0]
        var slots = ["direction_slot", "status_slot", "method_slot", "open_slot", "expand_slot", "cancel_slot", "item_list_slot"]
        for (var i = 0; i < slots.length; ++i)
            compare(slot_item(card, slots[i]) !== null, data.shows[i] === 1, slots[i])
        tryCompare(card, "height", row.expanded ? 136 + row.detail_height : 136)
        // The partner name follows the icons that exist, 10 px apart.
        var icons = data.shows[0] + data.shows[1] + data.shows[2]
        compare(find(card, "partner_text").x, 28 * icons)
        // The buttons stand at the right edge of the header row, the time text before them.
        var right = find(card, "header_row").width
        var buttons = [["cancel_slot", 30], ["expand_slot", 32], ["open_slot", 30]]
        for (i = 0; i < buttons.length; ++i) {
            var slot = find(card, buttons[i][0])
            if (!slot.active)
                continue
            compare(slot.x + buttons[i][1], right)
            right = slot.x - 10
        }
        var time = find(card, "time_text")
        compare(time.x + time.width, right)
    }

    function test_card_geometry() {
        var w = make_window(680, 380, { transfers: model_of([transfer_row({ fraction_done: 0.5 })]), active_task_count: 1 })
        var card = cards(w)[0]
        // List 632 wide, card 600 at x 16, rows 584 at x 8, the track 546.
        compare(rect_in_window(card), [40, 96, 600, 136])
        compare(find(card, "header_row").width, 584)
        compare(rect_in_window(find(card, "progress_track"))[0], 40 + 8 + 38)
        compare(find(card, "progress_track").width, 546)
        compare(find(card, "progress_fill").width, 273)
        compare(find(card, "detail_text").x, 38)
        // The progress text stands flush left, the counts flush right of the bottom line.
        var bottom = find(card, "bottom_line")
        compare(find(card, "progress_text").x, 0)
        var counts = find(card, "counts_text")
        compare(counts.x + counts.width, bottom.width)
        compare(find(card, "speed_text").x + find(card, "speed_text").width, bottom.width)
        // Counts too long for the room beside the progress text break before their last part and
        // keep all of it, the speed still below them and inside the card.
        w.transfers.setProperty(0, "progress_text", "16.6 MB / 29.9 MB transferred · 55% overall · 3 min")
        w.transfers.setProperty(0, "total_count", "3000")
        w.transfers.setProperty(0, "completed_count", "1727")
        w.transfers.setProperty(0, "remaining_count", "1273")
        compare(counts.text, "共 3000 个文件 · 已完成 1727 个\n还剩 1273 个")
        compare(counts.Accessible.name, "共 3000 个文件 · 已完成 1727 个 · 还剩 1273 个")
        compare(counts.truncated, false)
        verify(counts.x >= find(card, "progress_text").width + 16)
        var speed = find(card, "speed_text")
        verify(speed.y >= counts.y + counts.height)
        // The card takes the extra line at once: counts break and join again while a transfer
        // runs, and only expanding and collapsing are animated.
        verify(card.height > 136)
        verify(speed.mapToItem(card, 0, 0).y + speed.height <= card.height - 8)
        // Long texts of a receive in German keep a gap between the columns; the counts give way,
        // their first part wraps too, and the last part still shows on a third line, the speed
        // below it inside the card.
        w.transfers.setProperty(0, "progress_text", "2,4 GB / 40,0 GB übertragen · insgesamt 6 % · noch eine Weile dazu")
        w.transfers.setProperty(0, "total_count", "50000")
        w.transfers.setProperty(0, "completed_count", "3118")
        w.transfers.setProperty(0, "remaining_count", "46882")
        verify(counts.x >= find(card, "progress_text").width + 16)
        compare(counts.lineCount, 3)
        compare(counts.truncated, false)
        verify(speed.y >= counts.y + counts.height)
        verify(speed.mapToItem(card, 0, 0).y + speed.height <= card.height - 8)
        // A very long partner name stops at 280 px.
        w.transfers.setProperty(0, "partner_name", "一台名字非常非常非常非常非常非常非常非常非常非常非常非常非常长的电脑")
        compare(find(card, "partner_text").width, 280)
        compare(find(card, "partner_text").truncated, true)
    }

    function test_long_list_scrolls() {
        var rows = [transfer_row({ id: "a" }), transfer_row({ id: "b" }), transfer_row({ id: "c" })]
        var w = make_window(640, 360, { transfers: model_of(rows), active_task_count: 3 })
        var scroll = find(w.contentItem, "scroll_area")
        var list = find(w.contentItem, "task_list")
        // 16 + 3 x 136 + 2 x 12 + 16 of content in a 256 px view.
        compare(list.height, 464)
        verify(scroll.ScrollBar.vertical.size < 1)
        var all = cards(w)
        for (var i = 0; i < 3; ++i)
            compare([all[i].x, all[i].y, all[i].width], [16, 16 + 148 * i, 560])
        // Fewer rows: the list is as high as the view and the space below stays empty.
        w.transfers.remove(1, 2)
        tryCompare(list, "height", 256)
        compare(scroll.ScrollBar.vertical.size, 1)
    }

    function test_hide_tooltip_opens_below_the_pointer() {
        var w = make_window(640, 360, {})
        var area = find(w.contentItem, "hide_area")
        var popup = findChild(find(w.contentItem, "hide_tooltip"), "tooltip_popup")
        mouseMove(area, 10, 12)
        wait(250)
        verify(!popup.visible)
        mouseMove(area, 11, 12)
        wait(300)
        // The pointer moved: the delay started again.
        verify(!popup.visible)
        tryVerify(function() { return popup.visible }, 1000)
        // 8 px below the pointer; the toolkit keeps the popup inside the window at the right edge.
        compare(popup.y, 20)
        verify(popup.x <= 11)
        mouseMove(w.contentItem, 300, 300)
        tryVerify(function() { return !popup.visible }, 1000)
    }

    function test_expanding_animates_the_height() {
        var w = make_window(640, 360, { transfers: model_of([transfer_row({ item_count: 3 })]), active_task_count: 1 })
        var card = cards(w)[0]
        compare(card.height, 136)
        w.transfers.setProperty(0, "detail_height", 38 + 3 * 34)
        w.transfers.setProperty(0, "expanded", true)
        // The list exists at once; the card grows towards 276 over 220 ms.
        verify(slot_item(card, "item_list_slot") !== null)
        verify(card.height < 276)
        tryCompare(card, "height", 276, 1000)
        w.transfers.setProperty(0, "expanded", false)
        compare(slot_item(card, "item_list_slot"), null)
        tryCompare(card, "height", 136, 1000)
    }

    // Glyph per state, direction and method; the direction glyph alone follows the accent.
    function test_glyph_keys_data() {
        return [
            { tag: "sending", row: {}, first: "direction", glyph: "image://glyph/send/0f766e", tip: "发送方向：数据由本机发送。" },
            { tag: "receiving", row: { direction: "received" }, first: "direction", glyph: "image://glyph/receive/0f766e", tip: "接收方向：数据由本机接收。" },
            { tag: "upper-case sent", row: { direction: "Sent" }, first: "direction", glyph: "image://glyph/receive/0f766e", tip: "接收方向：数据由本机接收。" },
            { tag: "empty direction", row: { direction: "" }, first: "direction", glyph: "image://glyph/receive/0f766e", tip: "接收方向：数据由本机接收。" },
            { tag: "canceling", row: { status: "正在取消…" }, first: "status", glyph: "status_transferring", tip: "传输状态：传输中。" },
            { tag: "success", row: { state_icon: "success", status: "完成" }, first: "status", glyph: "status_success", tip: "传输状态：已完成。" },
            { tag: "failed", row: { state_icon: "failed", status: "失败" }, first: "status", glyph: "status_failed", tip: "传输状态：失败。" },
            { tag: "waiting", row: { state_icon: "waiting", status: "等待连接" }, first: "status", glyph: "status_waiting", tip: "传输状态：等待中。" },
            { tag: "unknown icon", row: { state_icon: "", status: "等待对方接收" }, first: "status", glyph: "status_waiting", tip: "传输状态：等待中。" }
        ]
    }

    function test_glyph_keys(data) {
        var w = make_window(640, 360, { transfers: model_of([transfer_row(data.row)]), active_task_count: 1 })
        var card = cards(w)[0]
        var icon = slot_item(card, data.first + "_slot")
        verify(icon !== null)
        if (data.first === "direction") {
            compare(icon.source.toString(), data.glyph)
            compare(icon.tooltip_text, data.tip)
            w.accent_color = "#4a6fa5"
            compare(icon.source.toString(), data.glyph.replace("0f766e", "4a6fa5"))
        } else {
            compare(icon.glyph, data.glyph)
            compare(icon.tooltip_text, data.tip)
            compare(find(icon, "glyph").source.toString(), "image://glyph/" + data.glyph)
        }
    }

    function test_method_glyphs_data() {
        return [
            { tag: "direct", route: Route.Direct, glyph: "method_p2p" },
            { tag: "relay", route: Route.Relay, glyph: "method_relay" },
            { tag: "staging", route: Route.Staging, glyph: "method_staging" },
            { tag: "connecting", route: Route.Connecting, glyph: "method_unknown" },
            { tag: "unknown", route: Route.Unknown, glyph: "method_unknown" }
        ]
    }

    function test_method_glyphs(data) {
        var w = make_window(640, 360, { transfers: model_of([transfer_row({ route: data.route })]), active_task_count: 1 })
        var card = cards(w)[0]
        compare(slot_item(card, "method_slot").source.toString(), "image://glyph/" + data.glyph)
        w.transfers.setProperty(0, "show_progress", false)
        compare(slot_item(card, "method_slot"), null)
    }

    function test_counts_line_data() {
        return [
            { tag: "files", counts_items: false, counts: ["12", "5", "7"], text: "共 12 个文件 · 已完成 5 个 · 还剩 7 个" },
            { tag: "items", counts_items: true, counts: ["3", "1", "2"], text: "共 3 个项目 · 已完成 1 个 · 还剩 2 个" },
            { tag: "empty numbers", counts_items: false, counts: ["", "", ""], text: "共  个文件 · 已完成  个 · 还剩  个" },
            { tag: "placeholder in a number", counts_items: true, counts: ["{1}", "{2}", "9"], text: "共 {1} 个项目 · 已完成 {2} 个 · 还剩 9 个" }
        ]
    }

    function test_counts_line(data) {
        var row = transfer_row({ counts_items: data.counts_items, total_count: data.counts[0], completed_count: data.counts[1], remaining_count: data.counts[2] })
        var w = make_window(640, 360, { transfers: model_of([row]), active_task_count: 1 })
        var counts = find(cards(w)[0], "counts_text")
        compare(counts.text, data.text)
        compare(counts.Accessible.name, data.text)
    }

    // The caption of an expanded list and the state word of its lines share one table.
    function test_captions_data() {
        return [
            { tag: "complete", status: "完成", direction: "sent", caption: "已完成项目", failed: false },
            { tag: "failed", status: "失败", direction: "sent", caption: "失败项目", failed: true },
            { tag: "canceling", status: "正在取消…", direction: "received", caption: "正在取消", failed: false },
            { tag: "no state, sent", status: "正在取消", direction: "sent", caption: "正在发送", failed: false },
            { tag: "canceled", status: "已取消", direction: "sent", caption: "已取消项目", failed: false },
            { tag: "declined", status: "接收方拒绝", direction: "sent", caption: "接收方拒绝", failed: false },
            { tag: "transferring, sent", status: "传输中", direction: "sent", caption: "正在发送", failed: false },
            { tag: "transferring, received", status: "传输中", direction: "received", caption: "正在接收", failed: false },
            { tag: "waiting, empty direction", status: "", direction: "", caption: "正在接收", failed: false }
        ]
    }

    function test_captions(data) {
        var row = transfer_row({ status: data.status, direction: data.direction, item_count: 1, expanded: true, detail_height: 72 })
        var items = model_of([item_row({ status: data.status })])
        var props = { transfers: model_of([row]), active_task_count: 1 }
        props[data.direction === "sent" ? "send_task_items" : "receive_task_items"] = items
        var w = make_window(640, 360, props)
        var list = slot_item(cards(w)[0], "item_list_slot")
        compare(find(list, "caption").text, data.caption)
        var label = find(find(list, "TaskItemLine"), "status_text")
        compare(label.text, data.caption)
        verify(Qt.colorEqual(label.color, data.failed ? "#b42318" : "#6b7280"))
        w.dark_mode = true
        verify(Qt.colorEqual(label.color, data.failed ? "#fca5a5" : "#a0b0b7"))
    }

    function test_item_lines() {
        var row = transfer_row({ id: "task-7", item_count: 2, expanded: true, detail_height: 106 })
        var items = model_of([
            item_row({ row_id: "task-7", name: "a.txt", fraction_done: 0 }),
            item_row({ row_id: "task-7", name: "b.txt", fraction_done: 1, kind: "folder" }),
            item_row({ row_id: "task-8", name: "other.txt" })])
        var w = make_window(400 + 240, 360, { transfers: model_of([row]), send_task_items: items, active_task_count: 1 })
        var card = cards(w)[0]
        var list = slot_item(card, "item_list_slot")
        var panel = find(list, "item_panel")
        // C = 640 - 48 - 48 = 544; the panel 32 px in, 512 wide.
        compare(list.width, 544)
        compare([panel.x, panel.width, panel.height], [32, 512, 106])
        compare(find(list, "caption").y, 5)
        var repeater = find(list, "line_repeater")
        compare(repeater.count, 3)
        var lines = [repeater.itemAt(0), repeater.itemAt(1), repeater.itemAt(2)]
        compare(lines[0].mapToItem(panel, 0, 0).y, 24)
        compare(lines[1].mapToItem(panel, 0, 0).y, 61)
        compare(lines[0].mapToItem(panel, 0, 0).x, 5)
        compare([lines[0].width, lines[0].height], [502, 34])
        verify(lines[0].visible && lines[1].visible)
        verify(!lines[2].visible)
        compare(find(lines[0], "item_fill").width, 0)
        compare(find(lines[1], "item_fill").width, 502)
        compare(find(lines[1], "item_track").y, 25)
        compare(find(lines[1], "item_icon").kind, "folder")
        compare(find(lines[1], "name_text").x, 32)
        // A receive card lists the receive items, which are empty here.
        w.transfers.setProperty(0, "direction", "received")
        compare(find(list, "line_repeater").count, 0)
    }

    function test_empty_notice_data() {
        return [
            { tag: "nothing", cards: 0, active: 0, requests: [], shown: true },
            { tag: "sender requests only", cards: 0, active: 0, requests: [true, true], shown: true },
            { tag: "active without cards", cards: 0, active: 1, requests: [], shown: false },
            { tag: "pending receive", cards: 0, active: 1, requests: [false], shown: false },
            { tag: "finished card", cards: 1, active: 0, requests: [], shown: false }
        ]
    }

    function test_empty_notice(data) {
        var rows = []
        for (var i = 0; i < data.cards; ++i)
            rows.push(transfer_row({ state_icon: "success", status: "完成" }))
        var requests = []
        for (i = 0; i < data.requests.length; ++i)
            requests.push(request_row({ id: "r" + i, approvable: data.requests[i] }))
        var w = make_window(640, 360, { transfers: model_of(rows), incoming_requests: model_of(requests), active_task_count: data.active })
        var notice = findChild(w.contentItem, "EmptyTaskNotice")
        compare(notice !== null, data.shown)
        if (data.shown) {
            compare(notice.text, "暂无传输任务")
            compare(rect_in_window(notice), [40, 96, 560, 54])
            verify(Qt.colorEqual(notice.color, "#6b7280"))
            w.dark_mode = true
            verify(Qt.colorEqual(notice.color, "#a0b0b7"))
            w.active_task_count = 1
            compare(findChild(w.contentItem, "EmptyTaskNotice"), null)
        }
    }

    function test_pending_rows() {
        var requests = model_of([
            request_row({ id: "recv-a", peer_name: "使用配对码 111111" }),
            request_row({ id: "recv-b", peer_name: "配对码接收" }),
            request_row({ id: "req-c", approvable: true, peer_name: "发送方" })])
        var w = make_window(640, 360, { incoming_requests: requests, active_task_count: 2 })
        var repeater = find(w.contentItem, "pending_repeater")
        compare(repeater.count, 3)
        var a = repeater.itemAt(0), b = repeater.itemAt(1), c = repeater.itemAt(2)
        compare(rect_in_window(a), [40, 96, 560, 74])
        compare(rect_in_window(b), [40, 96 + 86, 560, 74])
        verify(!c.visible)
        compare(find(a, "title_text").text, "使用配对码 111111")
        compare(find(a, "status_text").text, "正在验证配对码…")
        compare(find(a, "cancel_label").text, "取消")
        compare(find(a, "direction_icon").source.toString(), "image://glyph/receive/0f766e")
        compare([find(a, "direction_icon").x, find(a, "direction_icon").y], [12, 12])
        var column = find(a, "text_column")
        compare([column.x, column.y, column.width, column.height], [42, 12, 402, 50])
        var button = find(a, "cancel_button")
        compare([button.x, button.y, button.width, button.height], [456, 12, 92, 32])
        compare(find(a, "cancel_tooltip_area").item.text, "取消当前配对码接收任务。")
        // A row that becomes a sender's request hides itself, and back.
        requests.setProperty(0, "approvable", true)
        verify(!a.visible)
        tryVerify(function() { return rect_in_window(b)[1] === 96 })
        requests.setProperty(0, "approvable", false)
        verify(a.visible)
    }

    function test_clicks() {
        var rows = [
            transfer_row({ id: "send-1", direction: "sent", can_open_location: true, path: "/tmp/send", item_count: 2 }),
            transfer_row({ id: "recv-1", direction: "received", can_open_location: true, path: "/tmp/recv", item_count: 1 })]
        var w = make_window(640, 600, { transfers: model_of(rows), incoming_requests: model_of([request_row({ id: "code-9" })]), active_task_count: 3 })
        var names = ["open_path", "toggle_send_task", "toggle_receive_task", "cancel_transfer", "cancel_pending_receive", "hide_task_window"]
        var spies = {}
        for (var i = 0; i < names.length; ++i)
            spies[names[i]] = createTemporaryObject(signal_spy, test_case, { target: w, signalName: names[i] })
        var list = cards(w)
        for (i = 0; i < 2; ++i) {
            mouseClick(slot_item(list[i], "open_slot"))
            mouseClick(slot_item(list[i], "expand_slot"))
            mouseClick(slot_item(list[i], "cancel_slot"))
        }
        mouseClick(find(find(w.contentItem, "pending_repeater").itemAt(0), "cancel_button"))
        mouseClick(find(w.contentItem, "hide_area"))
        compare(spies.open_path.count, 2)
        compare(spies.open_path.signalArguments[0][0], "/tmp/send")
        compare(spies.open_path.signalArguments[1][0], "/tmp/recv")
        compare(spies.toggle_send_task.count, 1)
        compare(spies.toggle_send_task.signalArguments[0][0], "send-1")
        compare(spies.toggle_receive_task.count, 1)
        compare(spies.toggle_receive_task.signalArguments[0][0], "recv-1")
        compare(spies.cancel_transfer.count, 2)
        compare(spies.cancel_transfer.signalArguments[0][0], "send-1")
        compare(spies.cancel_transfer.signalArguments[1][0], "recv-1")
        compare(spies.cancel_pending_receive.count, 1)
        compare(spies.cancel_pending_receive.signalArguments[0][0], "code-9")
        compare(spies.hide_task_window.count, 1)
        // The argument is the row's value at the moment of the click.
        w.transfers.setProperty(0, "path", "/tmp/elsewhere")
        w.transfers.setProperty(0, "direction", "received")
        mouseClick(slot_item(list[0], "open_slot"))
        mouseClick(slot_item(list[0], "expand_slot"))
        compare(spies.open_path.signalArguments[2][0], "/tmp/elsewhere")
        compare(spies.toggle_receive_task.signalArguments[1][0], "send-1")
        // A click raises its callback and changes nothing of the window's own.
        verify(slot_item(list[0], "cancel_slot") !== null)
        verify(w.visible)
    }

    function test_button_labels() {
        var rows = [
            transfer_row({ direction: "sent", item_count: 1, can_open_location: true }),
            transfer_row({ direction: "received", item_count: 1, expanded: true, detail_height: 72 })]
        var w = make_window(640, 600, { transfers: model_of(rows), active_task_count: 2 })
        var list = cards(w)
        compare(slot_item(list[0], "cancel_slot").label, "取消这项发送传输。")
        compare(slot_item(list[1], "cancel_slot").label, "取消这项接收传输。")
        compare(slot_item(list[0], "expand_slot").label, "展开传输项目详情")
        compare(slot_item(list[1], "expand_slot").label, "折叠传输项目详情")
        compare(slot_item(list[0], "open_slot").label, "打开此任务对应的文件或文件夹位置。")
        compare(find(w.contentItem, "hide_tooltip").text, "隐藏任务窗口。")
        tryCompare(find(slot_item(list[1], "expand_slot"), "icon"), "rotation", 180)
        compare(find(slot_item(list[0], "expand_slot"), "icon").rotation, 0)
    }

    function test_close_request_hides() {
        var w = make_window(640, 360, {})
        var spy = createTemporaryObject(signal_spy, test_case, { target: w, signalName: "hide_task_window" })
        w.close()
        compare(spy.count, 1)
        verify(w.visible)
    }

    function test_escape_hides() {
        var w = make_window(640, 360, {})
        w.requestActivate()
        tryVerify(function () { return w.active })
        var spy = createTemporaryObject(signal_spy, test_case, { target: w, signalName: "hide_task_window" })
        keyClick(Qt.Key_Escape)
        compare(spy.count, 1)
    }

    function test_auto_hide() {
        var w = make_window(640, 360, {})
        var timer = findChild(w, "auto_hide_timer")
        verify(timer !== null)
        compare(timer.interval, 10000)
        timer.interval = 100
        var spy = createTemporaryObject(signal_spy, test_case, { target: w, signalName: "auto_hide_task_window" })
        // Shown by hand while nothing ran: never hides by itself.
        w.shown = true
        w.auto_hide_running = false
        wait(250)
        compare(spy.count, 0)
        // Shown while tasks ran: hides once the count is 0, again every period while it holds.
        w.active_task_count = 2
        w.auto_hide_running = true
        wait(250)
        compare(spy.count, 0)
        w.active_task_count = 0
        spy.wait(1000)
        spy.wait(1000)
        verify(spy.count >= 2)
        // A task that starts stops the countdown; a full period runs once it has ended.
        w.active_task_count = 1
        var seen = spy.count
        wait(250)
        compare(spy.count, seen)
        w.active_task_count = 0
        verify(timer.running)
        w.shown = false
        verify(!timer.running)
    }

    function test_tiny_window() {
        // Only the offscreen platform's note on size hints is expected.
        failOnWarning(/^(?!This plugin does not support propagateSizeHints).*/)
        var rows = [transfer_row({ item_count: 2, expanded: true, detail_height: 106 })]
        var w = make_window(640, 360, {
            transfers: model_of(rows), send_task_items: model_of([item_row({}), item_row({ name: "b" })]),
            incoming_requests: model_of([request_row({})]), active_task_count: 2 })
        w.animating_out = true
        compare(w.minimumWidth, 1)
        var sizes = [[2, 2], [1, 1], [47, 47], [60, 90], [300, 200]]
        for (var i = 0; i < sizes.length; ++i) {
            w.width = sizes[i][0]
            w.height = sizes[i][1]
            waitForRendering(w.contentItem)
            compare([w.width, w.height], sizes[i])
        }
        compare(find(w.contentItem, "panel").width, 252)
        w.width = 640
        w.height = 360
        w.animating_out = false
        compare(w.minimumHeight, 360)
        waitForRendering(w.contentItem)
    }

    function test_colours() {
        var w = make_window(640, 360, { transfers: model_of([transfer_row({})]), active_task_count: 1 })
        var card = cards(w)[0]
        var light = [["panel", "#ffffff"], ["header", "#f7f9fb"], ["header_divider", "#e7e9ed"], ["hide_button", "#eef1f5"], ["panel_border", "transparent"]]
        var dark = [["panel", "#202d35"], ["header", "#263740"], ["header_divider", "#3b4a53"], ["hide_button", "#33434b"], ["panel_border", "transparent"]]
        for (var pass = 0; pass < 2; ++pass) {
            var table = pass === 0 ? light : dark
            for (var i = 0; i < table.length; ++i)
                verify(Qt.colorEqual(find(w.contentItem, table[i][0]).color, table[i][1]), table[i][0])
            verify(Qt.colorEqual(find(w.contentItem, "panel_border").border.color, pass === 0 ? "#aebbc6" : "#71838e"))
            verify(Qt.colorEqual(card.color, pass === 0 ? "#f8fafc" : "#202d35"))
            verify(Qt.colorEqual(card.border.color, pass === 0 ? "#d1d5db" : "#4a5a63"))
            verify(Qt.colorEqual(find(card, "progress_track").color, pass === 0 ? "#e9ecef" : "#33434b"))
            verify(Qt.colorEqual(find(card, "partner_text").color, pass === 0 ? "#111827" : "#e5edf0"))
            verify(Qt.colorEqual(find(card, "summary_text").color, pass === 0 ? "#6b7280" : "#a0b0b7"))
            verify(Qt.colorEqual(find(card, "counts_text").color, pass === 0 ? "#374151" : "#d2dce1"))
            // The badge and the minus icon follow the accent only.
            verify(Qt.colorEqual(find(w.contentItem, "count_badge").color, "#f0faf8"))
            compare(find(w.contentItem, "minus_icon").source.toString(), "image://glyph/task_minus/0f766e")
            w.dark_mode = true
        }
        w.accent_color_tint = "#eef3f8"
        verify(Qt.colorEqual(find(w.contentItem, "count_badge").color, "#eef3f8"))
    }

    function test_hover_fades() {
        var w = make_window(640, 360, { transfers: model_of([transfer_row({})]), active_task_count: 1 })
        var cancel = slot_item(cards(w)[0], "cancel_slot")
        mouseMove(cancel, 15, 15)
        tryVerify(function() { return Qt.colorEqual(cancel.color, "#fee4e2") }, 1000)
        w.dark_mode = true
        tryVerify(function() { return Qt.colorEqual(cancel.color, "#522a2a") }, 1000)
        verify(find(cancel, "icon").source.toString().endsWith("/fca5a5"))
        var layer = find(w.contentItem, "hide_hover_layer")
        mouseMove(find(w.contentItem, "hide_area"), 18, 18)
        tryVerify(function() { return Qt.colorEqual(layer.color, "#41535b") }, 1000)
        mouseMove(w.contentItem, 300, 300)
        tryVerify(function() { return layer.color.a === 0 }, 1000)
    }

    // Light and dark renderings of the states a user meets, saved for looking at.
    function test_screenshots_data() {
        var states = ["sending", "failed", "expanded", "pending", "empty"]
        var result = []
        for (var i = 0; i < states.length; ++i) {
            result.push({ tag: states[i] + " light", state: states[i], dark: false })
            result.push({ tag: states[i] + " dark", state: states[i], dark: true })
        }
        return result
    }

    function test_screenshots(data) {
        // The tint the glue copies from the main window's palette.
        var props = { dark_mode: data.dark, accent_color_tint: data.dark ? "#193a37" : "#f0faf8" }
        if (data.state === "sending") {
            props.transfers = model_of([
                transfer_row({ id: "s1", fraction_done: 0.62, progress_text: "62.0 MB / 100.0 MB", item_count: 3, can_open_location: true }),
                transfer_row({ id: "r1", direction: "received", method: "中继", status: "中继接收中", partner_name: "客厅的笔记本", summary: "照片.zip", fraction_done: 0.18, progress_text: "18 MB / 100 MB", speed: "3.2 MB/s", remaining_time: "剩余 25 秒", counts_items: true, total_count: "1", completed_count: "0", remaining_count: "1" })])
            props.active_task_count = 2
        } else if (data.state === "failed") {
            props.transfers = model_of([
                transfer_row({ state_icon: "failed", status: "失败", show_progress: false, detail: "连接中断：对方已离线", fraction_done: 0.3, speed: "", remaining_time: "", can_open_location: true, item_count: 2 }),
                transfer_row({ id: "t2", state_icon: "success", status: "完成", direction: "received", detail: "已保存到 下载", fraction_done: 1, speed: "", remaining_time: "", method: "中继", can_open_location: true })])
        } else if (data.state === "expanded") {
            props.transfers = model_of([transfer_row({ id: "s1", item_count: 3, expanded: true, detail_height: 38 + 3 * 34, can_open_location: true })])
            props.send_task_items = model_of([
                item_row({ row_id: "s1", name: "report.pdf", status: "完成", detail: "4.0 MB", fraction_done: 1 }),
                item_row({ row_id: "s1", name: "照片", kind: "folder", detail: "12 / 40", fraction_done: 0.3 }),
                item_row({ row_id: "s1", name: "notes.txt", status: "失败", detail: "磁盘已满", fraction_done: 0.7 })])
            props.active_task_count = 1
        } else if (data.state === "pending") {
            props.incoming_requests = model_of([
                request_row({}),
                request_row({ id: "recv-2", peer_name: "配对码接收", status_text: "配对码验证成功，等待发送方传输请求" })])
            props.active_task_count = 2
        }
        var w = make_window(680, 380, props)
        var image = grabImage(w.contentItem)
        image.save(screenshot_dir + "/tasks-" + data.state + "-" + (data.dark ? "dark" : "light") + ".png")
        // The panel between its left edge and the list, and the header.
        verify(Qt.colorEqual(image.pixel(32, 200), data.dark ? "#202d35" : "#ffffff"))
        verify(Qt.colorEqual(image.pixel(32, 40), data.dark ? "#263740" : "#f7f9fb"))
    }
}
