import QtQuick
import QtQuick.Controls
import QtTest
import Kavri

// The Receive page inside the real main window, driven by fixture rows: geometry, what each
// kind of row shows, every button's callback by pointer, key and accessible action, the
// press-then-shift race, tooltips and the pairing-code button.
TestCase {
    id: test_case
    name: "ReceivePage"
    when: windowShown

    Component { id: app_component; AppWindow {} }
    Component { id: model_component; ListModel {} }
    Component { id: signal_spy; SignalSpy {} }

    function request_row(fields) {
        var row = {
            accepting: false, action_label: "拒绝", approvable: true, id: "lan-recv:7", peer_name: "书房的电脑",
            pending_action: false, status_text: "等待你确认",
            summary: "文本 0 字节  ·  图片 0 张  ·  文件夹 0 个  ·  文件 1 个  ·  共 10 B  ·  单次传输上限 20 GB"
        }
        for (var key in fields)
            row[key] = fields[key]
        return row
    }
    function pairing_row(fields) {
        var row = request_row({ action_label: "取消", approvable: false, id: "recv:18c-1f-1", peer_name: "使用配对码 482913",
                                status_text: "正在连接…", summary: "" })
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

    function make_window(w, h, rows) {
        var window = createTemporaryObject(app_component, null, { width: w, height: h, visible: true, theme: "light" })
        verify(window !== null)
        window.incoming_requests = model_of(rows)
        window.current_page = "receive"
        waitForRendering(window.contentItem)
        return window
    }

    function find(parent, name) {
        var item = findChild(parent, name)
        verify(item !== null, name)
        return item
    }
    function rect_in_window(item) {
        var p = item.mapToItem(null, 0, 0)
        return [p.x, p.y, item.width, item.height]
    }
    function page(w) { return find(w.contentItem, "ReceivePage") }
    function cards(w) {
        var repeater = find(page(w), "request_repeater")
        var result = []
        for (var i = 0; i < repeater.count; ++i)
            result.push(repeater.itemAt(i))
        return result
    }
    function slot_item(parent, name) {
        var slot = find(parent, name)
        return slot.active ? slot.item : null
    }
    function spy_on(w, signal_name) {
        return createTemporaryObject(signal_spy, test_case, { target: w, signalName: signal_name })
    }

    function test_geometry_data() {
        return [
            { tag: "minimum", w: 720, h: 440 },
            { tag: "preferred", w: 1160, h: 790 }
        ]
    }

    function test_geometry(data) {
        var W = data.w
        var w = make_window(data.w, data.h, [request_row({}), request_row({ id: "lan-recv:8", status_text: "", summary: "" }), pairing_row({})])
        var p = page(w)
        compare(rect_in_window(p), [190, 16, W - 208, data.h - 66])
        compare(find(p, "content_column").width, W - 224)
        var sections = ["page_title", "lan_block", "divider", "pairing_block", "pending_block"]
        var title = find(p, "page_title")
        var y = rect_in_window(title)[1]
        for (var i = 0; i < sections.length; ++i) {
            var r = rect_in_window(find(p, sections[i]))
            compare([r[0], r[1], r[2]], [190, y, W - 236], sections[i])
            y += r[3] + 18
        }
        compare(find(p, "divider").height, 1)
        compare(find(p, "lan_block").height, Math.max(40, find(p, "lan_title").height + 4 + find(p, "lan_status").height))
        var button = rect_in_window(find(p, "pairing_button"))
        compare([button[0], button[2], button[3]], [190, 176, 36])
        compare(button[1], rect_in_window(find(p, "pairing_row"))[1] + find(p, "pairing_row").height + 6)
        compare(rect_in_window(find(p, "lan_icon_box")).slice(2), [40, 40])
        compare(rect_in_window(find(p, "lan_glyph")), [190 + 9, rect_in_window(find(p, "lan_icon_box"))[1] + 9, 22, 22])
        // Cards: W − 236 wide, 6 px apart, first one 6 px under the header; H = 10 + items + 5 per gap + 10.
        var header = rect_in_window(find(p, "pending_header"))
        var list = cards(w)
        var top = header[1] + header[3] + 6
        var line14 = find(list[0], "title_text").implicitHeight
        var line12 = slot_item(list[0], "status_slot").implicitHeight
        var heights = [10 + line14 + 5 + line12 + 5 + line12 + 5 + 36 + 10, 10 + line14 + 5 + 36 + 10, 10 + line14 + 5 + line12 + 5 + 36 + 10]
        for (i = 0; i < list.length; ++i) {
            var c = rect_in_window(list[i])
            compare(c, [190, top, W - 236, heights[i]], "card " + i)
            top += c[3] + 6
        }
        // Buttons flush right, 10 px inside the border, 16 px apart; Accept exactly 100 × 36.
        var accept = rect_in_window(slot_item(list[0], "accept_slot"))
        var decline = rect_in_window(slot_item(list[0], "decline_slot"))
        compare([accept[0] + accept[2], accept[2], accept[3]], [190 + W - 236 - 10, 100, 36])
        compare([decline[0] + decline[2] + 16, decline[1], decline[3]], [accept[0], accept[1], 36])
        verify(decline[2] >= 32)
        var cancel = rect_in_window(slot_item(list[2], "cancel_slot"))
        compare([cancel[0] + cancel[2], cancel[3]], [190 + W - 236 - 10, 36])
        waitForRendering(w.contentItem)
        grabImage(w.contentItem).save(screenshot_dir + "/receive-geometry-" + data.tag + ".png")
    }

    function test_card_states_data() {
        return [
            { tag: "waiting request", row: request_row({}), title: "书房的电脑 想发给你", status: true, summary: true, buttons: ["decline", "accept"], decline: "拒绝" },
            { tag: "request to a code receive", row: request_row({ id: "recv:1-2-3", action_label: "取消" }), title: "书房的电脑 想发给你", status: true, summary: true, buttons: ["decline", "accept"], decline: "取消" },
            { tag: "declining", row: request_row({ pending_action: true, status_text: "正在拒绝请求…" }), title: "书房的电脑 想发给你", status: true, summary: true, buttons: [] },
            { tag: "empty peer name", row: request_row({ peer_name: "", status_text: "", summary: "" }), title: " 想发给你", status: false, summary: false, buttons: ["decline", "accept"], decline: "拒绝" },
            { tag: "pairing-code receive", row: pairing_row({}), title: "使用配对码 482913", status: true, summary: false, buttons: ["cancel"] },
            { tag: "pairing-code receive, action flag", row: pairing_row({ pending_action: true }), title: "使用配对码 482913", status: true, summary: false, buttons: ["cancel"] },
            { tag: "markup in the name", row: request_row({ peer_name: "<b>x</b> &amp; *y*" }), title: "<b>x</b> &amp; *y* 想发给你", status: true, summary: true, buttons: ["decline", "accept"], decline: "拒绝" }
        ]
    }

    function test_card_states(data) {
        var w = make_window(720, 440, [data.row])
        var card = cards(w)[0]
        var title = find(card, "title_text")
        compare(title.text, data.title)
        compare(title.textFormat, Text.PlainText)
        compare(slot_item(card, "status_slot") !== null, data.status)
        compare(slot_item(card, "summary_slot") !== null, data.summary)
        var present = []
        var names = ["decline", "accept", "cancel"]
        for (var i = 0; i < names.length; ++i) {
            if (slot_item(card, names[i] + "_slot") !== null)
                present.push(names[i])
        }
        compare(present, data.buttons)
        if (data.decline !== undefined)
            compare(slot_item(card, "decline_slot").text, data.decline)
        if (data.buttons.indexOf("cancel") >= 0)
            compare(slot_item(card, "cancel_slot").text, "取消")
        // With no button the row is as high as the empty spacer line.
        var row = find(card, "button_row")
        compare(row.height, data.buttons.length > 0 ? 36 : find(card, "row_spacer").implicitHeight)
        if (data.status)
            verify(Qt.colorEqual(slot_item(card, "status_slot").color, w.accent_color))
        // Accepting plays no part.
        w.incoming_requests.setProperty(0, "accepting", true)
        compare(find(card, "title_text").text, data.title)
        compare(row.height, data.buttons.length > 0 ? 36 : find(card, "row_spacer").implicitHeight)
    }

    function test_rows_change_in_place() {
        var w = make_window(720, 440, [request_row({})])
        var card = cards(w)[0]
        var h = card.height
        var status_height = slot_item(card, "status_slot").implicitHeight
        w.incoming_requests.setProperty(0, "pending_action", true)
        w.incoming_requests.setProperty(0, "status_text", "正在拒绝请求…")
        compare(cards(w)[0], card)
        compare(slot_item(card, "accept_slot"), null)
        compare(slot_item(card, "decline_slot"), null)
        compare(slot_item(card, "status_slot").text, "正在拒绝请求…")
        tryCompare(card, "height", h - 36 + find(card, "row_spacer").implicitHeight)
        w.incoming_requests.setProperty(0, "pending_action", false)
        verify(slot_item(card, "accept_slot") !== null)
        tryCompare(card, "height", h)
        w.incoming_requests.setProperty(0, "status_text", "")
        compare(slot_item(card, "status_slot"), null)
        tryCompare(card, "height", h - 5 - status_height)
    }

    function test_empty_hint() {
        var w = make_window(720, 440, [])
        var p = page(w)
        compare(find(p, "pending_header").text, "待确认任务 · 0")
        var hint = slot_item(p, "empty_hint_slot")
        verify(hint !== null)
        compare(hint.text, "暂无任务，当有任务需要确认时将会在这里显示")
        compare(find(p, "empty_hint_slot").height, 32)
        compare(cards(w).length, 0)
        w.incoming_requests.append(request_row({}))
        compare(slot_item(p, "empty_hint_slot"), null)
        compare(find(p, "pending_header").text, "待确认任务 · 1")
        waitForRendering(w.contentItem)
        var header = rect_in_window(find(p, "pending_header"))
        compare(rect_in_window(cards(w)[0])[1], header[1] + header[3] + 6)
        w.incoming_requests.append(pairing_row({}))
        compare(find(p, "pending_header").text, "待确认任务 · 2")
        w.incoming_requests.clear()
        verify(slot_item(p, "empty_hint_slot") !== null)
        compare(find(p, "pending_header").text, "待确认任务 · 0")
    }

    function test_lan_status_data() {
        return [
            { tag: "stopped light", running: false, theme: "light", text: "本机局域网接收尚未启动", color: "#6b7280" },
            { tag: "stopped dark", running: false, theme: "dark", text: "本机局域网接收尚未启动", color: "#a0b0b7" },
            { tag: "running light", running: true, theme: "light", text: "本机局域网接收已经启动", color: "#15803d" },
            { tag: "running dark", running: true, theme: "dark", text: "本机局域网接收已经启动", color: "#15803d" },
            { tag: "down light", running: false, theme: "light", note: "本机局域网接收意外停止（退出码 1），2 秒后重新启动。", text: "本机局域网接收意外停止（退出码 1），2 秒后重新启动。", color: "#6b7280" },
            { tag: "down dark", running: false, theme: "dark", note: "本机局域网接收意外停止（退出码 1），2 秒后重新启动。", text: "本机局域网接收意外停止（退出码 1），2 秒后重新启动。", color: "#a0b0b7" }
        ]
    }

    function test_lan_status(data) {
        var w = make_window(720, 440, [request_row({})])
        w.theme = data.theme
        w.recv_service_running = data.running
        w.recv_service_note = data.note || ""
        var status = find(page(w), "lan_status")
        compare(status.text, data.text)
        verify(Qt.colorEqual(status.color, data.color))
        var dark = data.theme === "dark"
        verify(Qt.colorEqual(find(page(w), "divider").color, dark ? "#33434b" : "#eef0f3"))
        verify(Qt.colorEqual(find(page(w), "page_title").color, dark ? "#e5edf0" : "#111827"))
        var card = cards(w)[0]
        verify(Qt.colorEqual(card.color, dark ? "#202d35" : "#ffffff"))
        verify(Qt.colorEqual(card.border.color, dark ? "#3b4a53" : "#e7e9ed"))
        verify(Qt.colorEqual(slot_item(card, "summary_slot").color, dark ? "#a0b0b7" : "#6b7280"))
    }

    function test_accent_label_data() {
        return [
            { tag: "mustard", accent: "mustard", label: "#111827" },
            { tag: "teal", accent: "teal", label: "#ffffff" },
            { tag: "blue", accent: "blue", label: "#ffffff" }
        ]
    }

    function test_accent_label(data) {
        var w = make_window(720, 440, [request_row({})])
        w.accent_theme = data.accent
        var accept = slot_item(cards(w)[0], "accept_slot")
        var pairing = find(page(w), "pairing_button")
        verify(Qt.colorEqual(find(accept, "label").color, data.label))
        verify(Qt.colorEqual(find(pairing, "label").color, data.label))
        // Hovered: the fill fades to the darker accent, the label keeps its colour.
        mouseMove(accept, 50, 18)
        tryVerify(function() { return Qt.colorEqual(accept.color, w.accent_color_dark) }, 1000)
        verify(Qt.colorEqual(find(accept, "label").color, data.label))
        mouseMove(w.contentItem, 5, 5)
        tryVerify(function() { return Qt.colorEqual(accept.color, w.accent_color) }, 1000)
    }

    function test_mustard_with_alpha_is_not_mustard() {
        var w = make_window(720, 440, [request_row({})])
        w.accent_color = Qt.rgba(0xb0 / 255, 0x8d / 255, 0x2f / 255, 0.5)
        verify(Qt.colorEqual(find(slot_item(cards(w)[0], "accept_slot"), "label").color, "#ffffff"))
        w.accent_color = "#b08d2f"
        verify(Qt.colorEqual(find(slot_item(cards(w)[0], "accept_slot"), "label").color, "#111827"))
    }

    function test_callbacks_data() {
        return [
            { tag: "accept click", row: request_row({}), button: "accept", how: "click", signal: "approve_request" },
            { tag: "accept accessible", row: request_row({}), button: "accept", how: "accessible", signal: "approve_request" },
            { tag: "decline click", row: request_row({}), button: "decline", how: "click", signal: "decline_request" },
            { tag: "decline labelled cancel", row: request_row({ id: "recv:1-2-3", action_label: "取消" }), button: "decline", how: "click", signal: "decline_request" },
            { tag: "decline Space", row: request_row({}), button: "decline", how: Qt.Key_Space, signal: "decline_request" },
            { tag: "decline Shift+Return", row: request_row({}), button: "decline", how: Qt.Key_Return, modifiers: Qt.ShiftModifier, signal: "decline_request" },
            { tag: "decline Enter", row: request_row({}), button: "decline", how: Qt.Key_Enter, signal: "decline_request" },
            { tag: "decline accessible", row: request_row({}), button: "decline", how: "accessible", signal: "decline_request" },
            { tag: "cancel click", row: pairing_row({}), button: "cancel", how: "click", signal: "cancel_pending_receive" },
            { tag: "cancel Ctrl+Space", row: pairing_row({}), button: "cancel", how: Qt.Key_Space, modifiers: Qt.ControlModifier, signal: "cancel_pending_receive" },
            { tag: "cancel accessible", row: pairing_row({}), button: "cancel", how: "accessible", signal: "cancel_pending_receive" }
        ]
    }

    function test_callbacks(data) {
        var w = make_window(1160, 790, [request_row({ id: "lan-recv:1" }), data.row])
        var names = ["approve_request", "decline_request", "cancel_pending_receive"]
        var spies = {}
        for (var i = 0; i < names.length; ++i)
            spies[names[i]] = spy_on(w, names[i])
        var button = slot_item(cards(w)[1], data.button + "_slot")
        if (data.how === "click") {
            mouseClick(button)
        } else if (data.how === "accessible") {
            button.Accessible.pressAction()
        } else {
            w.requestActivate()
            tryVerify(function() { return w.active })
            button.forceActiveFocus()
            verify(button.activeFocus)
            keyClick(data.how, data.modifiers === undefined ? Qt.NoModifier : data.modifiers)
        }
        for (i = 0; i < names.length; ++i)
            compare(spies[names[i]].count, names[i] === data.signal ? 1 : 0, names[i])
        compare(spies[data.signal].signalArguments[0][0], data.row.id)
    }

    function test_keys_that_do_nothing_data() {
        return [
            { tag: "letter", key: Qt.Key_A },
            { tag: "escape", key: Qt.Key_Escape }
        ]
    }

    function test_keys_that_do_nothing(data) {
        var w = make_window(720, 440, [request_row({})])
        var spy = spy_on(w, "decline_request")
        w.requestActivate()
        tryVerify(function() { return w.active })
        var decline = slot_item(cards(w)[0], "decline_slot")
        decline.forceActiveFocus()
        keyClick(data.key)
        compare(spy.count, 0)
    }

    // Tab reaches every answer of the cards; Return accepts only while Accept has the focus.
    function test_accept_acts_only_with_focus() {
        var w = make_window(720, 440, [request_row({}), pairing_row({})])
        w.requestActivate()
        tryVerify(function() { return w.active })
        var accept = slot_item(cards(w)[0], "accept_slot")
        var approve = spy_on(w, "approve_request")
        keyClick(Qt.Key_Return)
        compare(approve.count, 0)
        var reached = []
        for (var i = 0; i < 40 && !accept.activeFocus; ++i) {
            keyClick(Qt.Key_Tab)
            var item = w.activeFocusItem
            if (item && item.objectName && reached.indexOf(item.objectName) < 0)
                reached.push(item.objectName)
        }
        verify(reached.indexOf("decline_button") >= 0, reached.join(" "))
        verify(accept.activeFocus, reached.join(" "))
        compare(approve.count, 0)
        keyClick(Qt.Key_Return)
        compare(approve.count, 1)
    }

    // A row leaving above moves the next request into the held card: the release answers nothing.
    function test_press_then_shift_data() {
        return [
            { tag: "accept", button: "accept" },
            { tag: "decline", button: "decline" }
        ]
    }

    function test_press_then_shift(data) {
        var w = make_window(720, 440, [request_row({ id: "lan-recv:1" }), request_row({ id: "lan-recv:2", peer_name: "客厅" })])
        var approve = spy_on(w, "approve_request")
        var decline = spy_on(w, "decline_request")
        var card = cards(w)[0]
        var button = slot_item(card, data.button + "_slot")
        mousePress(button, 20, 18)
        // The publisher rewrites rows by position: row 0 now holds the second request.
        w.incoming_requests.set(0, request_row({ id: "lan-recv:2", peer_name: "客厅" }))
        w.incoming_requests.remove(1)
        compare(cards(w)[0], card)
        mouseRelease(button, 20, 18)
        compare(approve.count + decline.count, 0)
        // A fresh click on the card answers the request it shows now.
        mouseClick(button, 20, 18)
        var spy = data.button === "accept" ? approve : decline
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "lan-recv:2")
    }

    function test_focus_dropped_when_the_card_changes_request() {
        var w = make_window(720, 440, [request_row({ id: "lan-recv:1" }), request_row({ id: "lan-recv:2" })])
        w.requestActivate()
        tryVerify(function() { return w.active })
        var decline = slot_item(cards(w)[0], "decline_slot")
        decline.forceActiveFocus()
        verify(decline.activeFocus)
        w.incoming_requests.set(0, request_row({ id: "lan-recv:2" }))
        verify(!decline.activeFocus)
    }

    function test_press_and_release_outside_raises_nothing() {
        var w = make_window(720, 440, [request_row({})])
        var approve = spy_on(w, "approve_request")
        var accept = slot_item(cards(w)[0], "accept_slot")
        mousePress(accept, 20, 18)
        mouseMove(accept, 20, 80)
        mouseRelease(accept, 20, 80)
        compare(approve.count, 0)
        // Two clicks before the row changes: two raises with the same id.
        mouseClick(accept, 20, 18)
        mouseClick(accept, 20, 18)
        compare(approve.count, 2)
        compare(approve.signalArguments[1][0], "lan-recv:7")
    }

    function test_tooltips_data() {
        return [
            { tag: "pairing button", target: "pairing", text: "输入发送方提供的配对码接收文件。" },
            { tag: "accept", target: "accept", text: "接受请求并开始接收文件。" },
            { tag: "decline", target: "decline", text: "取消或拒绝这次接收请求。" },
            { tag: "cancel", target: "cancel", text: "取消当前配对码接收任务。" }
        ]
    }

    function test_tooltips(data) {
        var w = make_window(1160, 790, [request_row({}), pairing_row({})])
        var host = data.target === "pairing" ? find(page(w), "pairing_button")
                 : slot_item(cards(w)[data.target === "cancel" ? 1 : 0], data.target + "_slot")
        var tip = slot_item(host, "tooltip_area")
        compare(tip.text, data.text)
        var popup = findChild(tip, "tooltip_popup")
        mouseMove(host, 12, 10)
        wait(300)
        mouseMove(host, 14, 12)
        wait(300)
        // The pointer moved: the delay started again, so 600 ms after entering nothing shows yet.
        verify(!tip.shown)
        tryVerify(function() { return tip.shown }, 1000)
        // 8 px below the pointer; the toolkit keeps the popup inside the window at the right edge.
        compare(popup.y, 20)
        verify(popup.x <= 14)
        compare(popup.contentItem.textFormat, Text.PlainText)
        compare(popup.contentItem.text, data.text)
        mouseMove(w.contentItem, 5, 5)
        tryVerify(function() { return !tip.shown }, 1000)
    }

    function test_pairing_button_data() {
        return [
            { tag: "click", how: "click" },
            { tag: "accessible", how: "accessible" }
        ]
    }

    function test_pairing_button(data) {
        var w = make_window(720, 440, [])
        var callbacks = ["start_receive", "approve_request", "decline_request", "cancel_pending_receive"]
        var spies = callbacks.map(function(name) { return spy_on(w, name) })
        w.recv_code = "482913"
        w.recv_code_valid = true
        var button = find(page(w), "pairing_button")
        compare([button.Accessible.role, button.Accessible.name], [Accessible.Button, "使用配对码接收"])
        if (data.how === "click")
            mouseClick(button)
        else
            button.Accessible.pressAction()
        compare(w.recv_code, "")
        compare(w.recv_code_valid, false)
        compare(w.show_receive_pairing_dialog, true)
        for (var i = 0; i < spies.length; ++i)
            compare(spies[i].count, 0, callbacks[i])
    }

    function test_leaving_the_page_destroys_it() {
        var w = make_window(720, 440, [])
        verify(findChild(w.contentItem, "ReceivePage") !== null)
        w.current_page = "send"
        compare(findChild(w.contentItem, "ReceivePage"), null)
        w.current_page = "receive"
        compare(find(page(w), "scroll_view").contentItem.contentY, 0)
    }

    function test_screenshots_data() {
        return [
            { tag: "empty-light", theme: "light", busy: false },
            { tag: "busy-light", theme: "light", busy: true },
            { tag: "empty-dark", theme: "dark", busy: false },
            { tag: "busy-dark", theme: "dark", busy: true }
        ]
    }

    function test_screenshots(data) {
        var rows = data.busy ? [pairing_row({}), request_row({}), request_row({ id: "lan-recv:9", peer_name: "客厅的笔记本", pending_action: true, status_text: "正在拒绝请求…" })] : []
        var w = make_window(1160, 790, rows)
        w.theme = data.theme
        w.recv_service_running = data.busy
        waitForRendering(w.contentItem)
        grabImage(w.contentItem).save(screenshot_dir + "/receive-" + data.tag + ".png")
    }
}
