import QtQuick
import QtQuick.Controls
import QtTest
import Kavri

// The History page and its entries inside the real main window, driven by fixture rows:
// geometry, states, every callback and its argument, the press-then-shift race, the search
// field, the read-only text and its menu, and pictures of the page.
TestCase {
    id: test_case
    name: "HistoryPage"
    when: windowShown

    Component { id: app_component; AppWindow {} }
    Component { id: model_component; ListModel {} }
    Component { id: signal_spy; SignalSpy {} }
    Component { id: paste_target; TextInput {} }

    function history_row(fields) {
        var row = {
            can_expand: true, can_retry: false, details_height: 0, direction: "received",
            direction_text: "来自 书房的电脑", expanded: false, group_label: "", id: "r1",
            kind_label: "文件", method: "P2P", route: Route.Direct, selected: false, status: "success", status_text: "成功",
            summary: "report.pdf · 2.0 MB", time_text: "14:02", time_with_date: false, title: "report.pdf"
        }
        for (var key in fields)
            row[key] = fields[key]
        return row
    }
    function detail_row(fields) {
        var row = {
            file_missing: false, file_summary: "2.0 MB", has_preview_image: false, has_shell_icon: false,
            kind: "file", name: "report.pdf", note: "", path: "/home/u/Downloads/report.pdf", preview_image: "",
            row_height: 50, shell_icon: "", show_divider: false, text_content: ""
        }
        for (var key in fields)
            row[key] = fields[key]
        return row
    }
    function content_row(text, previews) {
        return detail_row({ kind: "content", name: "", path: "", file_summary: "", text_content: text,
                            row_height: previews ? 166 : 106, show_divider: true })
    }
    function preview_row(i) {
        return { path: "/home/u/Pictures/shot-" + i + ".png", thumbnail: "image://glyph/image/0f766e" }
    }

    function model_of(rows) {
        var model = createTemporaryObject(model_component, test_case)
        for (var i = 0; i < rows.length; ++i)
            model.append(rows[i])
        return model
    }

    function make_window(w, h, rows, details, previews) {
        var window = createTemporaryObject(app_component, null, { width: w, height: h, visible: true, theme: "light" })
        verify(window !== null)
        window.history_items = model_of(rows)
        window.history_details = model_of(details || [])
        window.history_image_previews = model_of(previews || [])
        window.history_total_count = rows.length
        window.current_page = "history"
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
    function page(w) { return find(w.contentItem, "HistoryPage") }
    function list(w) { return slot_item(page(w), "history_list_slot") }
    function card(w, i) {
        var view = list(w)
        view.forceLayout()
        return view.itemAtIndex(i)
    }
    function slot_item(parent, name) {
        var slot = find(parent, name)
        return slot.active ? slot.item : null
    }
    function spy_on(w, signal_name) {
        return createTemporaryObject(signal_spy, test_case, { target: w, signalName: signal_name })
    }
    function activate(w) {
        w.requestActivate()
        tryVerify(function() { return w.active })
    }
    // The expanded entry with a text (and previews), a file with a note and a folder.
    function expanded_fixture(w, h, previews) {
        var details = [content_row("第一行\n第二行", previews > 0),
                       detail_row({ note: "文件名已调整：a*b_[c].txt → a-b-c.txt", show_divider: true }),
                       detail_row({ kind: "folder", name: "photos", path: "/home/u/Downloads/photos", row_height: 58, file_summary: "12 个文件" })]
        var sum = details[0].row_height + 50 + 58 + 12
        var rows = [history_row({ group_label: "今天", expanded: true, details_height: sum, can_retry: true, direction: "sent" }),
                    history_row({ id: "r2", title: "notes.txt" })]
        var p = []
        for (var i = 0; i < previews; ++i)
            p.push(preview_row(i))
        return make_window(w, h, rows, details, p)
    }

    function test_geometry_data() {
        return [
            { tag: "minimum", w: 720, h: 440 },
            { tag: "preferred", w: 1160, h: 790 }
        ]
    }

    function test_geometry(data) {
        var W = data.w, P = data.w - 208
        var w = make_window(data.w, data.h, [history_row({ group_label: "今天" }), history_row({ id: "r2", time_with_date: true, time_text: "2026-12-01 09:30", can_retry: true })])
        var p = page(w)
        compare(rect_in_window(p), [190, 16, P, data.h - 66])
        var header = find(p, "page_header")
        var controls = find(p, "controls_area")
        compare(rect_in_window(controls), [190, 16 + header.height + 20, P, 36])
        // Toolbar: tabs 278, search the rest (at least 100), toggle 78, 8 px apart.
        var tabs = rect_in_window(find(p, "HistoryFilterTabs"))
        var search = rect_in_window(find(p, "HistorySearchField"))
        var toggle = rect_in_window(find(p, "HistoryManageToggle"))
        compare(tabs.slice(2), [278, 36])
        compare(search, [190 + 286, controls.mapToItem(null, 0, 0).y, P - 372, 36])
        compare(toggle, [190 + P - 78, search[1], 78, 36])
        var tab_x = ["tab_all", "tab_sent", "tab_received"].map(function(n) { return find(p, n).x })
        compare(tab_x, [1, 74, 167])
        // The list starts 60 px under the header and takes the rest of the page.
        var view = list(w)
        compare(rect_in_window(view), [190, 16 + header.height + 60, P, data.h - 66 - header.height - 60])
        // Cards: X = W − 220 wide; 120 with a heading, 90 without.
        var first = card(w, 0), second = card(w, 1)
        compare([first.width, first.height, second.y, second.height], [W - 220, 120, 120, 90])
        var body = find(second, "card_body")
        compare([body.y, body.height], [0, 84])
        compare(find(first, "card_body").y, 30)
        compare(rect_in_window(find(second, "direction_badge_slot")).slice(0, 1)[0] - rect_in_window(body)[0], 12)
        // Time 32 or 112 wide ending 4 px inside; status at least 68 wide, 10 px before it.
        var X = W - 220
        var time1 = find(first, "time_column"), time2 = find(second, "time_column")
        compare([time1.x, time1.width], [X - 4 - 32, 32])
        compare([time2.x, time2.width], [X - 4 - 112, 112])
        var status = find(second, "status_column")
        verify(status.width >= 68)
        compare(status.x + status.width, time2.x - 10)
        compare(find(second, "text_column").x, 64)
        compare(find(second, "status_pill").width, Math.max(find(second, "status_text").implicitWidth + 16, 64))
        compare(rect_in_window(slot_item(second, "retry_slot")).slice(1), [rect_in_window(status)[1] + 27, 64, 24])
        var expand = rect_in_window(slot_item(first, "expand_slot"))
        compare(expand.slice(2), [32, 32])
        compare(expand[0] + 32, rect_in_window(time1)[0] + 32)
        // Management: the controls grow to 80 and the list moves down by 44.
        w.history_management = true
        compare(controls.height, 80)
        compare(rect_in_window(list(w))[1], 16 + header.height + 104)
        var bar = slot_item(p, "management_bar_slot")
        compare(rect_in_window(bar)[1], rect_in_window(controls)[1] + 44)
        var buttons = ["select_all_button", "delete_selected_button", "clear_all_button"].map(function(n) { return rect_in_window(find(bar, n)) })
        compare(buttons[0].slice(0, 1).concat(buttons[0].slice(2)), [190, 132, 36])
        compare([buttons[1][0], buttons[1][2]], [190 + P - 90 - 8 - 148, 148])
        compare([buttons[2][0], buttons[2][2]], [190 + P - 90, 90])
        waitForRendering(w.contentItem)
        grabImage(w.contentItem).save(screenshot_dir + "/history-geometry-" + data.tag + ".png")
    }

    function test_details_geometry_data() {
        return [
            { tag: "minimum", w: 720, h: 440, previews: 0 },
            { tag: "preferred with previews", w: 1160, h: 790, previews: 8 }
        ]
    }

    function test_details_geometry(data) {
        var w = expanded_fixture(data.w, data.h, data.previews)
        var X = data.w - 220
        var entry = card(w, 0)
        var content_height = data.previews > 0 ? 166 : 106
        var total = content_height + 50 + 58 + 12
        tryCompare(entry, "height", 30 + 84 + total + 6)
        var slot = find(entry, "detail_list_slot")
        compare([slot.x, slot.y, slot.width, slot.height], [4, 78, X - 8, total])
        var details = slot.item
        var repeater = find(details, "detail_repeater")
        compare(repeater.count, 3)
        var ys = [], heights = []
        for (var i = 0; i < 3; ++i) {
            ys.push(repeater.itemAt(i).y)
            heights.push(repeater.itemAt(i).height)
            compare(repeater.itemAt(i).width, X - 8 - 52)
        }
        compare(ys, [0, content_height + 6, content_height + 6 + 56])
        compare(heights, [content_height, 50, 58])
        var block_width = X - 60
        var text = slot_item(repeater.itemAt(0), "text_detail_slot")
        compare([text.x, text.width, text.height], [12, block_width - 24, content_height])
        var scroll = find(text, "text_scroll")
        compare([scroll.y, scroll.height], data.previews > 0 ? [72, 94] : [0, 106])
        var copy = find(text, "copy_button_slot")
        compare([copy.x, copy.y, copy.width], [text.width - 42, content_height - 42, 36])
        if (data.previews > 0) {
            var strip = slot_item(text, "image_strip_slot")
            compare([strip.width, strip.height], [text.width, 72])
            var thumbs = find(strip, "thumb_repeater")
            compare(thumbs.count, data.previews)
            for (i = 0; i < data.previews; ++i)
                compare([thumbs.itemAt(i).x, thumbs.itemAt(i).y, thumbs.itemAt(i).width, thumbs.itemAt(i).height], [10 + 116 * i, 7, 108, 58])
            var clip = find(strip, "clip")
            verify(clip.clip)
            compare(clip.width, text.width)
            // The last ones lie beyond the strip's right edge and are cut there.
            verify(10 + 116 * (data.previews - 1) + 108 > clip.width)
        }
        // File rows: icon at 8, texts at 42, note and reveal at the right end, divider on the last line.
        var file = slot_item(repeater.itemAt(1), "file_detail_slot")
        var row_width = block_width - 24
        compare([file.x, file.width, file.height], [12, row_width, 50])
        compare(find(file, "file_icon").x, 8)
        compare(find(file, "text_column").x, 42)
        compare(find(file, "text_column").width, row_width - 50 - 38 - 46)
        compare(find(file, "reveal_slot").x, row_width - 44)
        compare(find(file, "note_slot").x, row_width - 44 - 10 - 28)
        compare(find(slot_item(file, "note_slot"), "pointer_area").y, 14)
        compare(find(find(slot_item(file, "reveal_slot"), "group_layer"), "face").mapToItem(file, 0, 0).y, 7)
        compare(find(file, "pointer_area").width, row_width - 52)
        var divider = find(file, "divider_slot")
        compare([divider.x, divider.y, divider.width, divider.height], [8, 49, row_width - 16, 1])
        var folder = slot_item(repeater.itemAt(2), "file_detail_slot")
        compare(slot_item(folder, "divider_slot"), null)
        compare(slot_item(folder, "note_slot"), null)
        compare(find(folder, "text_column").width, row_width - 50 - 46)
        compare(find(find(slot_item(folder, "reveal_slot"), "group_layer"), "face").mapToItem(folder, 0, 0).y, 11)
    }

    function test_heights_animate() {
        var w = make_window(720, 440, [history_row({}), history_row({ id: "r2" })], [detail_row({})])
        var entry = card(w, 0)
        compare(entry.height, 90)
        w.history_items.set(0, history_row({ expanded: true, details_height: 50 }))
        // The body changes at once; the card's outer height follows over 220 ms.
        compare(find(entry, "card_body").height, 134)
        verify(entry.height < 140)
        tryCompare(entry, "height", 140, 1000)
        tryCompare(card(w, 1), "y", 140, 1000)
        // Expanded with no details: no list, the 84 px body.
        w.history_items.set(0, history_row({ expanded: true, details_height: 0 }))
        compare(slot_item(entry, "detail_list_slot"), null)
        compare(find(entry, "card_body").height, 84)
    }

    function test_entry_states_data() {
        return [
            { tag: "success", row: history_row({}), fill: "#dcf3e8", text: "#15803d", badge: "#eaf0fa" },
            { tag: "failed", row: history_row({ status: "failed", direction: "sent" }), fill: "#fde8e7", text: "#b91c1c", badge: "#e4f3f0" },
            { tag: "cancelled", row: history_row({ status: "cancelled", direction: "Sent" }), fill: "#eef1f2", text: "#6b7280", badge: "#eaf0fa" },
            { tag: "Success is not success", row: history_row({ status: "Success", status_text: "" }), fill: "#eef1f2", text: "#6b7280", badge: "#eaf0fa" }
        ]
    }

    function test_entry_states(data) {
        var w = make_window(720, 440, [data.row])
        var entry = card(w, 0)
        verify(Qt.colorEqual(find(entry, "status_pill").color, data.fill))
        verify(Qt.colorEqual(find(entry, "status_text").color, data.text))
        compare(find(entry, "status_pill").width, Math.max(64, find(entry, "status_text").implicitWidth + 16))
        var badge = slot_item(entry, "direction_badge_slot")
        verify(Qt.colorEqual(badge.color, data.badge))
        compare(find(entry, "kind_text").text, data.row.kind_label + " · " + data.row.summary)
        compare(slot_item(entry, "selection_box_slot"), null)
        w.history_management = true
        compare(slot_item(entry, "direction_badge_slot"), null)
        var box = find(slot_item(entry, "selection_box_slot"), "box")
        verify(Qt.colorEqual(box.color, "#ffffff"))
        verify(Qt.colorEqual(box.border.color, "#e7e9ed"))
        w.history_items.setProperty(0, "selected", true)
        verify(Qt.colorEqual(box.color, w.accent_color))
        verify(slot_item(box, "check_slot") !== null)
        w.theme = "dark"
        verify(Qt.colorEqual(find(entry, "card_body").color, "#202d35"))
        w.history_items.setProperty(0, "selected", false)
        verify(Qt.colorEqual(box.color, "#202d35"))
        verify(Qt.colorEqual(box.border.color, "#3b4a53"))
    }

    function test_page_states() {
        var w = make_window(720, 440, [])
        var p = page(w)
        verify(slot_item(p, "empty_state_slot") !== null)
        compare(slot_item(p, "history_list_slot"), null)
        compare(find(slot_item(p, "empty_state_slot"), "empty_title").text, "没有找到传输记录")
        w.history_management = true
        verify(slot_item(p, "management_bar_slot") !== null)
        verify(slot_item(p, "empty_state_slot") !== null)
        w.history_items.append(history_row({}))
        // The count that grows moves once the model's insertion has been delivered.
        tryVerify(() => slot_item(p, "empty_state_slot") === null)
        verify(slot_item(p, "history_list_slot") !== null)
        compare(list(w).count, 1)
        compare(list(w).contentY, 0)
        w.history_items.clear()
        verify(slot_item(p, "empty_state_slot") !== null)
        w.history_management = false
        compare(slot_item(p, "management_bar_slot"), null)
        w.theme = "dark"
        verify(Qt.colorEqual(find(slot_item(p, "empty_state_slot"), "empty_hint").color, "#a0b0b7"))
    }

    function test_filter_tabs_data() {
        return [
            { tag: "all", filter: "all", selected: [true, false, false] },
            { tag: "sent", filter: "sent", selected: [false, true, false] },
            { tag: "received", filter: "received", selected: [false, false, true] },
            { tag: "unknown", filter: "Sent", selected: [false, false, false] },
            { tag: "empty", filter: "", selected: [false, false, false] }
        ]
    }

    function test_filter_tabs(data) {
        var w = make_window(720, 440, [history_row({})])
        w.history_filter = data.filter
        var names = ["tab_all", "tab_sent", "tab_received"]
        var keys = ["all", "sent", "received"]
        var spy = spy_on(w, "history_filter_changed")
        for (var i = 0; i < 3; ++i) {
            var tab = find(page(w), names[i])
            compare(tab.selected, data.selected[i], names[i])
            var fill = find(tab, "fill")
            tryVerify(function() { return Qt.colorEqual(fill.color, data.selected[i] ? w.accent_color : "transparent") }, 1000)
            mouseClick(tab)
            tab.Accessible.pressAction()
        }
        compare(spy.count, 6)
        for (i = 0; i < 6; ++i)
            compare(spy.signalArguments[i][0], keys[Math.floor(i / 2)])
        compare(w.history_filter, data.filter)
    }

    function test_bar_enabling_data() {
        return [
            { tag: "nothing stored", rows: 0, total: 0, selected: 0, all: false, enabled: [false, false, false] },
            { tag: "search hides all", rows: 0, total: 3, selected: 0, all: false, enabled: [false, false, true] },
            { tag: "rows, no selection", rows: 2, total: 3, selected: 0, all: false, enabled: [true, false, true] },
            { tag: "everything selected", rows: 2, total: 3, selected: 2, all: true, enabled: [true, true, true] }
        ]
    }

    function test_bar_enabling(data) {
        var rows = []
        for (var i = 0; i < data.rows; ++i)
            rows.push(history_row({ id: "r" + i }))
        var w = make_window(1160, 790, rows)
        w.history_total_count = data.total
        w.selected_history_count = data.selected
        w.all_visible_history_selected = data.all
        w.history_management = true
        var bar = slot_item(page(w), "management_bar_slot")
        var names = ["select_all_button", "delete_selected_button", "clear_all_button"]
        var signals = ["select_all_visible_history", "request_delete_selected_history", "request_clear_history"]
        for (i = 0; i < 3; ++i) {
            var spy = spy_on(w, signals[i])
            var button = find(bar, names[i])
            compare(button.condition, data.enabled[i], names[i])
            compare(find(button, "pointer_area").cursorShape, data.enabled[i] ? Qt.PointingHandCursor : Qt.ArrowCursor)
            if (!data.enabled[i])
                verify(Qt.colorEqual(button.color, "#f2f4f5"))
            mouseClick(button)
            button.Accessible.pressAction()
            compare(spy.count, data.enabled[i] ? 2 : 0, signals[i])
        }
        compare(find(find(bar, "select_all_button"), "label").text, data.all ? "取消全选" : "全选当前结果")
        compare(slot_item(find(bar, "select_all_button"), "tooltip_area").text, data.all ? "取消选择当前结果中的记录。" : "选择当前筛选和搜索结果中的所有记录。")
        compare(find(find(bar, "delete_selected_button"), "label").text, "删除所选 (" + data.selected + ")")
    }

    function test_toggle() {
        var w = make_window(720, 440, [history_row({})])
        var toggle = find(page(w), "HistoryManageToggle")
        var enter = spy_on(w, "enter_history_management")
        var exit = spy_on(w, "exit_history_management")
        compare(find(toggle, "label").text, "管理")
        compare(slot_item(toggle, "tooltip_area").text, "进入历史记录管理模式。")
        mouseClick(toggle)
        compare([enter.count, exit.count], [1, 0])
        // Nothing changes until the mode is republished.
        compare(find(toggle, "label").text, "管理")
        w.history_management = true
        compare(find(toggle, "label").text, "完成")
        compare(slot_item(toggle, "tooltip_area").text, "退出历史记录管理模式。")
        toggle.Accessible.pressAction()
        compare([enter.count, exit.count], [1, 1])
    }

    function test_search_field() {
        var w = make_window(720, 440, [history_row({})])
        var spy = spy_on(w, "history_search_changed")
        var field = find(page(w), "HistorySearchField")
        compare(field.placeholderText, "搜索记录")
        activate(w)
        mouseClick(field)
        verify(field.activeFocus)
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_B)
        keyClick(Qt.Key_C)
        compare(spy.count, 3)
        compare([spy.signalArguments[0][0], spy.signalArguments[1][0], spy.signalArguments[2][0]], ["a", "ab", "abc"])
        compare(w.history_search, "abc")
        // The clear button exists while the focused field holds text, and empties it as an edit.
        var clear = slot_item(field, "clear_button_slot")
        verify(clear !== null)
        mouseClick(clear)
        compare(spy.count, 4)
        compare(spy.signalArguments[3][0], "")
        compare(field.text, "")
        compare(slot_item(field, "clear_button_slot"), null)
        // A published text replaces the shown one and raises nothing; the field stays bound.
        w.history_search = "photos"
        compare(field.text, "photos")
        keyClick(Qt.Key_Backspace)
        compare(spy.count, 5)
        compare(spy.signalArguments[4][0], "photo")
        w.history_search = "x"
        compare(field.text, "x")
        compare(spy.count, 5)
        // Without focus there is no clear button.
        find(page(w), "HistoryManageToggle").forceActiveFocus()
        compare(slot_item(field, "clear_button_slot"), null)
    }

    // A text a screen reader sets is searched with as typed text is, once; the field is named.
    function test_search_field_set_by_accessibility() {
        var w = make_window(720, 440, [history_row({})])
        var spy = spy_on(w, "history_search_changed")
        var field = find(page(w), "HistorySearchField")
        compare(probe.name(field), "搜索记录")
        probe.set_text(field, "report")
        compare(field.text, "report")
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "report")
        compare(w.history_search, "report")
        probe.set_text(field, "")
        compare(spy.count, 2)
        compare(spy.signalArguments[1][0], "")
        w.history_search = "x"
        compare(field.text, "x")
        compare(spy.count, 2)
    }

    function test_entry_callbacks_data() {
        return [
            { tag: "selection click", control: "selection", how: "click", signal: "toggle_history_selection", arg: "r1" },
            { tag: "selection accessible", control: "selection_box", how: "accessible", signal: "toggle_history_selection", arg: "r1" },
            { tag: "selection Space", control: "selection_box", how: "key", signal: "toggle_history_selection", arg: "r1" },
            { tag: "retry click", control: "retry", how: "click", signal: "retry_history_record", arg: "r1" },
            { tag: "retry Return", control: "retry", how: "key", signal: "retry_history_record", arg: "r1" },
            { tag: "expand Space", control: "expand", how: "key", signal: "toggle_history_row", arg: "r1" },
            { tag: "reveal Return", control: "reveal", how: "key", signal: "reveal_path", arg: "/home/u/Downloads/report.pdf" },
            { tag: "retry accessible", control: "retry", how: "accessible", signal: "retry_history_record", arg: "r1" },
            { tag: "expand click", control: "expand", how: "click", signal: "toggle_history_row", arg: "r1" },
            { tag: "expand accessible", control: "expand", how: "accessible", signal: "toggle_history_row", arg: "r1" },
            { tag: "copy click", control: "copy", how: "click", signal: "copy_text", arg: "第一行\n第二行" },
            { tag: "copy accessible", control: "copy", how: "accessible", signal: "copy_text", arg: "第一行\n第二行" },
            { tag: "thumbnail click", control: "thumb", how: "click", signal: "open_history_image", arg: "/home/u/Pictures/shot-1.png" },
            { tag: "file double-click", control: "file", how: "double", signal: "open_item", arg: "/home/u/Downloads/report.pdf" },
            { tag: "file single click", control: "file", how: "click", signal: "", arg: "" },
            { tag: "note click", control: "note", how: "click", signal: "show_history_note", arg: "文件名已调整：a*b_[c].txt → a-b-c.txt" },
            { tag: "reveal click", control: "reveal", how: "click", signal: "reveal_path", arg: "/home/u/Downloads/report.pdf" },
            { tag: "reveal accessible", control: "reveal", how: "accessible", signal: "reveal_path", arg: "/home/u/Downloads/report.pdf" },
            { tag: "body click", control: "body", how: "click", signal: "", arg: "" }
        ]
    }

    function test_entry_callbacks(data) {
        var w = expanded_fixture(1160, 790, 2)
        w.history_management = data.control.startsWith("selection")
        w.requestActivate()
        tryVerify(function () { return w.active })
        var entry = card(w, 0)
        tryCompare(entry, "height", entry.target_height, 1000)
        var names = ["toggle_history_selection", "retry_history_record", "toggle_history_row", "copy_text", "open_history_image",
                     "open_item", "show_history_note", "reveal_path", "history_filter_changed"]
        var spies = {}
        for (var i = 0; i < names.length; ++i)
            spies[names[i]] = spy_on(w, names[i])
        var blocks = find(slot_item(entry, "detail_list_slot"), "detail_repeater")
        var text = slot_item(blocks.itemAt(0), "text_detail_slot")
        var file = slot_item(blocks.itemAt(1), "file_detail_slot")
        var target = {
            selection: function() { return find(slot_item(entry, "selection_box_slot"), "pointer_area") },
            selection_box: function() { return slot_item(entry, "selection_box_slot") },
            retry: function() { return slot_item(entry, "retry_slot") },
            expand: function() { return slot_item(entry, "expand_slot") },
            copy: function() { return find(slot_item(text, "copy_button_slot"), "face") },
            thumb: function() { return find(slot_item(text, "image_strip_slot"), "thumb_repeater").itemAt(1) },
            file: function() { return find(file, "pointer_area") },
            note: function() { return find(slot_item(file, "note_slot"), "pointer_area") },
            reveal: function() { return find(slot_item(file, "reveal_slot"), "face") },
            body: function() { return find(entry, "card_body") }
        }[data.control]()
        if (data.how === "click")
            mouseClick(target, data.control === "body" ? target.width / 2 : target.width / 2, data.control === "body" ? 60 : target.height / 2)
        else if (data.how === "double")
            mouseDoubleClickSequence(target, 20, target.height / 2)
        else if (data.how === "key") {
            target.forceActiveFocus(Qt.TabFocusReason)
            verify(target.activeFocus)
            keyClick(data.tag.endsWith("Space") ? Qt.Key_Space : Qt.Key_Return)
        } else
            target.Accessible.pressAction()
        for (i = 0; i < names.length; ++i)
            compare(spies[names[i]].count, names[i] === data.signal ? 1 : 0, names[i])
        if (data.signal.length > 0)
            compare(spies[data.signal].signalArguments[0][0], data.arg)
    }

    function test_press_then_shift_data() {
        return [
            { tag: "retry", control: "retry_slot", signal: "retry_history_record" },
            { tag: "expand", control: "expand_slot", signal: "toggle_history_row" }
        ]
    }

    // A record arriving on top shifts every row by one: the held button answers nothing.
    function test_press_then_shift(data) {
        var w = make_window(720, 440, [history_row({ id: "r1", can_retry: true }), history_row({ id: "r0", can_retry: true })])
        var spy = spy_on(w, data.signal)
        var entry = card(w, 0)
        var button = slot_item(entry, data.control)
        mousePress(button, 10, 10)
        w.history_items.set(0, history_row({ id: "r9", can_retry: true }))
        w.history_items.set(1, history_row({ id: "r1", can_retry: true }))
        w.history_items.append(history_row({ id: "r0", can_retry: true }))
        mouseRelease(button, 10, 10)
        compare(spy.count, 0)
        mouseClick(button, 10, 10)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "r9")
    }

    function test_reveal_only_for_existing_items() {
        var details = [detail_row({ file_missing: true }), detail_row({ name: "here.txt" })]
        var w = make_window(720, 440, [history_row({ expanded: true, details_height: 106 })], details)
        var blocks = find(slot_item(card(w, 0), "detail_list_slot"), "detail_repeater")
        var gone = slot_item(blocks.itemAt(0), "file_detail_slot")
        var here = slot_item(blocks.itemAt(1), "file_detail_slot")
        compare(slot_item(gone, "reveal_slot"), null)
        verify(slot_item(here, "reveal_slot") !== null)
        compare(find(gone, "text_column").width, find(here, "text_column").width + 46)
        // A kind that only looks like "content" is a file row.
        w.history_details.setProperty(0, "kind", "Content")
        verify(slot_item(blocks.itemAt(0), "file_detail_slot") !== null)
        w.history_details.setProperty(0, "kind", "content")
        verify(slot_item(blocks.itemAt(0), "text_detail_slot") !== null)
    }

    function test_read_only_text_and_menu() {
        var w = expanded_fixture(1160, 790, 0)
        var blocks = find(slot_item(card(w, 0), "detail_list_slot"), "detail_repeater")
        var text = slot_item(blocks.itemAt(0), "text_detail_slot")
        var area = find(text, "text_area")
        compare([area.readOnly, area.wrapMode, area.textFormat], [true, TextEdit.Wrap, TextEdit.PlainText])
        activate(w)
        mouseClick(area, 20, 10)
        keyClick(Qt.Key_X)
        keyClick(Qt.Key_Backspace)
        compare(area.text, "第一行\n第二行")
        var menu = find(text, "HistoryTextContextMenu")
        mouseClick(find(text, "text_pointer"), 30, 20, Qt.RightButton)
        tryVerify(function() { return menu.opened })
        var items = ["menu_cut", "menu_copy", "menu_paste", "menu_select_all"].map(function(n) { return find(menu.contentItem, n) })
        compare(items.map(function(m) { return m.text }), ["Cut", "Copy", "Paste", "Select All"])
        compare(items.map(function(m) { return m.enabled }), [false, true, false, true])
        items[3].triggered()
        compare(area.selectedText.length, area.length)
        items[1].triggered()
        menu.close()
        var target = createTemporaryObject(paste_target, test_case)
        target.paste()
        compare(target.text, "第一行\n第二行")
    }

    function test_markup_like_names_stay_literal() {
        var name = "<img src=\"http://127.0.0.1:9/x.png\"> **bold** & <b>b</b>"
        var details = [content_row(name, false), detail_row({ name: name, note: name })]
        var w = make_window(720, 440, [history_row({ title: name, direction_text: name, summary: name, expanded: true, details_height: 162 })], details)
        var entry = card(w, 0)
        var texts = ["title_text", "direction_text", "kind_text", "status_text", "time_text"]
        for (var i = 0; i < texts.length; ++i)
            compare(find(entry, texts[i]).textFormat, Text.PlainText, texts[i])
        compare(find(entry, "title_text").text, name)
        var blocks = find(slot_item(entry, "detail_list_slot"), "detail_repeater")
        var file = slot_item(blocks.itemAt(1), "file_detail_slot")
        compare(find(file, "name_text").text, name)
        compare(find(file, "name_text").textFormat, Text.PlainText)
        compare(find(slot_item(blocks.itemAt(0), "text_detail_slot"), "text_area").text, name)
        var tip = find(slot_item(file, "note_slot"), "tooltip_area")
        compare(tip.text, name)
        compare(findChild(tip, "tooltip_popup").contentItem.textFormat, Text.PlainText)
    }

    function test_expand_tooltip_follows_the_row() {
        var w = make_window(720, 440, [history_row({})], [detail_row({})])
        var button = slot_item(card(w, 0), "expand_slot")
        var tip = find(button, "tooltip_area")
        compare(tip.text, "展开本次传输详情")
        compare(button.Accessible.name, "展开本次传输详情")
        mouseMove(button, 10, 10)
        tryVerify(function() { return tip.shown }, 1500)
        mouseClick(button, 10, 10)
        verify(tip.shown)
        w.history_items.set(0, history_row({ expanded: true, details_height: 50 }))
        compare(tip.text, "折叠本次传输详情")
        verify(tip.shown)
        tryCompare(find(button, "rotation"), "rotation", 180, 1000)
        mouseMove(w.contentItem, 3, 3)
        tryVerify(function() { return !tip.shown }, 1000)
    }

    function test_screenshots_data() {
        return [
            { tag: "list-light", theme: "light", state: "list" },
            { tag: "list-dark", theme: "dark", state: "list" },
            { tag: "management-light", theme: "light", state: "management" },
            { tag: "expanded-light", theme: "light", state: "expanded" },
            { tag: "expanded-dark", theme: "dark", state: "expanded" },
            { tag: "empty-light", theme: "light", state: "empty" },
            { tag: "empty-dark", theme: "dark", state: "empty" }
        ]
    }

    function test_screenshots(data) {
        var rows = [history_row({ group_label: "今天", can_retry: true, direction: "sent", title: "季度报告.pdf", direction_text: "发送到 书房的电脑" }),
                    history_row({ id: "r2", status: "failed", status_text: "失败", title: "photos", kind_label: "文件夹", summary: "12 个文件 · 40.2 MB" }),
                    history_row({ id: "r3", group_label: "更早", status: "cancelled", status_text: "已取消", time_with_date: true, time_text: "2026-12-01 09:30", title: "会议纪要", kind_label: "文本", summary: "120 字节", method: "中继", route: Route.Relay })]
        var w
        if (data.state === "expanded") {
            w = expanded_fixture(1160, 790, 3)
        } else {
            w = make_window(1160, 790, data.state === "empty" ? [] : rows)
        }
        w.theme = data.theme
        if (data.state === "management") {
            w.history_management = true
            w.history_items.setProperty(1, "selected", true)
            w.selected_history_count = 1
        }
        if (data.state !== "empty" && data.state !== "expanded")
            w.history_total_count = 3
        // Height and colour animations settle before the picture.
        wait(300)
        grabImage(w.contentItem).save(screenshot_dir + "/history-" + data.tag + ".png")
    }
}
