import QtQuick
import QtQuick.Controls
import QtTest
import Kavri

// The three small windows: fixed geometry, palettes, the callbacks of their buttons, what they
// show of outside texts and what appears under which conditions.
TestCase {
    id: test_case
    name: "SmallWindows"
    when: windowShown

    Component { id: request_component; IncomingRequestWindow {} }
    Component { id: quit_component; QuitConfirmationWindow {} }
    Component { id: announcement_component; AnnouncementWindow {} }
    Component { id: spy_component; SignalSpy {} }
    Component { id: links_component; ListModel {} }

    readonly property string long_name: "Workstation-of-the-research-group-in-building-seven-"
                                        + "second-floor-room-two-hundred-and-eleven-next-to-the-"
                                        + "printer-with-a-name-nobody-can-remember-at-all"
    readonly property string multi_summary: "5 个文件，共 1.2 GB：年度报告-最终版.pdf、"
                                            + "项目计划（修订）.docx、会议记录 2026-12-01.txt、"
                                            + "设计稿/首页.png、设计稿/详情页.png"

    function make(component, properties) {
        var props = properties || {}
        props.visible = true
        var window = createTemporaryObject(component, null, props)
        verify(window !== null)
        waitForRendering(window.contentItem)
        return window
    }

    function find(window, name) {
        var item = findChild(window.contentItem, name)
        verify(item !== null, name)
        return item
    }

    function rect_in_window(item) {
        var p = item.mapToItem(null, 0, 0)
        return [p.x, p.y, item.width, item.height]
    }

    function spy(target, signal_name) {
        return createTemporaryObject(spy_component, test_case, { target: target, signalName: signal_name })
    }

    function link_model(rows) {
        var model = createTemporaryObject(links_component, test_case)
        for (var i = 0; i < rows.length; ++i)
            model.append(rows[i])
        return model
    }

    function same_color(actual, expected, what) {
        verify(Qt.colorEqual(actual, expected), what + ": " + actual + " is not " + expected)
    }

    function label_of(button) {
        return findChild(button, "label")
    }

    // Incoming-request window

    function test_request_geometry() {
        var w = make(request_component, { request_id: "lan-recv:1", peer_name: "Alice", summary: "1 个文件：a.txt" })
        compare([w.width, w.height, w.minimumWidth, w.maximumWidth, w.minimumHeight, w.maximumHeight],
                [480, 240, 480, 480, 240, 240])
        verify(w.flags & Qt.FramelessWindowHint)
        verify(w.flags & Qt.WindowStaysOnTopHint)
        compare(w.title, "收到传输请求")
        same_color(w.color, "#00000000", "window background")
        var card = find(w, "card")
        compare(rect_in_window(card), [2, 2, 476, 236])
        compare(card.radius, 12)
        compare(card.border.width, 1)
        compare(rect_in_window(find(w, "header")), [22, 22, 436, 24])
        var title = find(w, "title")
        var t = rect_in_window(title)
        fuzzyCompare(t[0], 22 + (436 - title.width) / 2, 0.5)
        fuzzyCompare(t[1], 22 + (24 - title.height) / 2, 0.5)
        compare(title.font.pixelSize, 17)
        compare(title.font.weight, 600)
        var message = rect_in_window(find(w, "message"))
        compare([message[0], message[1], message[2]], [22, 58, 436])
        var block = rect_in_window(find(w, "summary_block"))
        compare([block[0], block[1], block[2]], [22, 58 + message[3] + 12, 436])
        // The message and the summary block share the 100 px between the header and the buttons.
        compare(message[3] + 12 + block[3], 112)
        compare(find(w, "summary_text").y, find(w, "summary_caption").height + 5)
        compare(rect_in_window(find(w, "button_row")), [22, 182, 436, 36])
        var decline = find(w, "decline_button")
        var accept = find(w, "accept_button")
        compare(rect_in_window(decline), [258, 182, 92, 36])
        compare(rect_in_window(accept), [358, 182, 100, 36])
        compare([decline.radius, decline.border.width, accept.radius, accept.border.width], [7, 1, 7, 0])
        compare(rect_in_window(label_of(decline)), [266, 182, 76, 36])
        compare(rect_in_window(label_of(accept)), [366, 182, 84, 36])
        compare(label_of(decline).text, "取消")
        compare(label_of(accept).text, "接受")
        compare(rect_in_window(findChild(decline, "area")), rect_in_window(decline))
        compare(rect_in_window(findChild(accept, "area")), rect_in_window(accept))
        compare(findChild(accept, "area").cursorShape, Qt.PointingHandCursor)
        compare([decline.Accessible.role, decline.Accessible.name], [Accessible.Button, "取消"])
        compare([accept.Accessible.role, accept.Accessible.name], [Accessible.Button, "接受"])
        compare([title.Accessible.role, title.Accessible.name], [Accessible.StaticText, "收到传输请求"])
        compare(find(w, "summary_text").Accessible.name, "1 个文件：a.txt")
        compare(findChild(decline, "tooltip_slot").item.text, "取消或拒绝这次接收请求。")
        compare(findChild(accept, "tooltip_slot").item.text, "接受请求并开始接收文件。")
    }

    function test_request_buttons_data() {
        return [
            { tag: "accept", button: "accept_button", raised: "approve_request", other: "decline_request", id: "lan-recv:7" },
            { tag: "decline", button: "decline_button", raised: "decline_request", other: "approve_request", id: "recv-2:13" },
            { tag: "accept without a request", button: "accept_button", raised: "approve_request", other: "decline_request", id: "" }
        ]
    }

    function test_request_buttons(data) {
        var w = make(request_component, { request_id: data.id, peer_name: "Bob" })
        var raised = spy(w, data.raised)
        var other = spy(w, data.other)
        mouseClick(find(w, data.button))
        compare(raised.count, 1)
        compare(raised.signalArguments[0][0], data.id)
        compare(other.count, 0)
        // The id is read at the moment of the click.
        w.request_id = data.id + "-next"
        mouseClick(find(w, data.button))
        compare(raised.count, 2)
        compare(raised.signalArguments[1][0], data.id + "-next")
        verify(w.visible)
    }

    // The keyboard answers as the buttons do: a shown request starts with the keyboard on
    // Cancel, Escape declines from anywhere, Return and Space press the focused button, so only
    // Tab to Accept and Return accepts.
    function test_request_keys_data() {
        return [
            { tag: "Return at the start, on Cancel", tabs: 0, key: Qt.Key_Return, approves: 0, declines: 1 },
            { tag: "Space at the start, on Cancel", tabs: 0, key: Qt.Key_Space, approves: 0, declines: 1 },
            { tag: "Escape", tabs: 0, key: Qt.Key_Escape, approves: 0, declines: 1 },
            { tag: "Return on Accept", tabs: 1, key: Qt.Key_Return, approves: 1, declines: 0 },
            { tag: "Enter on Accept", tabs: 1, key: Qt.Key_Enter, approves: 1, declines: 0 },
            { tag: "Space on Accept", tabs: 1, key: Qt.Key_Space, approves: 1, declines: 0 },
            { tag: "Escape on Accept", tabs: 1, key: Qt.Key_Escape, approves: 0, declines: 1 },
            { tag: "Tab goes round to Cancel", tabs: 2, key: Qt.Key_Return, approves: 0, declines: 1 }
        ]
    }

    function test_request_keys(data) {
        var w = make(request_component, { request_id: "lan-recv:7", peer_name: "Bob" })
        w.requestActivate()
        tryVerify(function () { return w.active })
        var approved = spy(w, "approve_request")
        var declined = spy(w, "decline_request")
        verify(find(w, "decline_button").activeFocus)
        for (var i = 0; i < data.tabs; ++i)
            keyClick(Qt.Key_Tab)
        verify(find(w, data.tabs % 2 === 1 ? "accept_button" : "decline_button").activeFocus)
        keyClick(data.key)
        compare(approved.count, data.approves)
        compare(declined.count, data.declines)
        if (data.approves > 0)
            compare(approved.signalArguments[0][0], "lan-recv:7")
        if (data.declines > 0)
            compare(declined.signalArguments[0][0], "lan-recv:7")
    }

    // The next request, or the window shown again, puts the keyboard back on Cancel, even when it
    // was left on Accept: a Return typed for another window as it pops up accepts nothing.
    function test_request_focus_returns_to_cancel_data() {
        return [
            { tag: "next request", hide_first: false },
            { tag: "shown again", hide_first: true }
        ]
    }

    function test_request_focus_returns_to_cancel(data) {
        var w = make(request_component, { request_id: "lan-recv:7", peer_name: "Bob" })
        w.requestActivate()
        tryVerify(function () { return w.active })
        keyClick(Qt.Key_Tab)
        verify(find(w, "accept_button").activeFocus)
        if (data.hide_first) {
            w.visible = false
            w.request_id = "lan-recv:8"
            w.visible = true
            w.requestActivate()
            tryVerify(function () { return w.active })
        } else {
            w.request_id = "lan-recv:8"
        }
        tryVerify(function () { return find(w, "decline_button").activeFocus })
        var approved = spy(w, "approve_request")
        var declined = spy(w, "decline_request")
        keyClick(Qt.Key_Return)
        compare(approved.count, 0)
        compare(declined.count, 1)
        compare(declined.signalArguments[0][0], "lan-recv:8")
    }

    function test_request_close_data() {
        return [
            { tag: "shown request", id: "lan-recv:3", declines: 1 },
            { tag: "no request", id: "", declines: 0 }
        ]
    }

    function test_request_close(data) {
        var w = make(request_component, { request_id: data.id })
        var declined = spy(w, "decline_request")
        var approved = spy(w, "approve_request")
        w.close()
        tryVerify(function() { return !w.visible })
        compare(declined.count, data.declines)
        if (data.declines > 0)
            compare(declined.signalArguments[0][0], data.id)
        compare(approved.count, 0)
    }

    function test_request_message_data() {
        return [
            { tag: "name", name: "Alice", shown: "来自 Alice 的设备想向你发送内容，是否接受？" },
            { tag: "empty name keeps both spaces", name: "", shown: "来自  的设备想向你发送内容，是否接受？" },
            { tag: "replacement patterns stay literal", name: "$& $1 $$", shown: "来自 $& $1 $$ 的设备想向你发送内容，是否接受？" },
            { tag: "markup stays text", name: "<b>Eve</b>&amp;", shown: "来自 <b>Eve</b>&amp; 的设备想向你发送内容，是否接受？" },
            { tag: "placeholder in the name", name: "{}", shown: "来自 {} 的设备想向你发送内容，是否接受？" }
        ]
    }

    function test_request_message(data) {
        var w = make(request_component, { request_id: "lan-recv:1", peer_name: data.name, summary: "<i>a.txt</i>" })
        var message = find(w, "message")
        compare(message.text, data.shown)
        compare(message.textFormat, Text.PlainText)
        compare(message.font.pixelSize, 13)
        compare(find(w, "summary_text").text, "<i>a.txt</i>")
        compare(find(w, "summary_text").textFormat, Text.PlainText)
        compare(find(w, "summary_caption").text, "请求摘要")
    }

    function test_request_long_texts_data() {
        return [
            { tag: "long name", name: long_name, summary: "1 个文件：a.txt", message_cut: true, summary_cut: false },
            { tag: "long name with spaces", name: long_name.replace(/-/g, " "), summary: "1 个文件：a.txt", message_cut: true, summary_cut: false },
            { tag: "long summary", name: "Alice", summary: multi_summary + multi_summary + multi_summary + multi_summary, message_cut: false, summary_cut: true },
            { tag: "both long", name: long_name + long_name, summary: multi_summary + multi_summary + multi_summary, message_cut: true, summary_cut: true }
        ]
    }

    function test_request_long_texts(data) {
        var w = make(request_component, { request_id: "lan-recv:1", peer_name: data.name, summary: data.summary })
        var message = find(w, "message")
        var block = find(w, "summary_block")
        var summary = find(w, "summary_text")
        // Lines never run wider than the column; the rows keep to the 100 px between header and
        // buttons and what does not fit is cut at the row's edge, with no ellipsis.
        verify(message.contentWidth <= 436)
        verify(summary.contentWidth <= 436)
        var m = rect_in_window(message)
        var b = rect_in_window(block)
        compare(m[1], 58)
        compare(m[3] + 12 + b[3], 112)
        compare([message.elide, summary.elide], [Text.ElideNone, Text.ElideNone])
        compare([message.clip, summary.clip], [true, true])
        compare(message.truncated, false)
        compare(summary.truncated, false)
        compare(message.contentHeight > message.height, data.message_cut, "message runs past its row")
        compare(summary.contentHeight > summary.height, data.summary_cut, "summary runs past its row")
        // Each keeps at least its first line.
        verify(message.lineCount >= 1 && summary.lineCount >= 1)
        compare(message.text, "来自 " + data.name + " 的设备想向你发送内容，是否接受？")
        compare(rect_in_window(find(w, "decline_button")), [258, 182, 92, 36])
        compare(rect_in_window(find(w, "accept_button")), [358, 182, 100, 36])
        compare([w.width, w.height], [480, 240])
    }

    function test_request_palette_data() {
        return [
            { tag: "light", dark: false, card: "#f7f9fa", border: "#e7e9ed", heading: "#111827", message: "#374151", secondary: "#6b7280", hover: "#e9eef0" },
            { tag: "dark", dark: true, card: "#263740", border: "#3b4a53", heading: "#e5edf0", message: "#d2dce1", secondary: "#a0b0b7", hover: "#33434b" }
        ]
    }

    function test_request_palette(data) {
        var w = make(request_component, { dark_mode: data.dark, request_id: "lan-recv:1" })
        same_color(find(w, "card").color, data.card, "card")
        same_color(find(w, "card").border.color, data.border, "card border")
        same_color(find(w, "title").color, data.heading, "title")
        same_color(find(w, "message").color, data.message, "message")
        same_color(find(w, "summary_caption").color, data.secondary, "caption")
        same_color(find(w, "summary_text").color, data.secondary, "summary")
        var decline = find(w, "decline_button")
        same_color(decline.border.color, "#d0d5dd", "decline border")
        same_color(decline.color, "#00000000", "decline background")
        same_color(decline.hover_fill, data.hover, "decline hover")
        same_color(label_of(decline).color, data.heading, "decline label")
        var accept = find(w, "accept_button")
        same_color(accept.color, "#0f766e", "accept background")
        same_color(accept.hover_fill, "#0b5e55", "accept hover")
        same_color(label_of(accept).color, "#ffffff", "accept label")
        // The palette switches at once, a hovered button's background too; only hovering fades.
        mouseMove(decline, 10, 10)
        tryVerify(function() { return Qt.colorEqual(decline.color, data.hover) }, 1000)
        w.dark_mode = !data.dark
        same_color(find(w, "card").color, data.dark ? "#f7f9fa" : "#263740", "card after the switch")
        same_color(decline.color, data.dark ? "#e9eef0" : "#33434b", "hovered decline after the switch")
        w.accent_color = "#9e4a68"
        same_color(accept.color, "#9e4a68", "accept after an accent change")
    }

    function test_accept_label_color_data() {
        return [
            { tag: "teal", accent: "#0f766e", dark: "#0b5e55", label: "#ffffff" },
            { tag: "mustard", accent: "#b08d2f", dark: "#a88734", label: "#111827" },
            { tag: "mustard upper case", accent: "#B08D2F", dark: "#a88734", label: "#111827" },
            { tag: "next to mustard", accent: "#b08d2e", dark: "#a88734", label: "#ffffff" },
            { tag: "blue", accent: "#4a6fa5", dark: "#3b5b8a", label: "#ffffff" }
        ]
    }

    function test_accept_label_color(data) {
        var w = make(request_component, { accent_color: data.accent, accent_color_dark: data.dark, dark_mode: true })
        var accept = find(w, "accept_button")
        same_color(label_of(accept).color, data.label, "label")
        same_color(accept.color, data.accent, "background")
        mouseMove(accept, 50, 18)
        tryVerify(function() { return Qt.colorEqual(accept.color, data.dark) }, 1000)
    }

    function test_hover_fade_data() {
        return [
            { tag: "request decline", window: "request", button: "decline_button", from: "#00000000", to: "#e9eef0" },
            { tag: "request accept", window: "request", button: "accept_button", from: "#0f766e", to: "#0b5e55" },
            { tag: "quit keep using", window: "quit", button: "keep_using_button", from: "#00000000", to: "#e9eef0" },
            { tag: "quit", window: "quit", button: "quit_button", from: "#b42318", to: "#912018" }
        ]
    }

    // Onto and off a button the background fades over 120 ms.
    function test_hover_fade(data) {
        var w = make(data.window === "quit" ? quit_component : request_component)
        var button = find(w, data.button)
        mouseMove(w.contentItem, 5, 100)
        same_color(button.color, data.from, "before")
        // A slow run only makes the fade look longer, never shorter.
        var start = Date.now()
        mouseMove(button, 10, 10)
        tryVerify(function() { return Qt.colorEqual(button.color, data.to) }, 1000)
        verify(Date.now() - start >= 100, "onto the button in " + (Date.now() - start) + " ms")
        start = Date.now()
        mouseMove(w.contentItem, 5, 100)
        tryVerify(function() { return Qt.colorEqual(button.color, data.from) }, 1000)
        verify(Date.now() - start >= 100, "off the button in " + (Date.now() - start) + " ms")
    }

    function test_move_areas_data() {
        return [
            { tag: "request header", window: "request", area: "header", inside: [200, 30], outside: [200, 100] },
            { tag: "quit title strip", window: "quit", area: "move_area", inside: [300, 24], outside: [100, 80] },
            { tag: "announcement header", window: "announcement", area: "header", inside: [300, 40], outside: [300, 300] }
        ]
    }

    function test_move_areas(data) {
        var component = data.window === "quit" ? quit_component
                      : data.window === "request" ? request_component : announcement_component
        var w = make(component, data.window === "announcement" ? { announcement_title: "Title" } : {})
        var area = find(w, data.area)
        var pressed = spy(area, "pressed")
        mousePress(w.contentItem, data.outside[0], data.outside[1])
        mouseRelease(w.contentItem, data.outside[0], data.outside[1])
        compare(pressed.count, 0)
        mousePress(w.contentItem, data.inside[0], data.inside[1])
        mouseRelease(w.contentItem, data.inside[0], data.inside[1])
        compare(pressed.count, 1)
    }

    // A button's tooltip opens once the pointer has rested on it.
    function test_button_tooltip() {
        var w = make(quit_component)
        var quit = find(w, "quit_button")
        var tip = findChild(quit, "tooltip_slot").item
        mouseMove(quit, 20, 10)
        verify(!tip.shown)
        tryVerify(function() { return tip.shown }, 1500)
        compare(tip.text, "取消正在进行的任务并退出应用。")
        mouseMove(w.contentItem, 100, 80)
        tryVerify(function() { return !tip.shown })
    }

    // Quit-confirmation window

    function test_quit_geometry() {
        var w = make(quit_component)
        compare([w.width, w.height, w.minimumWidth, w.maximumWidth, w.minimumHeight, w.maximumHeight],
                [470, 184, 470, 470, 184, 184])
        verify(w.flags & Qt.FramelessWindowHint)
        compare(w.title, "确认退出？")
        compare(rect_in_window(find(w, "title_strip")), [0, 0, 470, 48])
        compare(rect_in_window(find(w, "move_area")), [0, 0, 470, 48])
        var title = find(w, "title")
        compare(rect_in_window(title), [18, 0, 452, 48])
        compare([title.font.pixelSize, title.font.weight, title.text], [16, 600, "确认退出？"])
        var description = find(w, "description")
        compare(rect_in_window(description), [18, 66, 434, 51])
        compare(description.text, "退出应用将取消所有正在进行的任务。")
        compare(description.elide, Text.ElideNone)
        var keep = find(w, "keep_using_button")
        var quit = find(w, "quit_button")
        compare(rect_in_window(keep), [189, 130, 110, 36])
        compare(rect_in_window(quit), [307, 130, 145, 36])
        compare(rect_in_window(label_of(keep)), [197, 130, 94, 36])
        compare(rect_in_window(label_of(quit)), [315, 130, 129, 36])
        compare([label_of(keep).text, label_of(quit).text], ["继续使用", "退出并取消任务"])
        compare([keep.radius, keep.border.width, quit.radius, quit.border.width], [7, 1, 7, 0])
        compare([keep.Accessible.role, keep.Accessible.name], [Accessible.Button, "继续使用"])
        compare([quit.Accessible.role, quit.Accessible.name], [Accessible.Button, "退出并取消任务"])
        compare(findChild(keep, "tooltip_slot").item.text, "返回应用并继续当前任务。")
        compare(findChild(quit, "tooltip_slot").item.text, "取消正在进行的任务并退出应用。")
        var frame = find(w, "window_frame")
        compare(rect_in_window(frame), [0.5, 0.5, 469, 183])
        compare([frame.radius, frame.border.width], [8, 1])
        same_color(frame.color, "#00000000", "frame fill")
    }

    function test_quit_buttons_data() {
        return [
            { tag: "keep using", button: "keep_using_button", raised: "keep_using", other: "confirm_quit" },
            { tag: "quit", button: "quit_button", raised: "confirm_quit", other: "keep_using" }
        ]
    }

    function test_quit_buttons(data) {
        var w = make(quit_component)
        var raised = spy(w, data.raised)
        var other = spy(w, data.other)
        mouseClick(find(w, data.button))
        compare([raised.count, other.count], [1, 0])
        verify(w.visible)
    }

    function test_quit_palette_data() {
        return [
            { tag: "light", dark: false, bg: "#f7f9fa", heading: "#111827", text: "#6b7280", border: "#e7e9ed", hover: "#e9eef0", frame: "#667c82" },
            { tag: "dark", dark: true, bg: "#263740", heading: "#e5edf0", text: "#a0b0b7", border: "#3b4a53", hover: "#33434b", frame: "#78939b" }
        ]
    }

    function test_quit_palette(data) {
        var w = make(quit_component, { dark_mode: data.dark, accent_color_tint: "#193a37" })
        same_color(w.color, data.bg, "background")
        same_color(find(w, "title_strip").color, "#193a37", "title strip")
        same_color(find(w, "title").color, data.heading, "title")
        same_color(find(w, "description").color, data.text, "description")
        same_color(find(w, "window_frame").border.color, data.frame, "frame")
        var keep = find(w, "keep_using_button")
        same_color(keep.border.color, data.border, "keep border")
        same_color(keep.hover_fill, data.hover, "keep hover")
        same_color(label_of(keep).color, data.heading, "keep label")
        var quit = find(w, "quit_button")
        same_color(quit.color, "#b42318", "quit background")
        same_color(quit.hover_fill, "#912018", "quit hover")
        same_color(label_of(quit).color, "#ffffff", "quit label")
    }

    // Announcement window

    // Escape answers as each small window's cancel: keep using, close a notice that may be closed.
    function test_escape_data() {
        return [
            { tag: "quit", component: "quit", props: {}, raised: "keep_using", count: 1 },
            { tag: "announcement", component: "announcement", props: { dismissible: true }, raised: "dismiss", count: 1 },
            { tag: "announcement that stays", component: "announcement", props: { dismissible: false }, raised: "dismiss", count: 0 }
        ]
    }

    function test_escape(data) {
        var props = data.props
        if (data.component === "announcement")
            props.links = link_model([])
        var w = make(data.component === "quit" ? quit_component : announcement_component, props)
        w.requestActivate()
        tryVerify(function () { return w.active })
        var raised = spy(w, data.raised)
        keyClick(Qt.Key_Escape)
        compare(raised.count, data.count)
    }

    function test_announcement_geometry_data() {
        return [
            { tag: "preferred, links, close", w: 520, h: 460, links: 1, dismissible: true },
            { tag: "preferred, no links", w: 520, h: 460, links: 0, dismissible: true },
            { tag: "minimum, links, no close", w: 440, h: 300, links: 1, dismissible: false },
            { tag: "minimum, nothing", w: 440, h: 300, links: 0, dismissible: false },
            { tag: "wide and tall", w: 900, h: 700, links: 1, dismissible: true }
        ]
    }

    function test_announcement_geometry(data) {
        var rows = data.links > 0 ? [{ label: "查看详情", url: "https://example.com/a" }] : []
        var w = make(announcement_component, {
            width: data.w, height: data.h, dismissible: data.dismissible,
            announcement_title: "Maintenance on Saturday", priority_label: "重要提醒",
            content: "Short body.", links: link_model(rows)
        })
        var W = data.w, H = data.h
        compare([w.minimumWidth, w.minimumHeight], [440, 300])
        verify(w.flags & Qt.FramelessWindowHint)
        verify(w.flags & Qt.WindowStaysOnTopHint)
        same_color(w.color, "#00000000", "window background")
        compare(w.title, "公告")
        compare(rect_in_window(find(w, "card")), [2, 2, W - 4, H - 4])
        var header = find(w, "header")
        var title = find(w, "announcement_title")
        var priority = find(w, "priority_label")
        compare(rect_in_window(header), [22, 22, W - 44, 28 + 10 + title.height + 10 + priority.height])
        compare(rect_in_window(find(w, "heading")), [22, 22, W - 44, 28])
        compare(find(w, "heading").text, "公告")
        compare(rect_in_window(title), [22, 60, W - 44, title.implicitHeight])
        compare(rect_in_window(priority), [22, 70 + title.height, W - 44, priority.implicitHeight])
        var hh = header.height
        compare(rect_in_window(find(w, "divider")), [22, 32 + hh, W - 44, 1])
        var body_h = Math.max(50, H - 4 - 40 - hh - 10 - 1 - 10 - 10 - 38 - (data.links > 0 ? 68 : 0))
        compare(rect_in_window(find(w, "body")), [22, 43 + hh, W - 44, body_h])
        compare(find(w, "body_text").width, W - 60)
        var block = findChild(w.contentItem, "AnnouncementLinks")
        var footer_y = 43 + hh + body_h + 10 + (data.links > 0 ? 68 : 0)
        if (data.links > 0) {
            compare(rect_in_window(block), [22, 53 + hh + body_h, W - 44, 58])
            compare(rect_in_window(find(w, "links_caption")), [22, 53 + hh + body_h, W - 44, 16])
            var link = find(w, "link_button_0")
            compare(rect_in_window(link), [22, 73 + hh + body_h, W - 44, 38])
            compare(rect_in_window(findChild(link, "label")), [32, 73 + hh + body_h, W - 64, 38])
        } else {
            compare(block, null)
        }
        compare(rect_in_window(find(w, "footer")), [22, footer_y, W - 44, 38])
        // The footer ends 20 px above the card's bottom edge.
        if (body_h > 50)
            compare(footer_y + 38, H - 2 - 20)
        var close = findChild(w.contentItem, "close_button")
        if (data.dismissible) {
            compare(rect_in_window(close), [W - 112, footer_y, 90, 38])
            compare(rect_in_window(label_of(close)), [W - 100, footer_y, 66, 38])
            compare([close.radius, close.border.width], [8, 1])
            compare(label_of(close).text, "关闭")
            compare(label_of(close).font.pixelSize, 13)
        } else {
            compare(close, null)
        }
    }

    // With one link the body gives up the block's 58 px and one 10 px gap.
    function test_announcement_links_take_from_body() {
        var model = link_model([])
        var w = make(announcement_component, { links: model, announcement_title: "T" })
        var body = find(w, "body")
        var without = body.height
        compare(findChild(w.contentItem, "AnnouncementLinks"), null)
        model.append({ label: "查看详情", url: "https://example.com/x" })
        verify(findChild(w.contentItem, "AnnouncementLinks") !== null)
        compare(body.height, without - 68)
        model.remove(0)
        compare(findChild(w.contentItem, "AnnouncementLinks"), null)
        compare(body.height, without)
    }

    function test_announcement_long_title() {
        var w = make(announcement_component, {
            width: 440, height: 300, links: link_model([{ label: "L", url: "https://example.com" }]),
            announcement_title: "A title that goes on and on about what is going to change ".repeat(6)
        })
        var title = find(w, "announcement_title")
        verify(title.lineCount > 3)
        verify(title.contentWidth <= 396)
        compare(find(w, "body").height, 50)
        var footer = rect_in_window(find(w, "footer"))
        verify(footer[1] + 38 > 298, "the footer lies below the card's edge")
        compare([w.width, w.height], [440, 300])
    }

    function test_announcement_body_data() {
        return [
            { tag: "short", text: "One line.", scrolls: false },
            { tag: "long", text: "Paragraph of the announcement that keeps going. ".repeat(80), scrolls: true },
            { tag: "one long word", text: "x".repeat(3000), scrolls: true },
            { tag: "markup stays text", text: "<b>bold</b> &amp; <a href=\"https://x\">link</a>", scrolls: false }
        ]
    }

    function test_announcement_body(data) {
        var w = make(announcement_component, { content: data.text, announcement_title: "T" })
        var body = find(w, "body")
        var text = find(w, "body_text")
        compare(text.text, data.text)
        compare(text.textFormat, Text.PlainText)
        compare(text.font.pixelSize, 13)
        compare(body.ScrollBar.vertical.policy, ScrollBar.AlwaysOn)
        compare(body.ScrollBar.horizontal.policy, ScrollBar.AlwaysOff)
        verify(body.ScrollBar.vertical.visible)
        verify(text.contentWidth <= 460)
        var flickable = body.contentItem
        compare(flickable.contentY, 0)
        compare(flickable.contentHeight, text.height)
        compare(flickable.contentHeight > flickable.height, data.scrolls)
        compare(flickable.contentWidth, body.availableWidth)
    }

    function test_announcement_links_data() {
        return [
            { tag: "default label", label: "查看详情", url: "https://example.com/news?id=7" },
            { tag: "action text", label: "  Read the notes  ", url: "https://example.com/notes#top" },
            { tag: "empty label", label: "", url: "https://example.com/" },
            { tag: "long label", label: "A label much longer than the button could ever show in one line of text ".repeat(3), url: "https://example.com/long" },
            { tag: "markup label", label: "<b>x</b>", url: "https://example.com/b" }
        ]
    }

    function test_announcement_links(data) {
        var w = make(announcement_component, { links: link_model([{ label: data.label, url: data.url }]) })
        var opened = spy(w, "open_link")
        var dismissed = spy(w, "dismiss")
        var link = find(w, "link_button_0")
        var label = findChild(link, "label")
        compare(label.text, data.label)
        compare(label.textFormat, Text.PlainText)
        compare(label.truncated, data.tag === "long label")
        compare(link.height, 38)
        compare(find(w, "links_caption").text, "相关链接")
        mouseClick(link)
        compare(opened.count, 1)
        compare(opened.signalArguments[0][0], data.url)
        compare(dismissed.count, 0)
        verify(w.visible)
    }

    function test_announcement_link_follows_row() {
        var model = link_model([{ label: "Old", url: "https://example.com/old" }])
        var w = make(announcement_component, { links: model })
        var opened = spy(w, "open_link")
        model.set(0, { label: "New", url: "https://example.com/new" })
        compare(findChild(find(w, "link_button_0"), "label").text, "New")
        mouseClick(find(w, "link_button_0"))
        compare(opened.signalArguments[0][0], "https://example.com/new")
    }

    function test_announcement_close_button() {
        var w = make(announcement_component, { dismissible: true })
        var dismissed = spy(w, "dismiss")
        var opened = spy(w, "open_link")
        var close = find(w, "close_button")
        mouseClick(close)
        compare([dismissed.count, opened.count], [1, 0])
        verify(w.visible)
        // Hover switches at once.
        mouseMove(close, 10, 10)
        same_color(close.color, "#e9eef0", "hovered")
        mouseMove(w.contentItem, 30, 200)
        same_color(close.color, "#ffffff", "not hovered")
        w.dismissible = false
        compare(findChild(w.contentItem, "close_button"), null)
        compare(find(w, "footer").height, 38)
        w.dismissible = true
        verify(findChild(w.contentItem, "close_button") !== null)
    }

    function test_announcement_priority_data() {
        return [
            { tag: "general", label: "一般通知" },
            { tag: "important", label: "重要提醒" },
            { tag: "critical", label: "紧急提醒" },
            { tag: "translated", label: "Critical notice" },
            { tag: "empty", label: "" }
        ]
    }

    // Only the text of the priority label changes with the priority.
    function test_announcement_priority(data) {
        var w = make(announcement_component, { priority_label: data.label, announcement_title: "T" })
        var label = find(w, "priority_label")
        compare(label.text, data.label)
        compare([label.font.pixelSize, label.font.weight, label.lineCount], [11, 400, 1])
        same_color(label.color, "#6b7280", "colour")
        verify(label.height > 0)
    }

    function test_announcement_palette_data() {
        return [
            { tag: "light", dark: false, card: "#f7f9fa", border: "#e7e9ed", heading: "#111827", priority: "#6b7280", body: "#374151", close: "#ffffff", close_hover: "#e9eef0" },
            { tag: "dark", dark: true, card: "#263740", border: "#3b4a53", heading: "#e5edf0", priority: "#a0b0b7", body: "#d2dce1", close: "#263740", close_hover: "#33434b" }
        ]
    }

    function test_announcement_palette(data) {
        var w = make(announcement_component, {
            dark_mode: data.dark, accent_color: "#4a6fa5",
            links: link_model([{ label: "查看详情", url: "https://example.com" }])
        })
        same_color(find(w, "card").color, data.card, "card")
        same_color(find(w, "card").border.color, data.border, "card border")
        same_color(find(w, "divider").color, data.border, "divider")
        same_color(find(w, "heading").color, data.heading, "heading")
        same_color(find(w, "announcement_title").color, data.heading, "title")
        same_color(find(w, "priority_label").color, data.priority, "priority")
        same_color(find(w, "body_text").color, data.body, "body")
        same_color(find(w, "links_caption").color, data.priority, "caption")
        // The link keeps the accent in both palettes.
        same_color(findChild(find(w, "link_button_0"), "label").color, "#4a6fa5", "link label")
        var close = find(w, "close_button")
        same_color(close.color, data.close, "close")
        same_color(close.hover_fill, data.close_hover, "close hover")
        same_color(close.border.color, data.border, "close border")
        same_color(label_of(close).color, data.heading, "close label")
    }

    // Screenshots, light and dark

    function test_screenshots_data() {
        return [ { tag: "light", dark: false }, { tag: "dark", dark: true } ]
    }

    function save(window, file) {
        // The scroll bar fades in after the window first shows.
        var body = window.objectName === "AnnouncementWindow" ? find(window, "body") : null
        if (body)
            tryVerify(function() { return body.ScrollBar.vertical.contentItem.opacity === 1 })
        var image = grabImage(window.contentItem)
        image.save(screenshot_dir + "/" + file + ".png")
        return image
    }

    function test_screenshots(data) {
        var request = make(request_component, {
            dark_mode: data.dark, request_id: "lan-recv:4", peer_name: long_name, summary: multi_summary
        })
        var image = save(request, "request-window-" + data.tag)
        same_color(image.pixel(240, 100), data.dark ? "#263740" : "#f7f9fa", "request card")

        var quit = make(quit_component, { dark_mode: data.dark, accent_color_tint: data.dark ? "#193a37" : "#f0faf8" })
        image = save(quit, "quit-window-" + data.tag)
        same_color(image.pixel(235, 100), data.dark ? "#263740" : "#f7f9fa", "quit body")

        var content = "服务器将于本周六 02:00–04:00 进行维护，期间远程配对码接收和中转传输暂不可用，局域网传输不受影响。\n\n"
                    + "Maintenance window: Saturday 02:00–04:00. Remote pairing codes and relayed transfers will be "
                    + "unavailable; transfers on the local network are not affected. ".repeat(4)
        var with_links = make(announcement_component, {
            dark_mode: data.dark, announcement_title: "服务器维护通知 / Scheduled server maintenance",
            priority_label: "重要提醒", content: content, dismissible: true,
            links: link_model([{ label: "查看详情", url: "https://example.com/maintenance" }])
        })
        save(with_links, "announcement-links-" + data.tag)

        var fixed = make(announcement_component, {
            dark_mode: data.dark, announcement_title: "安全更新", priority_label: "紧急提醒",
            content: "请尽快更新到最新版本。", dismissible: false,
            links: link_model([{ label: "Download the update from the official page", url: "https://example.com/update" }])
        })
        save(fixed, "announcement-no-close-" + data.tag)
    }
}
