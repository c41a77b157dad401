import QtQuick
import QtTest
import Kavri

// The main window's frame at its reference sizes: geometry, palette, slots and callbacks.
TestCase {
    id: test_case
    name: "Frame"
    when: windowShown

    Component { id: app_component; AppWindow {} }

    function make_window(w, h) {
        var window = createTemporaryObject(app_component, null, { width: w, height: h, visible: true })
        verify(window !== null)
        waitForRendering(window.contentItem)
        return window
    }

    function rect_in_window(item) {
        var p = item.mapToItem(null, 0, 0)
        return [p.x, p.y, item.width, item.height]
    }

    function find(window, name) {
        var item = findChild(window.contentItem, name)
        verify(item !== null, name)
        return item
    }

    function test_initial_state() {
        var w = make_window(1160, 790)
        compare(w.current_page, "send")
        compare(w.accent_theme, "teal")
        compare(w.theme, "system")
        compare(w.primary_server_state, -2)
        compare(w.backup_server_state, -2)
        verify(w.notifications)
        verify(w.allow_lan_discovery)
        compare(w.settings_feedback, "设备名称用于让其他设备识别这台设备。")
        compare(w.footer_send_summary, "共 0 项 · 约 0 B")
        compare(w.last_status, "就绪")
        compare(w.minimumWidth, 720)
        compare(w.minimumHeight, 440)
        compare(findChild(w.contentItem, "RailBadge"), null)
        verify(!find(w, "server_unavailable_banner").visible)
        verify(!find(w, "backup_server_banner").visible)
        compare(findChild(w.contentItem, "ModalLayer"), null)
    }

    function test_geometry_data() {
        return [
            { tag: "minimum", w: 720, h: 440 },
            { tag: "preferred", w: 1160, h: 790 }
        ]
    }

    function test_geometry(data) {
        var w = make_window(data.w, data.h)
        var W = data.w, H = data.h
        compare(rect_in_window(find(w, "NavigationRail")), [0, 0, 172, H])
        compare(rect_in_window(find(w, "ContentColumn")), [172, 0, W - 172, H])
        compare(rect_in_window(find(w, "RailBrand")), [8, 15, 156, 32])
        var keys = ["send", "receive", "history", "help", "settings"]
        for (var k = 0; k < 5; ++k)
            compare(rect_in_window(find(w, "RailNavItem_" + keys[k])), [8, 65 + 40 * k, 156, 36])
        var s = find(w, "RailSlogan").height
        compare(find(w, "RailFiller").height, H - 304 - s)
        compare(rect_in_window(find(w, "RailVersionRow")), [8, H - 31, 172, 16])
        compare(rect_in_window(find(w, "RailDivider")), [171, 0, 1, H])
        compare(rect_in_window(find(w, "MainFooter")), [190, H - 42, W - 208, 42])
        // Send page: the page, then the 56 px send bar, then the footer.
        compare(rect_in_window(find(w, "SendPage")), [190, 16, W - 208, H - 130])
        compare(rect_in_window(find(w, "SendBar")), [190, H - 106, W - 208, 56])
        // The tasks button's face and the anchors derived from it.
        var face = findChild(find(w, "FooterTasksButton"), "face")
        var r = rect_in_window(face)
        compare([r[2], r[3]], [108, 32])
        compare(w.task_button_anchor_x, r[0] + 54)
        compare(w.task_button_anchor_y, r[1] + 16)
        verify(find(w, "FooterStatusText").width >= 96)
        // A banner moves the page down by 46 and shortens it by as much.
        w.server_backup_active = true
        waitForRendering(w.contentItem)
        compare(rect_in_window(find(w, "backup_server_banner")), [190, 16, W - 208, 38])
        compare(rect_in_window(find(w, "SendPage")), [190, 62, W - 208, H - 176])
        w.current_page = "history"
        compare(rect_in_window(find(w, "HistoryPage")), [190, 62, W - 208, H - 112])
        w.server_backup_active = false
        compare(rect_in_window(find(w, "HistoryPage")), [190, 16, W - 208, H - 66])
    }

    function test_footer_row_at_minimum_width() {
        var w = make_window(720, 440)
        var texts = ["FooterSummaryText", "FooterDeviceText", "FooterStatusText"]
        var total = 0
        for (var i = 0; i < texts.length; ++i)
            total += find(w, texts[i]).width
        fuzzyCompare(total, 368, 0.01)
        compare(find(w, "FooterDeviceText").text, "请选择设备")
        w.current_page = "help"
        compare(find(w, "FooterDeviceText").text, "")
        compare(find(w, "FooterSummaryText").text, "远程常用设备可免去重复输入临时配对码。")
        w.current_page = "Settings"
        compare(find(w, "FooterSummaryText").text, w.settings_feedback)
    }

    function test_palette_data() {
        return [
            { tag: "light teal", theme: "light", accent: "teal", dark: false, bg: "#ffffff", rail: "#f4f5f7", tint: "#f0faf8", brand: "#343a47", accent_color: "#0f766e" },
            { tag: "dark teal", theme: "dark", accent: "teal", dark: true, bg: "#182229", rail: "#202d35", tint: "#193a37", brand: "#343a47", accent_color: "#0f766e" },
            { tag: "light blue", theme: "light", accent: "blue", dark: false, bg: "#ffffff", rail: "#f4f5f7", tint: "#eef3f8", brand: "#4a6fa5", accent_color: "#4a6fa5" },
            { tag: "dark rose", theme: "dark", accent: "rose", dark: true, bg: "#182229", rail: "#202d35", tint: "#3b2932", brand: "#9e4a68", accent_color: "#9e4a68" },
            { tag: "unknown key", theme: "Dark", accent: "Blue", dark: false, bg: "#ffffff", rail: "#f4f5f7", tint: "#f0faf8", brand: "#0f766e", accent_color: "#0f766e" }
        ]
    }

    function test_palette(data) {
        var w = make_window(720, 440)
        w.theme = data.theme
        w.accent_theme = data.accent
        compare(w.dark_mode, data.dark)
        verify(Qt.colorEqual(w.color, data.bg))
        verify(Qt.colorEqual(find(w, "NavigationRail").color, data.rail))
        verify(Qt.colorEqual(w.accent_color_tint, data.tint))
        verify(Qt.colorEqual(w.accent_color, data.accent_color))
        verify(Qt.colorEqual(find(w, "RailBrandSecond").color, data.brand))
        // The selected entry's icon carries the accent, the others the muted tint.
        compare(findChild(find(w, "RailNavItem_send"), "icon").source.toString(), "image://glyph/send/" + data.accent_color.substr(1))
    }

    function test_system_scheme_is_followed() {
        var w = make_window(720, 440)
        verify(!w.dark_mode)
        w.system_dark_scheme = true
        verify(w.dark_mode)
        verify(Qt.colorEqual(w.color, "#182229"))
        w.theme = "light"
        verify(!w.dark_mode)
    }

    function test_rail_click_raises_select_page() {
        var w = make_window(720, 440)
        var spy = createTemporaryObject(signal_spy, test_case, { target: w, signalName: "select_page" })
        var keys = ["send", "receive", "history", "help", "settings"]
        w.settings_feedback = "something else"
        for (var k = 0; k < 5; ++k)
            mouseClick(find(w, "RailNavItem_" + keys[k]))
        compare(spy.count, 5)
        for (k = 0; k < 5; ++k)
            compare(spy.signalArguments[k][0], keys[k])
        compare(w.settings_feedback, "设备名称用于让其他设备识别这台设备。")
    }

    function test_tasks_button_and_version_row() {
        var w = make_window(720, 440)
        var spy = createTemporaryObject(signal_spy, test_case, { target: w, signalName: "open_transfer_task_window" })
        var button = find(w, "FooterTasksButton")
        compare(findChild(button, "label").text, "无任务")
        w.transfer_task_count = 12
        compare(findChild(button, "label").text, "12 个任务")
        mouseClick(button, 54, 20)
        compare(spy.count, 1)
        mouseClick(find(w, "RailVersionRow"))
        verify(w.show_about_dialog)
        verify(findChild(w.contentItem, "AboutDialog") !== null)
    }

    function test_badges_data() {
        return [
            { tag: "one", count: 1 },
            { tag: "three digits", count: 100 }
        ]
    }

    function test_badges(data) {
        var w = make_window(720, 440)
        w.active_send_count = data.count
        var item = find(w, "RailNavItem_send")
        var badge = findChild(item, "RailBadge")
        verify(badge !== null)
        compare(findChild(badge, "count").text, String(data.count))
        compare(rect_in_window(badge), [8 + 136, 65 + 8, 20, 20])
        compare(findChild(item, "filler").x + findChild(item, "filler").width, 127)
        compare(findChild(find(w, "RailNavItem_receive"), "RailBadge"), null)
        w.active_send_count = 0
        tryVerify(function() { return findChild(item, "RailBadge") === null })
        compare(findChild(item, "filler").x + findChild(item, "filler").width, 156)
    }

    function test_banners() {
        var w = make_window(720, 440)
        w.server_unavailable = true
        w.server_backup_active = true
        verify(find(w, "server_unavailable_banner").visible)
        verify(!find(w, "backup_server_banner").visible)
        verify(Qt.colorEqual(find(w, "server_unavailable_banner").color, "#FFF0F0"))
        w.theme = "dark"
        verify(Qt.colorEqual(find(w, "server_unavailable_banner").color, "#3F2428"))
        w.server_unavailable = false
        verify(find(w, "backup_server_banner").visible)
        verify(Qt.colorEqual(find(w, "backup_server_banner").color, "#3B2E1A"))
        compare(findChild(find(w, "backup_server_banner"), "status_dot").y, 15)
    }

    function test_pages_and_slots() {
        var w = make_window(720, 440)
        var pages = [["send", "SendPage"], ["receive", "ReceivePage"], ["history", "HistoryPage"], ["help", "HelpPage"], ["settings", "settings_scroll_view"]]
        for (var i = 0; i < pages.length; ++i) {
            w.current_page = pages[i][0]
            for (var j = 0; j < pages.length; ++j)
                compare(findChild(w.contentItem, pages[j][1]) !== null, i === j, pages[j][1])
            compare(findChild(w.contentItem, "SendBar") !== null, i === 0)
        }
        w.current_page = " send"
        for (j = 0; j < pages.length; ++j)
            compare(findChild(w.contentItem, pages[j][1]), null)
        var dialogs = [["show_delete_device_dialog", "delete_device_dialog"], ["show_history_delete_dialog", "history_delete_dialog"], ["show_mismatch_dialog", "machine_identity_mismatch_dialog"], ["show_receive_pairing_dialog", "receive_pairing_dialog"], ["show_add_device_dialog", "add_paired_device_dialog"], ["show_device_name_dialog", "device_name_dialog"]]
        for (i = 0; i < dialogs.length; ++i) {
            w[dialogs[i][0]] = true
            verify(findChild(w.contentItem, dialogs[i][1]) !== null)
            verify(findChild(w.contentItem, "ModalLayer") !== null)
            w[dialogs[i][0]] = false
            compare(findChild(w.contentItem, dialogs[i][1]), null)
            compare(findChild(w.contentItem, "ModalLayer"), null)
        }
        w.toast_text = "hello"
        verify(findChild(w.contentItem, "toast_popup") !== null)
        compare(findChild(w.contentItem, "ModalLayer"), null)
    }

    function test_modal_layer_swallows_clicks() {
        var w = make_window(720, 440)
        var spy = createTemporaryObject(signal_spy, test_case, { target: w, signalName: "select_page" })
        w.show_delete_device_dialog = true
        mouseClick(find(w, "RailNavItem_history"))
        compare(spy.count, 0)
        w.show_delete_device_dialog = false
        mouseClick(find(w, "RailNavItem_history"))
        compare(spy.count, 1)
    }

    function test_send_text_and_refresh_timer() {
        var w = make_window(720, 440)
        var spy = createTemporaryObject(signal_spy, test_case, { target: w, signalName: "send_text_changed" })
        w.send_text = "你好"
        w.send_text = "你好"
        w.send_text = ""
        compare(spy.count, 2)
        compare(spy.signalArguments[0][0], "你好")
        compare(spy.signalArguments[1][0], "")
        w.discovering_devices = true
        tryVerify(function() { return w.discovery_angle >= 90 }, 2000)
        w.discovering_devices = false
        var stopped_at = w.discovery_angle
        wait(200)
        compare(w.discovery_angle, stopped_at)
        w.discovering_devices = true
        compare(w.discovery_angle, 0)
        w.discovering_devices = false
    }

    // The phase steps every 180 ms while a refresh runs; the blink flag turns every 700 ms while a
    // refresh runs or a pairing-code session is open. A refresh that starts restarts both at their
    // start, a session that opens sets the flag.
    function test_phase_and_blink_timers() {
        var w = make_window(720, 440)
        var phase_timer = findChild(w, "phase_timer")
        var blink_timer = findChild(w, "blink_timer")
        verify(phase_timer !== null && blink_timer !== null)
        compare(phase_timer.interval, 180)
        compare(blink_timer.interval, 700)
        compare(w.discovery_phase, 1)
        compare(w.discovery_blink, false)
        verify(!phase_timer.running && !blink_timer.running)

        w.open_code_session = true
        compare(w.discovery_blink, true)
        verify(blink_timer.running)
        verify(!phase_timer.running)
        tryVerify(function() { return !w.discovery_blink }, 2000)
        tryVerify(function() { return w.discovery_blink }, 2000)
        compare(w.discovery_phase, 1)

        var phases = []
        var record = function() { phases.push(w.discovery_phase) }
        w.discovery_phaseChanged.connect(record)
        w.discovering_devices = true
        compare(w.discovery_phase, 1)
        compare(w.discovery_blink, true)
        verify(phase_timer.running)
        tryVerify(function() { return phases.length >= 4 }, 3000)
        compare(phases.slice(0, 4), [2, 3, 0, 1])
        w.discovery_phaseChanged.disconnect(record)

        // The refresh ends: the session keeps the blink going.
        w.discovering_devices = false
        verify(!phase_timer.running)
        verify(blink_timer.running)
        var phase = w.discovery_phase
        wait(400)
        compare(w.discovery_phase, phase)

        w.open_code_session = false
        verify(!blink_timer.running)
        var blink = w.discovery_blink
        wait(800)
        compare(w.discovery_blink, blink)

        // A session that opens during a refresh sets the flag; the blink goes on.
        w.discovering_devices = true
        w.discovery_blink = false
        w.open_code_session = true
        compare(w.discovery_blink, true)
        verify(blink_timer.running)
        w.discovering_devices = false
        w.open_code_session = false
    }

    function test_screenshots_data() {
        return [ { tag: "light", theme: "light" }, { tag: "dark", theme: "dark" } ]
    }

    function test_screenshots(data) {
        var w = make_window(1160, 790)
        w.theme = data.theme
        w.app_version = "1.0.7"
        w.active_send_count = 2
        w.active_receive_count = 1
        w.transfer_task_count = 3
        w.server_backup_active = true
        w.selected_device_name = "书房的电脑"
        waitForRendering(w.contentItem)
        var image = grabImage(w.contentItem)
        image.save(screenshot_dir + "/frame-" + data.tag + ".png")
        // The window background (in the margin right of the page) and the rail show the theme's
        // colours.
        verify(Qt.colorEqual(image.pixel(1150, 400), data.theme === "dark" ? "#182229" : "#ffffff"))
        verify(Qt.colorEqual(image.pixel(100, 360), data.theme === "dark" ? "#202d35" : "#f4f5f7"))
    }

    Component { id: signal_spy; SignalSpy {} }
}
