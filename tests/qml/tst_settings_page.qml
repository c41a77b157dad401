import QtQuick
import QtTest
import Kavri

// The Settings page over the real main window: geometry at the two reference sizes, the slots,
// what every control writes and raises (and in which order), the watchers, the accent picker,
// tooltips, relay rows and the hidden transfer-log reveal.
TestCase {
    id: test_case
    name: "SettingsPage"
    when: windowShown

    // Every case ends in the source language, whatever it switched to, so later files see Chinese.
    function cleanup() { probe.select_language("zh_CN") }

    Component { id: app_component; AppWindow {} }
    Component { id: relay_model_component; ListModel {} }

    // The glue's answer for a device name: trimmed, 1 to 64 characters, no control character.
    QtObject {
        id: fake_glue
        function validate_device_name(text) {
            var name = text.trim()
            return name.length > 0 && Array.from(name).length <= 64 && !/[\u0000-\u001f\u007f-\u009f]/.test(name)
        }
    }

    function make_window(w, h, props) {
        var all = { width: w, height: h, visible: true, glue: fake_glue, current_page: "settings", theme: "light" }
        for (var key in props)
            all[key] = props[key]
        var window = createTemporaryObject(app_component, null, all)
        verify(window !== null)
        waitForRendering(window.contentItem)
        return window
    }

    function find(root, name) {
        var item = findChild(root.contentItem ? root.contentItem : root, name)
        verify(item !== null, name)
        return item
    }

    function rect_in_window(item) {
        var p = item.mapToItem(null, 0, 0)
        return [p.x, p.y, item.width, item.height]
    }

    function relays(urls) {
        var model = createTemporaryObject(relay_model_component, test_case)
        for (var i = 0; i < urls.length; ++i)
            model.append({ url: urls[i] })
        return model
    }

    // Records, in order, the changes of the given properties, the feedback texts and the given
    // callbacks: a property change is listed before the first feedback or callback after it.
    function recorder(w, properties, callbacks) {
        var log = []
        var seen = {}
        properties.forEach(function (p) { seen[p] = w[p] })
        function flush() {
            properties.forEach(function (p) {
                if (w[p] !== seen[p]) {
                    seen[p] = w[p]
                    log.push(p + "=" + w[p])
                }
            })
        }
        w.settings_feedbackChanged.connect(function () { flush(); log.push("feedback:" + w.settings_feedback) })
        callbacks.forEach(function (c) {
            w[c].connect(function () { flush(); log.push(c + "(" + Array.prototype.slice.call(arguments).join("|") + ")") })
        })
        log.flush = flush
        return log
    }

    // Scrolls the page so that the item is in view.
    function reveal(w, item) {
        var page = find(w, "settings_scroll_view")
        var top = item.mapToItem(find(w, "settings_column"), 0, 0).y
        page.contentItem.contentY = Math.max(0, Math.min(top - 100, page.contentItem.contentHeight - page.height))
        waitForRendering(w.contentItem)
    }

    function list(items) {
        var result = []
        for (var i = 0; i < items.length; ++i)
            result.push(items[i])
        return result
    }

    function th(item) { return item.implicitHeight }
    function title_column(row) {
        return findChild(row, "title").implicitHeight + 3 + findChild(row, "description").implicitHeight
    }

    // ---- geometry ----

    function test_geometry_data() {
        return [
            { tag: "720x440", w: 720, h: 440, relays: [] },
            { tag: "1160x790", w: 1160, h: 790, relays: ["https://a.example:1", "https://b.example:2"] }
        ]
    }

    function test_geometry(data) {
        var w = make_window(data.w, data.h, { custom_relays: relays(data.relays), update_supported: true })
        var page = find(w, "settings_scroll_view")
        compare(rect_in_window(page), [190, 16, data.w - 208, data.h - 66])
        compare(page.implicitHeight, 0)
        compare(page.maximum_height, Infinity)
        var column = find(w, "settings_column")
        var cw = data.w - 208 - 16
        compare(column.width, cw)
        var names = ["settings_header", "device_card", "receive_card", "appearance_card", "folder_filter_card",
                     "network_card", "advanced_card", "about_card"]
        var y = 0
        for (var i = 0; i < names.length; ++i) {
            var item = find(w, names[i])
            compare([item.x, item.y, item.width], [0, y, cw], names[i])
            y += item.height + 16
        }
        compare(column.height, y - 16)

        // Header: the 34 px pill over the subtitle, 4 apart.
        compare(find(w, "settings_header").height, 38 + th(find(w, "subtitle")))
        compare(find(w, "title_pill").width, Math.max(find(find(w, "title_pill"), "title").implicitWidth + 8, 82))

        // Device card, spacing 8, the identity card in its slot.
        var device = find(w, "device_card")
        var T = th(find(w, "device_title"))
        var name_row = Math.max(40, title_column(find(w, "device_name_row")))
        var lan = Math.max(26, title_column(find(w, "lan_discovery_row")))
        var enh = Math.max(26, title_column(find(w, "enhanced_discovery_row")))
        var identity = find(w, "IdentityCodeCard")
        var id_h = Math.max(34, th(find(w, "identity_title")) + 3 + th(find(w, "identity_explanation")))
        compare(identity.height, id_h)
        compare(identity.width, cw - 36)
        compare(device.height, 18 + T + 8 + name_row + 8 + 1 + 8 + id_h + 8 + 1 + 8 + lan + 8 + 1 + 8 + enh + 18)
        var edit = find(w, "device_name_edit")
        compare([edit.x, edit.width, edit.height], [166, cw - 36 - 222, 40])
        compare(rect_in_window(find(w, "confirm_device_name_button"))[2], 40)
        verify(!find(w, "enhanced_discovery_row").visible)

        // Receive card, spacing 14.
        var receive = find(w, "receive_card")
        compare(receive.height, 18 + th(find(w, "receive_title")) + 14 + Math.max(40, title_column(find(w, "receive_folder_row")))
                + 14 + 1 + 14 + Math.max(26, title_column(find(w, "auto_accept_row"))) + 18)
        var frame = find(w, "receive_path_frame")
        compare([frame.x, frame.width], [162, cw - 36 - 246])
        var choose = find(w, "choose_receive_folder_button")
        compare([choose.x, choose.y, choose.width, choose.height], [frame.width - 38, 2, 36, 36])

        // Appearance card: three 230 × 36 controls at the right, at the top of their rows.
        var appearance = find(w, "appearance_card")
        var rows = ["theme_row", "accent_row", "language_row"].map(function (n) { return Math.max(36, title_column(find(w, n))) })
        compare(appearance.height, 18 + th(find(w, "appearance_title")) + 8 + Math.max(26, title_column(find(w, "notifications_row")))
                + 8 + 1 + 8 + rows[0] + 8 + 1 + 8 + rows[1] + 8 + 1 + 8 + rows[2] + 18)
        var controls = ["theme_control", "accent_chooser", "language_combo"]
        for (i = 0; i < controls.length; ++i) {
            var c = find(w, controls[i])
            compare([c.x + c.width, c.y, c.width, c.height], [cw - 36, 0, 230, 36], controls[i])
        }
        var segments = ["theme_light_segment", "theme_dark_segment", "theme_system_segment"].map(function (n) { return find(w, n) })
        compare(segments.map(function (s) { return [s.x + 1, s.width, s.height] }), [[1, 72, 34], [74, 72, 34], [147, 82, 34]])

        // Folder filter card, closed editor: 36 + header + 1 + note + 34 + 34 + 28 + 34 + 60.
        var filter = find(w, "folder_filter_card")
        var header = Math.max(36, th(find(w, "filter_title_column")))
        compare(filter.height, 36 + header + 1 + th(find(w, "filter_scheme_note")) + 34 + 34 + 28 + 34 + 60)
        compare(find(w, "excluded_folders_field").x, 106)
        compare(find(w, "advanced_rules_toggle").x, 106)
        var closed = filter.height
        w.folder_filter_advanced_open = true
        var editor = find(w, "PatternEditor")
        compare(editor.height, 34 + 6 + th(find(w, "pattern_help")))
        compare(filter.height, closed + editor.height + 10)

        // Network card: 425 + the texts + 44 per relay.
        var network = find(w, "network_card")
        var ww = cw - 36
        var cells = [find(w, "network_title").implicitHeight, find(w, "primary_server_row").height,
                     find(w, "backup_server_row").height, find(w, "lan_discovery_state_row").height,
                     find(w, "mode_note").implicitHeight, find(w, "relay_traffic_row").height,
                     find(w, "custom_relay_heading").height]
        var headings = list(network.children).filter(function (c) { return c.text === "网络状态" || c.text === "连接方式" })
        compare(headings.length, 2)
        var total = 425 + headings[0].implicitHeight + headings[1].implicitHeight + cells.reduce(function (a, b) { return a + b }, 0)
        compare(network.height, total + 44 * data.relays.length)
        for (i = 0; i < 3; ++i) {
            var option = find(w, ["mode_option_auto", "mode_option_lan", "mode_option_direct"][i])
            compare([option.x, option.width, option.height], [18, ww, 66])
            compare([findChild(option, "ring").x, findChild(option, "ring").y], [14, 12])
        }
        var input = find(w, "relay_input_row")
        compare(input.y, network.height - 18 - 38)
        compare(find(w, "add_relay_button").width, 94)
        compare(find(w, "custom_relay_field").width, Math.max(160, ww - 102))

        // Advanced card in its four slot states; the about card stays 92 with its touch area.
        var advanced = find(w, "advanced_card")
        var AT = th(find(w, "advanced_title"))
        compare(advanced.height, 36 + AT)
        w.transfer_logs_available = true
        compare(advanced.height, 36 + AT + 8 + 1 + 8 + find(w, "TransferLogsRow").implicitHeight)
        w.tray_supported = true
        var C = find(w, "CloseBehaviourRow").implicitHeight
        var L = find(w, "TransferLogsRow").implicitHeight
        compare(advanced.height, 36 + AT + 8 + C + 8 + 1 + 8 + 1 + 8 + L)
        w.transfer_logs_available = false
        compare(advanced.height, 36 + AT + 8 + C + 8 + 1)
        var about = find(w, "about_card")
        compare(about.height, 92)
        compare(find(w, "about_card_area").width, cw - 160)
        var button = find(w, "UpdateButton")
        compare([rect_in_window(button)[0] + 132, button.width, button.height], [rect_in_window(about)[0] + cw - 14, 132, 38])
        w.update_supported = false
        compare(find(w, "about_card_area").width, cw)
        compare(about.height, 92)

        // The vertical bar shows only when the column is taller than the page.
        var bar = find(w, "settings_vertical_scroll_bar")
        compare([bar.x, bar.width, bar.height], [page.width - 14, 14, page.height])
        verify(column.height > page.height)
    }

    // ---- slots ----

    function test_slots_data() {
        return [
            { tag: "auto shows the identity card", props: { connection_mode: "auto" }, on: ["identity_code_slot", "mode_option_auto/mode_dot_slot"], off: ["lan_only_note_slot", "mode_option_lan/mode_dot_slot", "mode_option_direct/mode_dot_slot"] },
            { tag: "lan shows the note", props: { connection_mode: "lan" }, on: ["lan_only_note_slot", "mode_option_lan/mode_dot_slot"], off: ["identity_code_slot", "mode_option_auto/mode_dot_slot"] },
            { tag: "direct", props: { connection_mode: "direct" }, on: ["identity_code_slot", "mode_option_direct/mode_dot_slot"], off: ["lan_only_note_slot", "mode_option_auto/mode_dot_slot"] },
            { tag: "unknown mode: card, no dot", props: { connection_mode: "LAN" }, on: ["identity_code_slot"], off: ["lan_only_note_slot", "mode_option_auto/mode_dot_slot", "mode_option_lan/mode_dot_slot", "mode_option_direct/mode_dot_slot"] },
            { tag: "modified built-in scheme", props: { folder_filter_modified: true }, on: ["scheme_modified_marker_slot", "restore_defaults_slot"], off: ["delete_scheme_slot"] },
            { tag: "custom scheme, modified", props: { folder_filter_modified: true, folder_filter_custom_selected: true }, on: ["scheme_modified_marker_slot", "delete_scheme_slot"], off: ["restore_defaults_slot"] },
            { tag: "unchanged built-in scheme", props: {}, on: [], off: ["scheme_modified_marker_slot", "delete_scheme_slot", "restore_defaults_slot", "pattern_editor_slot"] },
            { tag: "patterns open", props: { folder_filter_advanced_open: true }, on: ["pattern_editor_slot"], off: [] },
            { tag: "primary in use", props: {}, on: ["primary_marker_slot"], off: ["backup_marker_slot"] },
            { tag: "backup in use", props: { server_backup_active: true }, on: ["backup_marker_slot"], off: ["primary_marker_slot"] },
            { tag: "no server", props: { server_unavailable: true, server_backup_active: true }, on: [], off: ["primary_marker_slot", "backup_marker_slot"] },
            { tag: "tray only", props: { tray_supported: true }, on: ["close_behaviour_slot", "advanced_separator_a_slot"], off: ["advanced_separator_b_slot", "transfer_logs_slot"] },
            { tag: "logs only", props: { transfer_logs_available: true }, on: ["advanced_separator_b_slot", "transfer_logs_slot"], off: ["close_behaviour_slot", "advanced_separator_a_slot"] },
            { tag: "status of a single space", props: { update_status: " " }, on: ["update_status_slot"], off: ["update_button_slot"] },
            { tag: "no status, updates", props: { update_supported: true }, on: ["update_button_slot"], off: ["update_status_slot"] }
        ]
    }

    function slot_item(w, path) {
        var names = path.split("/")
        var item = find(w, names[0])
        for (var i = 1; i < names.length; ++i)
            item = findChild(item, names[i])
        return item
    }

    function test_slots(data) {
        var w = make_window(1160, 790, data.props)
        data.on.forEach(function (n) { var s = slot_item(w, n); verify(s.item !== null && s.visible, n) })
        data.off.forEach(function (n) { var s = slot_item(w, n); verify(s.item === null && !s.visible, n) })
    }

    function test_slots_follow_their_conditions() {
        var w = make_window(1160, 790, { connection_mode: "auto", remote_receive_ready: true })
        var first = find(w, "IdentityCodeCard")
        w.connection_mode = "lan"
        compare(findChild(w.contentItem, "IdentityCodeCard"), null)
        verify(find(w, "LanOnlyNote").visible)
        w.connection_mode = "auto"
        var again = find(w, "IdentityCodeCard")
        verify(again !== first)
        compare(findChild(again, "copy_identity_button").text, "复制身份码")
    }

    // ---- actions: property, feedback, callback, in this order ----

    function test_actions_data() {
        return [
            { tag: "discovery switch", element: "lan_discovery_switch", props: ["allow_lan_discovery"], calls: ["settings_changed"],
              log: ["allow_lan_discovery=false", "feedback:局域网设备发现已关闭。", "settings_changed()"] },
            { tag: "auto-accept switch", element: "auto_accept_switch", props: ["auto_accept_requests"], calls: ["settings_changed"],
              log: ["auto_accept_requests=true", "feedback:自动接受已开启。", "settings_changed()"] },
            { tag: "notifications switch", element: "notifications_switch", props: ["notifications"], calls: ["settings_changed"],
              log: ["notifications=false", "feedback:传输完成通知已关闭。", "settings_changed()"] },
            { tag: "dark segment", element: "theme_dark_segment", props: ["theme"], calls: ["settings_changed"],
              log: ["feedback:使用暗色界面主题。", "theme=dark", "settings_changed()"] },
            { tag: "selected light segment again", element: "theme_light_segment", props: ["theme"], calls: ["settings_changed"],
              log: ["feedback:使用浅色界面主题。", "settings_changed()"] },
            { tag: "system segment", element: "theme_system_segment", props: ["theme"], calls: ["settings_changed"],
              log: ["feedback:界面主题跟随系统外观。", "theme=system", "settings_changed()"] },
            { tag: "lan option", element: "mode_option_lan", props: ["connection_mode", "no_relay_send", "no_relay_receive"], calls: ["settings_changed"],
              log: ["connection_mode=lan", "no_relay_send=true", "no_relay_receive=true", "settings_changed()"] },
            { tag: "auto option again", element: "mode_option_auto", props: ["connection_mode"], calls: ["settings_changed"],
              log: ["settings_changed()"] },
            { tag: "choose folder", element: "choose_receive_folder_button", props: [], calls: ["choose_receive_directory"],
              log: ["feedback:选择接收文件的保存目录。", "choose_receive_directory()"] },
            { tag: "open folder", element: "open_receive_folder_button", props: [], calls: ["open_receive_directory"],
              log: ["feedback:在文件资源管理器中打开当前接收目录。", "open_receive_directory()"] },
            { tag: "add relay, untrimmed", element: "add_relay_button", props: [], calls: ["add_custom_relay"],
              log: ["add_custom_relay( https://r.example:7 )"] },
            { tag: "save scheme with an empty name", element: "save_as_new_scheme_button", props: [], calls: ["folder_filter_save_profile"],
              log: ["folder_filter_save_profile()"] },
            { tag: "advanced rules toggle", element: "advanced_rules_toggle", props: ["folder_filter_advanced_open"], calls: [],
              log: ["folder_filter_advanced_open=true"] },
            { tag: "delete scheme", element: "DeleteSchemeButton", props: [], calls: ["folder_filter_delete_profile"],
              log: ["folder_filter_delete_profile()"] },
            { tag: "about card", element: "about_card_area", props: ["show_about_dialog"], calls: [],
              log: ["show_about_dialog=true"] },
            { tag: "update button, idle", element: "UpdateButton", props: ["show_update_dialog"], calls: ["check_updates"],
              log: ["check_updates()"] },
            { tag: "update button, update known", element: "UpdateButton", props: ["show_update_dialog"], calls: ["check_updates"],
              extra: { update_available: true }, log: ["show_update_dialog=true"] },
            { tag: "update button, checking", element: "UpdateButton", props: ["show_update_dialog"], calls: ["check_updates"],
              extra: { update_checking: true }, log: [] },
            { tag: "copy identity code", element: "copy_identity_button", props: [], calls: ["copy_text"],
              extra: { remote_receive_ready: true, remote_receive_code: "ABCDE12345" }, log: ["copy_text(ABCDE12345)"] },
            { tag: "copy while starting", element: "copy_identity_button", props: [], calls: ["copy_text"],
              extra: { remote_receive_ready: false, remote_receive_code: "ABCDE12345" }, log: [] },
            { tag: "copy without a code", element: "copy_identity_button", props: [], calls: ["copy_text"],
              extra: { remote_receive_ready: true, remote_receive_code: "" }, log: [] }
        ]
    }

    function test_actions(data) {
        var props = { custom_relay_input: " https://r.example:7 ", folder_filter_custom_selected: true, update_supported: true,
                      connection_mode: "auto" }
        for (var key in data.extra)
            props[key] = data.extra[key]
        var w = make_window(1160, 790, props)
        var element = find(w, data.element)
        reveal(w, element)
        var log = recorder(w, data.props, data.calls)
        mouseClick(element)
        log.flush()
        compare(list(log), data.log)
    }

    // The switches and the connection modes as a screen reader and the keyboard meet them: check
    // boxes and radio buttons named by their row's title, with their state, acted on alike by the
    // default action, Space and Return.
    function test_switch_and_mode_access_data() {
        return [
            { tag: "discovery", element: "lan_discovery_switch", role: 0x2C, name: "允许周围的人发现我", prop: "allow_lan_discovery", checked: true, toggles: true },
            { tag: "auto-accept", element: "auto_accept_switch", role: 0x2C, name: "自动接收", prop: "auto_accept_requests", checked: false, toggles: true },
            { tag: "notifications", element: "notifications_switch", role: 0x2C, name: "完成通知", prop: "notifications", checked: true, toggles: true },
            { tag: "auto mode", element: "mode_option_auto", role: 0x2D, name: "自动（推荐）", prop: "connection_mode", checked: true, toggles: false },
            { tag: "lan mode", element: "mode_option_lan", role: 0x2D, name: "仅局域网", prop: "connection_mode", checked: false, toggles: false },
            { tag: "direct mode", element: "mode_option_direct", role: 0x2D, name: "仅直连", prop: "connection_mode", checked: false, toggles: false }
        ]
    }

    function test_switch_and_mode_access(data) {
        var w = make_window(1160, 790, { connection_mode: "auto" })
        w.requestActivate()
        tryVerify(function () { return w.active })
        var element = find(w, data.element)
        reveal(w, element)
        compare(probe.role(element), data.role)
        compare(probe.name(element), data.name)
        compare(probe.checked(element), data.checked)
        verify(element.activeFocusOnTab)
        var states = [data.checked]
        probe.press(element)
        states.push(probe.checked(element))
        element.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        states.push(probe.checked(element))
        keyClick(Qt.Key_Return)
        states.push(probe.checked(element))
        compare(states, data.toggles ? [data.checked, !data.checked, data.checked, !data.checked] : [data.checked, true, true, true])
        if (!data.toggles)
            compare(w.connection_mode, data.element.replace("mode_option_", ""))
    }

    // Tab scrolls the page so that each control it reaches is in view.
    function test_tab_scrolls_to_the_focused_control() {
        var w = make_window(720, 440, {})
        w.requestActivate()
        tryVerify(function () { return w.active })
        var view = find(w, "settings_scroll_view")
        var relay = find(w, "custom_relay_field")
        for (var i = 0; i < 60 && !relay.activeFocus; ++i)
            keyClick(Qt.Key_Tab)
        verify(relay.activeFocus)
        var top = relay.mapToItem(view, 0, 0).y
        verify(top >= 0 && top + relay.height <= view.height, "the focused field lies at " + top + " in a view of " + view.height)
    }

    function test_accent_choice_order() {
        var w = make_window(1160, 790, {})
        var log = recorder(w, ["accent_theme"], ["settings_changed"])
        var appearance = find(w, "appearance_card")
        var chooser = find(w, "accent_chooser")
        reveal(w, chooser)
        mouseClick(chooser)
        var popup = appearance.open_accent_popup
        tryVerify(function () { return popup.opened })
        compare([popup.x, popup.y, popup.width, popup.height], [0, 34, 230, 212])
        mouseClick(findChild(popup.contentItem, "accent_option_rose"))
        compare(list(log), ["accent_theme=rose", "feedback:强调色已更新。", "settings_changed()"])
        compare(appearance.open_accent_popup, null)
        compare(find(w, "accent_name").text, "雾玫")
        // The selected segment's label is white, dark on the mustard accent only.
        var label = findChild(find(w, "theme_light_segment"), "label")
        compare(label.color, "#ffffff")
        w.accent_theme = "mustard"
        compare(label.color, "#111827")
        compare(find(w, "accent_name").text, "芥末黄")
    }

    function test_accent_keys_data() {
        return [
            { tag: "down from bean wraps to teal", start: "bean", key: Qt.Key_Down, after: "teal", open: true, chosen: 1 },
            { tag: "up from teal wraps to bean", start: "teal", key: Qt.Key_Up, after: "bean", open: true, chosen: 1 },
            { tag: "down from mustard", start: "mustard", key: Qt.Key_Down, after: "coffee", open: true, chosen: 1 },
            { tag: "unknown key chooses nothing", start: "gold", key: Qt.Key_Down, after: "gold", open: true, chosen: 0 },
            { tag: "return closes without a choice", start: "teal", key: Qt.Key_Return, after: "teal", open: false, chosen: 0 },
            { tag: "escape closes", start: "pine", key: Qt.Key_Escape, after: "pine", open: false, chosen: 0 }
        ]
    }

    function test_accent_keys(data) {
        var w = make_window(1160, 790, { accent_theme: data.start })
        var spy = createTemporaryObject(signal_spy, test_case, { target: w, signalName: "settings_changed" })
        var chooser = find(w, "accent_chooser")
        chooser.forceActiveFocus()
        keyClick(Qt.Key_Down)
        var appearance = find(w, "appearance_card")
        var popup = appearance.open_accent_popup
        tryVerify(function () { return popup && popup.opened })
        compare(spy.count, 0)
        keyClick(data.key)
        compare(w.accent_theme, data.after)
        compare(spy.count, data.chosen)
        if (data.open) {
            verify(popup.opened)
            keyClick(Qt.Key_Escape)
        }
        compare(appearance.open_accent_popup, null)
    }

    function test_a_new_accent_picker_closes_the_earlier_one() {
        var w = make_window(1160, 790, {})
        var appearance = find(w, "appearance_card")
        appearance.open_accent_options()
        var first = appearance.open_accent_popup
        appearance.open_accent_options()
        verify(appearance.open_accent_popup !== first)
        tryVerify(function () { return !first || !first.opened })
        verify(appearance.open_accent_popup.opened)
        keyClick(Qt.Key_Escape)
        compare(appearance.open_accent_popup, null)
    }

    Component { id: signal_spy; SignalSpy {} }

    function test_close_behaviour_picks_data() {
        return [
            { tag: "exit while tray is shown", start: "tray", key: Qt.Key_Up, shown: "隐藏到托盘",
              log: ["close_action=exit", "feedback:关闭窗口时直接退出 RarorUvud。", "close_action_changed(exit)"] },
            { tag: "tray while exit is shown", start: "exit", key: Qt.Key_Down, shown: "直接退出",
              log: ["close_action=tray", "feedback:关闭窗口后，RarorUvud 将继续在系统托盘运行。", "close_action_changed(tray)"] },
            { tag: "an unknown value shows exit", start: "", key: Qt.Key_Down, shown: "直接退出",
              log: ["close_action=tray", "feedback:关闭窗口后，RarorUvud 将继续在系统托盘运行。", "close_action_changed(tray)"] }
        ]
    }

    function test_close_behaviour_picks(data) {
        var w = make_window(1160, 790, { tray_supported: true, close_action: data.start })
        var combo = find(w, "close_action_combo")
        compare(combo.displayText, data.shown)
        compare([combo.width, combo.height], [230, 36])
        var log = recorder(w, ["close_action"], ["close_action_changed"])
        combo.forceActiveFocus()
        keyClick(data.key)
        log.flush()
        compare(list(log), data.log)
        w.tray_supported = false
        compare(find(w, "close_behaviour_slot").item, null)
    }

    // ---- watchers ----

    function test_watchers_data() {
        return [
            { tag: "discovery", prop: "allow_lan_discovery", value: false, feedback: "局域网设备发现已关闭。" },
            { tag: "enhanced", prop: "enhanced_device_discovery", value: true, feedback: "增强型设备发现已开启。" },
            { tag: "auto-accept", prop: "auto_accept_requests", value: true, feedback: "自动接受已开启。" },
            { tag: "notifications", prop: "notifications", value: false, feedback: "传输完成通知已关闭。" },
            { tag: "transfer logs", prop: "transfer_logs_enabled", value: true, feedback: "传输日志已开启。" }
        ]
    }

    function test_watchers(data) {
        var w = make_window(1160, 790, { current_page: "send", transfer_logs_available: true })
        var spy = createTemporaryObject(signal_spy, test_case, { target: w, signalName: "settings_changed" })
        w.current_page = "settings"
        waitForRendering(w.contentItem)
        compare(spy.count, 0, "nothing at creation")
        var before = w[data.prop]
        w[data.prop] = before
        compare(spy.count, 0, "nothing for an equal write")
        w[data.prop] = data.value
        compare(spy.count, 1)
        compare(w.settings_feedback, data.feedback)
        // Leaving the page ends the watcher.
        w.current_page = "history"
        w[data.prop] = before
        compare(spy.count, 1)
    }

    function test_enhanced_switch_is_inert_while_applying() {
        var w = make_window(1160, 790, { enhanced_discovery_flag: true, enhanced_discovery_applying: true })
        var sw = find(w, "enhanced_discovery_switch")
        mouseMove(sw, 10, 10)
        verify(!sw.hovered)
        mouseClick(sw)
        verify(!w.enhanced_device_discovery)
        w.enhanced_discovery_applying = false
        mouseClick(sw)
        verify(w.enhanced_device_discovery)
    }

    // ---- device name ----

    function test_device_name_data() {
        return [
            { tag: "new name", typed: "Desk", valid: true, enabled: true },
            { tag: "blanks around the saved name", typed: " RarorUvud ", valid: true, enabled: true },
            { tag: "back to the saved name", typed: "RarorUvud", valid: true, enabled: false },
            { tag: "64 characters", typed: "a".repeat(64), valid: true, enabled: true },
            { tag: "65 characters", typed: "a".repeat(65), valid: false, enabled: false },
            { tag: "blank", typed: "   ", valid: false, enabled: false }
        ]
    }

    function test_device_name(data) {
        var w = make_window(1160, 790, {})
        var edit = find(w, "device_name_edit")
        var commits = createTemporaryObject(signal_spy, test_case, { target: w, signalName: "commit_device_name" })
        mouseClick(edit)
        compare(w.settings_feedback, "设备名称用于让其他设备识别这台设备。")
        edit.selectAll()
        keyClick(Qt.Key_Delete)
        for (var ch of Array.from(data.typed))
            keyClick(ch)
        compare(w.device_name, data.typed)
        compare(w.device_name_valid, data.valid)
        compare(find(w, "confirm_device_name_button").acts, data.enabled)
        mouseClick(find(w, "confirm_device_name_button"))
        compare(commits.count, data.enabled ? 1 : 0)
        // Return commits whatever the text.
        edit.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(commits.count, data.enabled ? 2 : 1)
        compare(commits.signalArguments[commits.count - 1][0], data.typed)
    }

    // ---- folder filter edits ----

    function test_scheme_edits_data() {
        return [
            { tag: "folders", field: "excluded_folders_field", key: "x", args: ["binx", ".dll", "*.log"] },
            { tag: "extensions", field: "excluded_extensions_field", key: "x", args: ["bin", ".dllx", "*.log"] },
            { tag: "patterns", field: "pattern_field", key: "x", args: ["bin", ".dll", "*.logx"] }
        ]
    }

    function test_scheme_edits(data) {
        var w = make_window(1160, 790, { folder_filter_excluded_folders: "bin", folder_filter_excluded_extensions: ".dll",
                                         folder_filter_patterns: "*.log", folder_filter_advanced_open: true })
        var spy = createTemporaryObject(signal_spy, test_case, { target: w, signalName: "folder_filter_edited" })
        var field = find(w, data.field)
        reveal(w, field)
        mouseClick(field)
        field.cursorPosition = field.text.length
        keyClick(data.key)
        compare(spy.count, 1)
        compare(list(spy.signalArguments[0]), data.args)
        keyClick(Qt.Key_Return)
        compare(spy.count, 1)
        // A scheme chosen elsewhere shows without an edit.
        w.folder_filter_excluded_folders = "obj"
        w.folder_filter_patterns = "**/cache/**"
        compare(spy.count, 1)
    }

    // ---- tooltips ----

    function test_tooltip_waits_for_the_pointer_to_rest() {
        var w = make_window(1160, 790, {})
        var button = find(w, "device_name_edit")
        var area = findChild(button, "TooltipOverlayArea")
        mouseMove(button, 10, 10)
        wait(300)
        mouseMove(button, 20, 12)
        var moved = Date.now()
        wait(300)
        verify(!area.shown, "the move restarted the wait")
        tryVerify(function () { return area.shown }, 1000)
        verify(Date.now() - moved >= 480)
        var popup = area.popup
        compare(popup.contentItem.text, "设置其他设备看到的本机名称。")
        compare([popup.x, popup.y], [20, 20])
        mouseMove(button, 30, 15)
        compare([popup.x, popup.y], [30, 23])
        mousePress(button, 30, 15)
        mouseRelease(button, 30, 15)
        verify(area.shown, "a press keeps it")
        mouseMove(button, -20, -20)
        verify(!area.shown)
    }

    Component {
        id: drag_component
        Rectangle {
            width: 10
            height: 10
            Drag.hotSpot.x: 5
            Drag.hotSpot.y: 5
        }
    }

    function test_a_drag_over_the_control_closes_its_tooltip() {
        var w = make_window(1160, 790, {})
        var edit = find(w, "device_name_edit")
        var area = findChild(edit, "TooltipOverlayArea")
        mouseMove(edit, 20, 12)
        tryVerify(function () { return area.shown }, 1000)
        var dragged = createTemporaryObject(drag_component, w.contentItem)
        var at = edit.mapToItem(w.contentItem, 15, 10)
        dragged.x = at.x
        dragged.y = at.y
        dragged.Drag.active = true
        tryVerify(function () { return !area.shown })
        // Nothing opens while the drag is over it.
        wait(600)
        verify(!area.shown)
        dragged.Drag.active = false
    }

    // ---- relays ----

    function test_relay_removal_keeps_the_first_rows_and_hover() {
        var model = relays(["https://one.example:1", "https://two.example:2", "https://three.example:3"])
        var w = make_window(1160, 790, { custom_relays: model })
        var spy = createTemporaryObject(signal_spy, test_case, { target: w, signalName: "remove_custom_relay" })
        var network = find(w, "network_card")
        var before = network.height
        var rows = list(network.children).filter(function (c) { return c.objectName === "RelayRowView" })
        compare(rows.length, 3)
        reveal(w, rows[0])
        var cross = findChild(rows[0], "remove_relay_button")
        mouseMove(cross, 16, 16)
        verify(rows[0].hovered)
        mouseClick(cross, 16, 16)
        compare(spy.signalArguments[0][0], 0)
        // The glue updates the list position by position: surplus rows go from the end.
        model.setProperty(0, "url", "https://two.example:2")
        model.setProperty(1, "url", "https://three.example:3")
        model.remove(2)
        var after = list(network.children).filter(function (c) { return c.objectName === "RelayRowView" })
        compare(after.length, 2)
        verify(after[0] === rows[0] && after[1] === rows[1])
        compare(findChild(after[0], "relay_url").text, "https://two.example:2")
        verify(after[0].hovered)
        compare(network.height, before - 44)
        mouseClick(cross, 16, 16)
        compare(spy.count, 2)
        compare(spy.signalArguments[1][0], 0)
    }

    // ---- the hidden transfer-log row ----

    function test_eight_clicks_reveal_the_transfer_log_row() {
        var w = make_window(1160, 790, {})
        var area = find(w, "title_area")
        for (var i = 1; i <= 7; ++i)
            mouseClick(area)
        compare(w.settings_tap_count, 7)
        verify(!w.transfer_logs_available)
        compare(find(w, "transfer_logs_slot").item, null)
        mouseClick(area)
        compare(w.settings_tap_count, 8)
        verify(w.transfer_logs_available)
        verify(find(w, "TransferLogsRow").visible)
        mouseClick(area)
        compare(w.settings_tap_count, 8)
    }

    // ---- plain outside texts ----

    function test_outside_texts_show_literally() {
        var markup = "<b>bold</b><img src=\"http://127.0.0.1:1/x.png\">"
        var w = make_window(1160, 790, { custom_relays: relays([markup]), update_status: markup, app_version: markup,
                                         folder_filter_editor_profile: markup })
        var network = find(w, "network_card")
        var row = list(network.children).filter(function (c) { return c.objectName === "RelayRowView" })[0]
        compare(findChild(row, "relay_url").textFormat, Text.PlainText)
        compare(findChild(row, "relay_url").text, markup)
        compare(find(w, "UpdateStatusLine").textFormat, Text.PlainText)
        compare(find(w, "version_line").textFormat, Text.PlainText)
        verify(find(w, "version_line").text.indexOf(markup) > 0)
    }

    // ---- pictures ----

    function test_screenshots_data() {
        return [
            { tag: "light-zh", theme: "light", language: "zh_CN" },
            { tag: "dark-zh", theme: "dark", language: "zh_CN" },
            { tag: "light-en", theme: "light", language: "en" },
            { tag: "dark-en", theme: "dark", language: "en" }
        ]
    }

    function test_screenshots(data) {
        verify(probe.select_language(data.language))
        var w = make_window(1160, 790, { theme: data.theme, custom_relays: relays(["https://relay.example.net:8443"]),
                                         update_supported: true, update_status: "正在检查更新…", tray_supported: true,
                                         transfer_logs_available: true, primary_server_state: 42, backup_server_state: -1,
                                         remote_receive_ready: true, remote_receive_code: "ABCDE12345", app_version: "1.0.7",
                                         folder_filter_editor_profiles: ["源代码", "不过滤"], folder_filter_editor_profile: "源代码",
                                         folder_filter_excluded_folders: "bin, obj", folder_filter_modified: true,
                                         recv_out_dir: "/home/user/Downloads/RarorUvud" })
        // Tall enough to show the whole column.
        w.height = find(w, "settings_column").height + 16 + 66 + 20
        waitForRendering(w.contentItem)
        var image = grabImage(w.contentItem)
        image.save(screenshot_dir + "/settings-" + data.tag + ".png")
        verify(probe.select_language("zh_CN"))
    }
}
