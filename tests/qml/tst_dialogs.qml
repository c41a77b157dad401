import QtQuick
import QtTest
import Kavri

// The six modal dialogs in the real main window: placement and clamped drags, the modal layer,
// keys, edits written back, the accent label rule, one raise per answer, and pictures.
TestCase {
    id: test_case
    name: "Dialogs"
    when: windowShown

    Component { id: app_component; AppWindow {} }

    // Answers the value-returning callbacks as the glue's rules do, and counts the raises.
    Component {
        id: glue_component
        QtObject {
            property int calls: 0
            function filtered(text) { calls++; return text.replace(/[a-z]/g, function (c) { return c.toUpperCase() }).replace(/[^A-Z0-9]/g, "") }
            function normalize_pairing_code(text) { return filtered(text).substring(0, 8) }
            function pairing_code_valid(text) { var n = filtered(text).length; return n >= 6 && n <= 8 }
            function normalize_identity_code(text) { return filtered(text).substring(0, 10) }
            function identity_code_valid(text) { return filtered(text).length === 10 }
            function limit_favorite_name(text) { calls++; return Array.from(text).slice(0, 20).join("") }
            function validate_favorite_name(text) { var t = text.trim(); return t.length > 0 && Array.from(t).length <= 20 }
        }
    }

    SignalSpy { id: spy_a }
    SignalSpy { id: spy_b }

    // name, show flag, card size
    readonly property var dialogs: [
        ["delete_device_dialog", "show_delete_device_dialog", 430, 178],
        ["history_delete_dialog", "show_history_delete_dialog", 480, 190],
        ["machine_identity_mismatch_dialog", "show_mismatch_dialog", 470, 218],
        ["receive_pairing_dialog", "show_receive_pairing_dialog", 430, 225],
        ["add_paired_device_dialog", "show_add_device_dialog", 430, 235],
        ["device_name_dialog", "show_device_name_dialog", 430, 205]
    ]

    // One main window serves every case: creating it is what costs time. Each case sets what it
    // needs; cleanup() puts every property a case touched back, so all cases start alike.
    property var shared: null
    property var defaults: ({})
    readonly property var closed: ({ show_delete_device_dialog: false, show_history_delete_dialog: false, show_mismatch_dialog: false,
                                     show_receive_pairing_dialog: false, show_add_device_dialog: false, show_device_name_dialog: false,
                                     toast_text: "", error_message: "", show_image_viewer: false, show_about_dialog: false,
                                     show_update_dialog: false, recv_code: "", recv_code_valid: false, add_device_code: "",
                                     add_device_pending: false, add_device_status: "", add_device_verifying: false,
                                     device_name_dialog_title: "", device_name_dialog_value: "", device_name_dialog_valid: false,
                                     delete_device_name: "", history_delete_all: false, history_delete_count: 0,
                                     accent_theme: "teal", theme: "system", current_page: "send", enlarged_image: "", image_count: 0,
                                     app_version: "", update_ready: false, update_downloading: false, update_error: "",
                                     update_version: "", update_size: "", update_sha256: "" })

    function set_size(w, h) {
        shared.width = w
        shared.height = h
        tryCompare(shared.contentItem, "width", w)
        tryCompare(shared.contentItem, "height", h)
    }

    function make_window(w, h, props) {
        if (!shared) {
            shared = app_component.createObject(null, { visible: true })
            verify(shared !== null)
            shared.minimumWidth = 0
            shared.minimumHeight = 0
            shared.glue = glue_component.createObject(test_case)
        }
        set_size(w, h)
        var p = props || {}
        for (var key in p) {
            if (!(key in defaults))
                defaults[key] = shared[key]
            shared[key] = p[key]
        }
        shared.requestActivate()
        settle(shared.contentItem)
        return shared
    }

    // Lets the layouts place their rows; a frame is not needed for that.
    function settle(root) {
        var layouts = ["content", "button_row"]
        for (var i = 0; i < layouts.length; ++i) {
            var item = findChild(root, layouts[i])
            if (item)
                tryVerify(function () { return !isPolishScheduled(item) })
        }
    }

    function cleanup() {
        if (!shared)
            return
        for (var flag in closed)
            shared[flag] = closed[flag]
        for (var key in defaults)
            shared[key] = defaults[key]
        defaults = {}
    }

    function cleanupTestCase() {
        if (shared)
            shared.destroy()
    }

    function find(root, name) {
        var item = findChild(root, name)
        verify(item !== null, name)
        return item
    }

    function open(window, index) {
        window[dialogs[index][1]] = true
        var dialog = find(window.contentItem, dialogs[index][0])
        settle(dialog)
        return dialog
    }

    function card_of(dialog) { return find(dialog, "card") }

    function test_centred_and_clamped_drags_data() {
        var rows = []
        for (var i = 0; i < dialogs.length; ++i) {
            rows.push({ tag: dialogs[i][0] + " 1000x700", index: i, w: 1000, h: 700 })
            rows.push({ tag: dialogs[i][0] + " smaller than the card", index: i, w: 400, h: 160 })
        }
        return rows
    }

    function test_centred_and_clamped_drags(data) {
        var window = make_window(data.w, data.h)
        var dialog = open(window, data.index)
        var card = card_of(dialog)
        var cw = dialogs[data.index][2], ch = dialogs[data.index][3]
        compare([card.width, card.height], [cw, ch])
        compare([card.x, card.y], [(data.w - cw) / 2, (data.h - ch) / 2])
        var handle = find(card, "drag_handle")
        compare([handle.width, handle.height], [cw, 42])
        // Far past the lower right corner, then past the upper left one.
        mousePress(handle, 5, 5)
        mouseMove(handle, 5 + 3000, 5 + 3000, -1, Qt.LeftButton)
        compare([card.x, card.y], [Math.max(0, data.w - cw), Math.max(0, data.h - ch)])
        mouseMove(handle, 5 - 6000, 5 - 6000, -1, Qt.LeftButton)
        compare([card.x, card.y], [0, 0])
        mouseRelease(handle, 5 - 6000, 5 - 6000)
        // A dragged card no longer follows the window; a reopened one is centred again.
        set_size(data.w + 100, data.h)
        compare(card.x, 0)
        window[dialogs[data.index][1]] = false
        dialog = open(window, data.index)
        compare(card_of(dialog).x, (data.w + 100 - cw) / 2)
    }

    function test_resizing_keeps_an_undragged_card_centred() {
        var window = make_window(1000, 700)
        var card = card_of(open(window, 0))
        set_size(1100, 760)
        compare([card.x, card.y], [(1100 - 430) / 2, (760 - 178) / 2])
    }

    // A click beside the card reaches nothing beneath it.
    function test_modal_layer_absorbs_clicks_data() {
        return dialogs.map(function (d, i) { return { tag: d[0], index: i } })
    }

    function test_modal_layer_absorbs_clicks(data) {
        var window = make_window(1000, 700)
        open(window, data.index)
        verify(find(window.contentItem, "ModalLayer"))
        spy_a.clear()
        spy_a.target = window
        spy_a.signalName = "select_page"
        mouseClick(find(window.contentItem, "RailNavItem_help"))
        compare(spy_a.count, 0)
        verify(window[dialogs[data.index][1]])
    }

    // dialog × key × valid × busy × focus → what the dialog does.
    function is_inside(item, root) {
        for (var p = item; p; p = p.parent)
            if (p === root)
                return true
        return false
    }

    function test_keys_data() {
        var rows = []
        var input = [[3, "show_receive_pairing_dialog", false], [4, "show_add_device_dialog", true], [5, "show_device_name_dialog", false]]
        var keys = [["Escape", Qt.Key_Escape], ["Return", Qt.Key_Return], ["Enter", Qt.Key_Enter]]
        var focuses = ["field", "cancel_button", "key_scope"]
        for (var d = 0; d < input.length; ++d) {
            for (var k = 0; k < keys.length; ++k) {
                for (var valid = 0; valid < 2; ++valid) {
                    for (var busy = 0; busy < (input[d][2] ? 2 : 1); ++busy) {
                        for (var f = 0; f < focuses.length; ++f) {
                            // The field and Cancel are disabled while busy: no focus there then.
                            if (busy && focuses[f] === "cancel_button")
                                continue
                            var expected = "none"
                            if (keys[k][0] === "Escape")
                                expected = busy ? "none" : "cancel"
                            else if (valid && !busy)
                                expected = "confirm"
                            else if (!busy && focuses[f] === "cancel_button")
                                expected = "cancel"
                            rows.push({ tag: dialogs[input[d][0]][0] + " " + keys[k][0] + (valid ? " valid" : " invalid") + (busy ? " busy" : "") + " on " + focuses[f],
                                        index: input[d][0], key: keys[k][1], valid: !!valid, busy: !!busy, focus: focuses[f], expected: expected })
                        }
                    }
                }
            }
        }
        return rows
    }

    function test_keys(data) {
        var window = make_window(1000, 700)
        var confirm_signal = ["start_receive", "start_receive", "start_receive", "start_receive", "add_paired_device", "confirm_device_name"][data.index]
        if (data.index === 3) {
            window.recv_code = data.valid ? "ABC123" : "ABC"
            window.recv_code_valid = data.valid
        } else if (data.index === 4) {
            window.add_device_code = data.valid ? "ABCDE12345" : "ABC"
            window.add_device_pending = data.valid
        } else {
            window.device_name_dialog_value = data.valid ? "Desk" : ""
            window.device_name_dialog_valid = data.valid
        }
        var dialog = open(window, data.index)
        spy_a.clear()
        spy_a.target = window
        spy_a.signalName = confirm_signal
        spy_b.clear()
        spy_b.target = window
        spy_b.signalName = "cancel_device_name"
        var field = find(dialog, "field")
        tryVerify(function () { return field.activeFocus }, 1000, "the field takes the focus on opening")
        if (data.focus === "cancel_button")
            find(dialog, "cancel_button").forceActiveFocus()
        else if (data.focus === "key_scope")
            mouseClick(find(dialog, "message"))
        var focused = find(dialog, data.focus)
        verify(focused.activeFocus, data.focus)
        if (data.busy)
            window.add_device_verifying = true
        keyClick(data.key)
        var flag = dialogs[data.index][1]
        if (data.expected === "confirm") {
            compare(spy_a.count, 1)
            if (data.index === 3)
                verify(!window[flag], "the pairing dialog closes itself before it raises")
        } else {
            compare(spy_a.count, 0)
        }
        if (data.expected === "cancel") {
            if (data.index === 5)
                compare(spy_b.count, 1)
            else
                verify(!window[flag])
        } else if (data.expected === "none") {
            verify(window[flag])
            compare(spy_b.count, 0)
        }
    }

    // What the user types is replaced by the main window's answer, even when that is unchanged.
    function test_edits_are_written_back_data() {
        return [
            { tag: "pairing code cleaned", index: 3, typed: "ab-12 cd", value: "AB12CD", valid: true },
            { tag: "pairing code cut to 8", index: 3, typed: "abcdefghijk", value: "ABCDEFGH", valid: true },
            { tag: "pairing code too short", index: 3, typed: "a1b2c", value: "A1B2C", valid: false },
            { tag: "identity code cleaned", index: 4, typed: "abc-123 def 4567x", value: "ABC123DEF4", valid: true },
            { tag: "identity code incomplete", index: 4, typed: "abc12345", value: "ABC12345", valid: false },
            { tag: "a 21st character dropped", index: 5, typed: "abcdefghijklmnopqrstu", value: "abcdefghijklmnopqrst", valid: true },
            { tag: "spaces only", index: 5, typed: "   ", value: "   ", valid: false }
        ]
    }

    function test_edits_are_written_back(data) {
        var window = make_window(1000, 700)
        var dialog = open(window, data.index)
        var field = find(dialog, "field")
        tryVerify(function () { return field.activeFocus })
        if (data.index === 4)
            window.add_device_status = "此设备已在常用设备中。"
        for (var i = 0; i < data.typed.length; ++i)
            keyClick(data.typed[i])
        var props = [null, null, null, ["recv_code", "recv_code_valid"], ["add_device_code", "add_device_pending"], ["device_name_dialog_value", "device_name_dialog_valid"]][data.index]
        compare(window[props[0]], data.value)
        compare(field.text, data.value)
        compare(window[props[1]], data.valid)
        compare(find(dialog, "primary_button").active, data.valid)
        if (data.index === 4)
            compare(window.add_device_status, "", "an edit clears the status line")
        // The clear button is an edit too.
        var clear = find(field, "clear_button")
        verify(clear.visible)
        mouseClick(clear)
        compare(window[props[0]], "")
        compare(window[props[1]], false)
    }

    function test_program_changes_are_no_edits() {
        var window = make_window(1000, 700)
        window.device_name_dialog_value = "A name that is much longer than twenty"
        window.device_name_dialog_valid = true
        var dialog = open(window, 5)
        var calls = window.glue.calls
        window.device_name_dialog_value = "Other"
        compare(find(dialog, "field").text, "Other")
        compare(window.glue.calls, calls)
        verify(window.device_name_dialog_valid, "the opener's validity is trusted until an edit")
    }

    function test_add_device_states_data() {
        return [
            { tag: "verifying", verifying: true, status: "正在验证身份码…", label: "正在添加…", enabled: false, accent: true },
            { tag: "refused", verifying: false, status: "不能添加本机身份码。", label: "验证并继续", enabled: true, accent: false },
            { tag: "no status", verifying: false, status: "", label: "验证并继续", enabled: true, accent: false }
        ]
    }

    function test_add_device_states(data) {
        var window = make_window(1000, 700, { accent_theme: "rose" })
        window.add_device_code = "ABCDE12345"
        window.add_device_pending = true
        var dialog = open(window, 4)
        window.add_device_verifying = data.verifying
        window.add_device_status = data.status
        var primary = find(dialog, "primary_button")
        compare(find(primary, "label").text, data.label)
        compare(primary.active, data.enabled)
        compare(find(dialog, "field").enabled, !data.verifying)
        compare(find(dialog, "cancel_button").enabled, !data.verifying)
        var status = findChild(dialog, "status")
        if (data.status.length === 0) {
            compare(status, null)
        } else {
            compare(status.text, data.status)
            verify(Qt.colorEqual(status.color, data.accent ? window.accent_color : "#b42318"))
        }
    }

    // Two quick Returns, or two quick clicks, reach the glue once.
    function test_one_raise_until_answered_data() {
        return [
            { tag: "add device, Return twice", index: 4, signal: "add_paired_device", keys: true },
            { tag: "device name, two clicks", index: 5, signal: "confirm_device_name", keys: false },
            { tag: "delete device, two clicks", index: 0, signal: "confirm_delete_device", keys: false },
            { tag: "history delete, two clicks", index: 1, signal: "confirm_history_delete", keys: false }
        ]
    }

    function test_one_raise_until_answered(data) {
        var window = make_window(1000, 700)
        window.add_device_code = "ABCDE12345"
        window.add_device_pending = true
        window.device_name_dialog_value = "Desk"
        window.device_name_dialog_valid = true
        var dialog = open(window, data.index)
        spy_a.clear()
        spy_a.target = window
        spy_a.signalName = data.signal
        if (data.keys) {
            // The handler answers by starting the verification, which makes the dialog busy.
            var answer = function () { window.add_device_verifying = true }
            window.add_paired_device.connect(answer)
            tryVerify(function () { return find(dialog, "field").activeFocus })
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Return)
            compare(spy_a.count, 1)
            window.add_paired_device.disconnect(answer)
            window.add_device_verifying = false
        } else {
            var primary = find(dialog, "primary_button")
            mouseClick(primary)
            mouseClick(primary)
        }
        compare(spy_a.count, 1)
        // Once the queued answer had its turn, the dialog acts again.
        wait(0)
        if (data.keys)
            keyClick(Qt.Key_Return)
        else
            mouseClick(find(dialog, "primary_button"))
        compare(spy_a.count, 2)
    }

    function test_confirmation_buttons_data() {
        return [
            { tag: "delete device: cancel", index: 0, button: "cancel_button", signal: "cancel_delete_device" },
            { tag: "delete device: delete", index: 0, button: "primary_button", signal: "confirm_delete_device" },
            { tag: "history: cancel", index: 1, button: "secondary_button", signal: "cancel_history_delete" },
            { tag: "history: delete", index: 1, button: "primary_button", signal: "confirm_history_delete" },
            { tag: "mismatch: register", index: 2, button: "primary_button", signal: "register_new_remote_identity" },
            { tag: "mismatch: later", index: 2, button: "secondary_button", signal: "" }
        ]
    }

    function test_confirmation_buttons(data) {
        var window = make_window(1000, 700)
        var dialog = open(window, data.index)
        spy_a.clear()
        spy_a.target = window
        spy_a.signalName = data.signal.length > 0 ? data.signal : "register_new_remote_identity"
        mouseClick(find(dialog, data.button))
        compare(spy_a.count, data.signal.length > 0 ? 1 : 0)
        if (data.index === 2)
            verify(!window.show_mismatch_dialog, "both answers close the mismatch dialog")
        else
            verify(window[dialogs[data.index][1]], "the glue closes the dialog")
    }

    // The confirmations open with Cancel focused: Return and Space answer as the focused button,
    // Escape as Cancel, and Tab stays inside the dialog.
    function test_confirmation_keys_data() {
        return [
            { tag: "history: Escape", index: 1, tabs: 0, key: Qt.Key_Escape, signal: "cancel_history_delete" },
            { tag: "history: Return on Cancel", index: 1, tabs: 0, key: Qt.Key_Return, signal: "cancel_history_delete" },
            { tag: "history: Space on Delete", index: 1, tabs: 1, key: Qt.Key_Space, signal: "confirm_history_delete" },
            { tag: "history: Return on Delete", index: 1, tabs: 1, key: Qt.Key_Return, signal: "confirm_history_delete" },
            { tag: "history: round to Cancel", index: 1, tabs: 2, key: Qt.Key_Return, signal: "cancel_history_delete" },
            { tag: "device: Escape", index: 0, tabs: 0, key: Qt.Key_Escape, signal: "cancel_delete_device" },
            { tag: "device: Return on Delete", index: 0, tabs: 1, key: Qt.Key_Return, signal: "confirm_delete_device" }
        ]
    }

    function test_confirmation_keys(data) {
        var window = make_window(1000, 700, { history_delete_count: 2 })
        window.requestActivate()
        tryVerify(function () { return window.active })
        var dialog = open(window, data.index)
        spy_a.clear()
        spy_a.target = window
        spy_a.signalName = data.signal
        tryVerify(function () { return find(dialog, data.index === 0 ? "cancel_button" : "secondary_button").activeFocus })
        for (var i = 0; i < data.tabs; ++i) {
            keyClick(Qt.Key_Tab)
            tryVerify(function () { return is_inside(window.activeFocusItem, dialog) }, 1000, "Tab left the dialog")
        }
        keyClick(data.key)
        compare(spy_a.count, 1)
    }

    function test_history_texts_data() {
        return [
            { tag: "selected", all: false, count: 2, title: "删除所选历史记录？", label: "删除" },
            { tag: "all", all: true, count: 37, title: "清空全部历史记录？", label: "清空全部" }
        ]
    }

    function test_history_texts(data) {
        var window = make_window(1000, 700, { history_delete_all: data.all, history_delete_count: data.count })
        var dialog = open(window, 1)
        compare(find(dialog, "title").text, data.title)
        compare(find(dialog, "message").text, "即将从本机历史中删除 " + data.count + " 条记录。已传输的文件不会被删除。")
        compare(find(find(dialog, "primary_button"), "label").text, data.label)
        // The message takes the height the title leaves; the buttons sit 20 px above the bottom.
        compare(find(dialog, "button_row").mapToItem(card_of(dialog), 0, 0).y, 134)
    }

    // Mustard is the one accent whose filled buttons carry dark labels; dark mode does not matter.
    function test_accent_label_rule_data() {
        var rows = []
        var accents = [["teal", "#ffffff"], ["mustard", "#111827"], ["rose", "#ffffff"]]
        var cases = [[2, true], [3, true], [3, false]]
        for (var a = 0; a < accents.length; ++a)
            for (var c = 0; c < cases.length; ++c)
                for (var dark = 0; dark < 2; ++dark)
                    rows.push({ tag: dialogs[cases[c][0]][0] + " " + accents[a][0] + (cases[c][1] ? "" : " disabled") + (dark ? " dark" : ""),
                                index: cases[c][0], accent: accents[a][0], enabled: cases[c][1], dark: !!dark,
                                label: cases[c][1] ? accents[a][1] : "#98a2b3" })
        return rows
    }

    function test_accent_label_rule(data) {
        var window = make_window(1000, 700, { accent_theme: data.accent, theme: data.dark ? "dark" : "light" })
        window.recv_code_valid = data.enabled
        var primary = find(open(window, data.index), "primary_button")
        verify(Qt.colorEqual(find(primary, "label").color, data.label), find(primary, "label").color)
        var fill = data.enabled ? window.accent_color : (data.dark ? "#27343a" : "#f2f4f5")
        verify(Qt.colorEqual(primary.target_color, fill))
    }

    function test_screenshots_data() {
        var rows = []
        var states = [
            { tag: "delete_device", index: 0, props: { delete_device_name: "确定要从常用设备中移除“书房台式机”吗？" } },
            { tag: "history_delete", index: 1, props: { history_delete_all: true, history_delete_count: 37 } },
            { tag: "mismatch", index: 2, props: {} },
            { tag: "receive_pairing", index: 3, props: { recv_code: "AB12CD", recv_code_valid: true } },
            { tag: "add_device_verifying", index: 4, props: { add_device_code: "ABCDE12345", add_device_pending: true, add_device_verifying: true, add_device_status: "正在验证身份码…" } },
            { tag: "add_device_failed", index: 4, props: { add_device_code: "ABCDE12345", add_device_pending: true, add_device_status: "添加远程设备失败：请确认对方身份码已注册，再核对身份码和网络后重试。" } },
            { tag: "device_name", index: 5, props: { device_name_dialog_title: "修改设备名称", device_name_dialog_value: "书房台式机", device_name_dialog_valid: true } }
        ]
        for (var i = 0; i < states.length; ++i) {
            rows.push({ tag: states[i].tag + "-light", index: states[i].index, props: states[i].props, theme: "light" })
            rows.push({ tag: states[i].tag + "-dark", index: states[i].index, props: states[i].props, theme: "dark" })
        }
        return rows
    }

    function test_screenshots(data) {
        var props = {}
        for (var key in data.props)
            props[key] = data.props[key]
        props.theme = data.theme
        // Away from every control first, so that no tooltip of an earlier case is in the picture.
        var rail_item = findChild(make_window(1000, 700).contentItem, "RailNavItem_help")
        mouseMove(rail_item, 5, 5)
        mouseMove(shared.contentItem, 600, 600)
        var window = make_window(1000, 700, props)
        var dialog = open(window, data.index)
        // Lets the 120 ms colour changes of the previous case finish.
        wait(140)
        var image = grabImage(window.contentItem)
        image.save(screenshot_dir + "/dialog-" + data.tag + ".png")
    }
}
