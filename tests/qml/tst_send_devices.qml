import QtQuick
import QtQuick.Controls
import QtTest
import Kavri

// The Send page's device half over the real main window: the send bar with its drop-down and
// hint in the window's own slot, and the device-group elements and cards created as the page
// creates them, with the window as their root and test models as their rows.
TestCase {
    id: test_case
    name: "SendDevices"
    when: windowShown

    Component { id: app_component; AppWindow {} }
    Component { id: model_component; ListModel {} }
    Component { id: spy_component; SignalSpy {} }
    Component { id: strip_component; DeviceCardStrip {} }
    Component { id: favorites_component; FavoriteDeviceList {} }
    Component { id: add_component; AddDeviceButton {} }
    Component { id: refresh_component; RefreshDevicesButton {} }
    Component { id: create_component; CreatePairingCodeButton {} }
    Component { id: limit_component; PairingCodeLimitNotice {} }
    Component { id: hint_component; FavoritesIdentityHint {} }
    Component { id: nearby_empty_component; NearbyEmptyState {} }
    Component { id: pairing_empty_component; PairingCodeEmptyState {} }
    Component { id: chooser_component; FolderFilterChooser {} }

    // Accessibility roles as the platform interface numbers them.
    readonly property int role_button: 0x2B
    readonly property int role_text: 0x29
    readonly property int role_graphic: 0x28

    function cleanup() {
        probe.select_language("")
    }

    function device_row(fields) {
        var row = {
            detail: "", favorite: false, icon_key: "linux", is_remote: false, key: "peer-1", needs_repair: false,
            nickname: "书房的电脑", online: true, pairing_code_room: false, reachable: true, selected: false,
            status_text: "", waiting: false
        }
        for (var key in fields)
            row[key] = fields[key]
        return row
    }

    function favorite_row(fields) {
        var row = device_row({ favorite: true, is_remote: true, icon_key: "other", key: "favorite:ab12", nickname: "办公室", status_text: "在线" })
        for (var key in fields)
            row[key] = fields[key]
        return row
    }

    function code_row(fields) {
        var row = device_row({ pairing_code_room: true, key: "host:1a2b", nickname: "482913", status_text: "剩余有效时间 09:58", icon_key: "" })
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
        var window = createTemporaryObject(app_component, null, { width: w, height: h, visible: true })
        verify(window !== null)
        window.favorite_devices = model_of([])
        window.other_devices = model_of([])
        window.devices_via_code = model_of([])
        for (var key in props)
            window[key] = props[key]
        waitForRendering(window.contentItem)
        return window
    }

    function spy(window, signal_name) {
        return createTemporaryObject(spy_component, test_case, { target: window, signalName: signal_name })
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

    function slot_item(parent, name) {
        var slot = find(parent, name)
        return slot.active ? slot.item : null
    }

    // A component as the page creates it: parented to the page area, the window as its root.
    function place(window, component, props) {
        var values = { window_root: window, x: 200, y: 60 }
        for (var key in props) {
            if (props[key] === null)
                delete values[key]
            else
                values[key] = props[key]
        }
        var item = createTemporaryObject(component, window.contentItem, values)
        verify(item !== null)
        waitForRendering(window.contentItem)
        return item
    }

    function cards_of(strip) {
        var repeater = find(strip, "device_card_repeater")
        var result = []
        for (var i = 0; i < repeater.count; ++i)
            result.push(repeater.itemAt(i))
        return result
    }

    function open_popup_count(window, panel_name) {
        var children = window.Overlay.overlay.children
        var count = 0
        for (var i = 0; i < children.length; ++i) {
            if (children[i].visible && findChild(children[i], panel_name) !== null)
                ++count
        }
        return count
    }

    // The send bar ----------------------------------------------------------------------------

    function test_send_bar_geometry_data() {
        return [
            { tag: "minimum, whole button", w: 720, h: 440, split: false },
            { tag: "minimum, split button", w: 720, h: 440, split: true },
            { tag: "preferred, whole button", w: 1160, h: 790, split: false },
            { tag: "preferred, split button", w: 1160, h: 790, split: true }
        ]
    }

    function test_send_bar_geometry(data) {
        var w = make_window(data.w, data.h, { staging_choice_available: data.split, staging_quick_guide_dismissed: true })
        var W = data.w, H = data.h
        var bar = find(w.contentItem, "SendBar")
        var area = data.split ? 166 : 100
        var button = data.split ? 126 : 100
        compare(rect_in_window(bar), [190, H - 106, W - 208, 56])
        compare(rect_in_window(find(bar, "send_bar_card")), [190, H - 106, W - 236, 56])
        compare(find(bar, "send_bar_card").radius, 10)
        compare(rect_in_window(find(bar, "send_bar_spacer")), [190 + W - 236, H - 106, 28, 56])
        var area_x = 190 + W - 236 - 12 - area
        compare(rect_in_window(find(bar, "send_button_area")), [area_x, H - 96, area, 36])
        compare(rect_in_window(find(bar, "send_bar_text_column")), [202, H - 96, W - 236 - 24 - 9 - area, 36])
        compare(rect_in_window(find(bar, "send_bar_title")), [202, H - 96, W - 269 - area, 18])
        compare(rect_in_window(find(bar, "send_bar_summary")), [202, H - 78, W - 269 - area, 18])
        compare(rect_in_window(find(bar, "send_button")), [area_x, H - 96, button, 36])
        compare(rect_in_window(find(bar, "send_glyph")), [area_x + 12, H - 85.5, 15, 15])
        compare(rect_in_window(find(bar, "send_label")), [area_x + 33, H - 96, button - 41, 36])
        compare(rect_in_window(find(bar, "send_area")), [area_x, H - 96, button, 36])
        var arrow = slot_item(bar, "send_mode_arrow_slot")
        compare(arrow !== null, data.split)
        if (arrow) {
            compare(rect_in_window(arrow), [area_x + 126, H - 96, 40, 36])
            compare(rect_in_window(find(arrow, "send_mode_divider")), [area_x + 126, H - 91, 1, 26])
            compare(rect_in_window(find(arrow, "send_mode_chevron")), [area_x + 141, H - 83, 10, 10])
        }
    }

    function test_send_bar_texts_data() {
        var base = { send_enabled: true, send_item_count: 2, send_text: "", send_text_bytes: 0, clipboard_image_count: 1,
                     send_file_count: 1, send_folder_count: 0, selected_device_name: "书房的电脑" }
        function state(fields) {
            var s = {}
            for (var k in base) s[k] = base[k]
            for (k in fields) s[k] = fields[k]
            return s
        }
        return [
            { tag: "ready", state: state({}), label: "发送", summary: "将文本 0 B，图片 1 张，文件 1 个，文件夹 0 个，发送到 书房的电脑", accent: false },
            { tag: "text only", state: state({ send_item_count: 0, send_text: "你好", send_text_bytes: 6, clipboard_image_count: 0, send_file_count: 0 }), label: "发送", summary: "将文本 6 B，图片 0 张，文件 0 个，文件夹 0 个，发送到 书房的电脑", accent: false },
            { tag: "nothing to send", state: state({ send_item_count: 0 }), label: "发送", summary: "请先添加要发送的内容。", accent: false },
            { tag: "blanks only", state: state({ send_item_count: 0, send_text: "  \n\t", send_enabled: false }), label: "发送", summary: "请先添加要发送的内容。", accent: false },
            { tag: "no device", state: state({ send_enabled: false, selected_device_name: "" }), label: "发送", summary: "请选择设备", accent: false },
            { tag: "staging required", state: state({ staging_required: true }), label: "暂存发送", summary: "加密保存到服务器，对方上线后取件", accent: false },
            { tag: "staging runs", state: state({ staging_in_progress: true, staging_work_status: "正在上传 3/7", send_enabled: false }), label: "正在暂存", summary: "正在上传 3/7", accent: false },
            { tag: "staging runs offline", state: state({ staging_in_progress: true, staging_work_status: "正在上传 3/7", server_unavailable: true, lan_peer_reachable: true }), label: "正在暂存", summary: "正在上传 3/7", accent: true },
            { tag: "local network only", state: state({ send_item_count: 0, server_unavailable: true, lan_peer_reachable: true }), label: "发送", summary: "互联网不可用，但附近设备仍可通过局域网发送。", accent: true },
            { tag: "server down, no peer", state: state({ server_unavailable: true }), label: "发送", summary: "将文本 0 B，图片 1 张，文件 1 个，文件夹 0 个，发送到 书房的电脑", accent: false },
            { tag: "markup in the name", state: state({ selected_device_name: "<b>B</b>" }), label: "发送", summary: "将文本 0 B，图片 1 张，文件 1 个，文件夹 0 个，发送到 <b>B</b>", accent: false }
        ]
    }

    function test_send_bar_texts(data) {
        var w = make_window(1160, 790, data.state)
        var bar = find(w.contentItem, "SendBar")
        var summary = find(bar, "send_bar_summary")
        compare(find(bar, "send_label").text, data.label)
        compare(summary.text, data.summary)
        compare(summary.textFormat, Text.PlainText)
        compare(find(bar, "send_bar_title").text, "操作")
        // Title, summary and label are texts named by what they show; the glyph an unnamed image.
        compare(probe.role(summary), role_text)
        compare(probe.name(summary), data.summary)
        compare(probe.name(find(bar, "send_label")), data.label)
        compare(probe.name(find(bar, "send_bar_title")), "操作")
        compare(probe.role(find(bar, "send_glyph")), role_graphic)
        compare(probe.name(find(bar, "send_glyph")), "")
        verify(Qt.colorEqual(summary.color, data.accent ? w.accent_color : "#6b7280"))
        w.theme = "dark"
        verify(Qt.colorEqual(summary.color, data.accent ? w.accent_color : "#a0b0b7"))
        compare(summary.elide, Text.ElideRight)
    }

    function test_send_button_click_data() {
        return [
            { tag: "direct", enabled: true, required: false, split: false, sends: 1, stagings: 0 },
            { tag: "staging required", enabled: true, required: true, split: false, sends: 0, stagings: 1 },
            { tag: "both ways open", enabled: true, required: false, split: true, sends: 1, stagings: 0 },
            { tag: "disabled", enabled: false, required: false, split: false, sends: 0, stagings: 0 },
            { tag: "disabled, staging required", enabled: false, required: true, split: false, sends: 0, stagings: 0 }
        ]
    }

    function test_send_button_click(data) {
        var w = make_window(720, 440, { send_enabled: data.enabled, staging_required: data.required,
                                        staging_choice_available: data.split, send_item_count: 1, staging_quick_guide_dismissed: true })
        var sends = spy(w, "start_send"), stagings = spy(w, "start_staging")
        var bar = find(w.contentItem, "SendBar")
        var button = find(bar, "send_button")
        compare(find(bar, "send_area").cursorShape, data.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor)
        mouseClick(button, 20, 18)
        compare(sends.count, data.sends)
        compare(stagings.count, data.stagings)
        // A button for keys and screen readers too: its default action and Return press it once more.
        compare(probe.role(button), 0x2B)
        compare(probe.name(button), bar.label_text)
        probe.press(button)
        compare(sends.count, data.sends * 2)
        compare(stagings.count, data.stagings * 2)
        button.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(sends.count, data.sends * 3)
        compare(stagings.count, data.stagings * 3)
        // The background: the accent (darker under the pointer) while enabled, grey otherwise.
        mouseMove(button, 20, 18)
        tryVerify(() => Qt.colorEqual(button.color, data.enabled ? w.accent_color_dark : "#c9d0d7"), 1000)
        mouseMove(bar, 2, 2)
        tryVerify(() => Qt.colorEqual(button.color, data.enabled ? w.accent_color : "#c9d0d7"), 1000)
    }

    function test_send_bar_follows_the_page() {
        var w = make_window(720, 440, { staging_choice_available: true })
        verify(findChild(w.contentItem, "SendBar") !== null)
        w.current_page = "history"
        compare(findChild(w.contentItem, "SendBar"), null)
        w.current_page = "send"
        verify(findChild(w.contentItem, "StagingHintBubble") !== null)
    }

    // The staging hint ------------------------------------------------------------------------

    function test_staging_hint_data() {
        return [
            { tag: "pending, both ways", dismissed: false, split: true, open: false, shown: true },
            { tag: "dismissed", dismissed: true, split: true, open: false, shown: false },
            { tag: "one way", dismissed: false, split: false, open: false, shown: false },
            { tag: "drop-down open", dismissed: false, split: true, open: true, shown: false }
        ]
    }

    function test_staging_hint(data) {
        var w = make_window(720, 440, { staging_quick_guide_dismissed: data.dismissed, staging_choice_available: data.split, staging_menu_open: data.open })
        var bubble = findChild(w.contentItem, "StagingHintBubble")
        compare(bubble !== null, data.shown)
        if (!bubble)
            return
        var area = rect_in_window(find(w.contentItem, "send_button_area"))
        compare(rect_in_window(bubble), [area[0] - 108, area[1] - 43, 258, 34])
        compare(bubble.radius, 8)
        verify(Qt.colorEqual(bubble.color, w.accent_color_tint))
        verify(Qt.colorEqual(bubble.border.color, w.secondary_color))
        var text = find(bubble, "staging_hint_text")
        compare(rect_in_window(text), [area[0] - 100, area[1] - 43, 242, 34])
        compare(text.text, "点下拉箭头可以暂存发送，对方上线后取件")
        compare(text.wrapMode, Text.WordWrap)
        compare(probe.role(text), role_text)
        // A click on the bubble does nothing.
        var sends = spy(w, "start_send"), dismissals = spy(w, "dismiss_staging_quick_guide")
        mouseClick(bubble, 20, 10)
        compare(sends.count + dismissals.count, 0)
        // The German text fits the 34 px box.
        probe.select_language("de")
        verify(text.contentHeight <= 34)
    }

    // The send-mode drop-down -----------------------------------------------------------------

    function open_staging_popup(w) {
        var arrow = find(w.contentItem, "SendModeArrow")
        mouseClick(arrow, 20, 18)
        var menu = find(w.Overlay.overlay, "staging_send_panel")
        return { arrow: arrow, panel: menu }
    }

    function test_staging_popup_opens() {
        var w = make_window(720, 440, { staging_choice_available: true, staging_terms: "有效期 72 小时 · 单件不超过 2.0 GB · 剩余空间 9.5 GB",
                                        direct_send_enabled: true, staging_usable: true, send_enabled: true })
        var dismissals = spy(w, "dismiss_staging_quick_guide")
        var opened = open_staging_popup(w)
        var a = rect_in_window(opened.arrow)
        compare(rect_in_window(opened.panel), [a[0] - 246, a[1] - 226, 286, 218])
        verify(w.staging_menu_open)
        compare(dismissals.count, 1)
        // The hint gives way to the open drop-down.
        compare(findChild(w.contentItem, "StagingHintBubble"), null)
        var direct = find(opened.panel, "direct_row"), staging = find(opened.panel, "staging_row")
        compare(rect_in_window(direct), [a[0] - 237, a[1] - 217, 268, 66])
        compare(rect_in_window(staging), [a[0] - 237, a[1] - 150, 268, 77])
        compare(rect_in_window(find(opened.panel, "staging_send_divider_1")), [a[0] - 237, a[1] - 151, 268, 1])
        compare(rect_in_window(find(opened.panel, "staging_send_divider_2")), [a[0] - 237, a[1] - 73, 268, 1])
        compare(rect_in_window(find(opened.panel, "staging_terms_text")), [a[0] - 237, a[1] - 72, 272, 48])
        compare(find(direct, "title").text, "直接发送")
        compare(find(direct, "subtitle").text, "点对点传输，对方立即收到")
        compare(find(staging, "title").text, "发送到暂存")
        compare(find(staging, "subtitle").text, "加密保存到服务器，对方上线后取件")
        compare(find(opened.panel, "staging_terms_text").text, w.staging_terms)
        // Title and subtitle share the row, the title first, 10 px in, 258 wide.
        var title = find(direct, "title"), subtitle = find(direct, "subtitle")
        compare(title.x, 10)
        compare(title.width, 258)
        compare(subtitle.y, title.height + 3)
        compare(title.height + 3 + subtitle.height, 66)
        compare(probe.role(title), role_text)
        compare(probe.name(find(opened.panel, "staging_terms_text")), w.staging_terms)
        // A press on the segment while it is open only closes it; an opening while one is open
        // replaces it, and asks nothing more once the hint is dismissed.
        w.staging_quick_guide_dismissed = true
        mouseClick(opened.arrow, 20, 18)
        tryVerify(() => open_popup_count(w, "staging_send_panel") === 0, 1000)
        verify(!w.staging_menu_open)
        opened.arrow.open_menu()
        opened.arrow.open_menu()
        tryVerify(() => open_popup_count(w, "staging_send_panel") === 1, 1000)
        verify(w.staging_menu_open)
        compare(dismissals.count, 1)
        keyClick(Qt.Key_Escape)
        tryVerify(() => findChild(w.Overlay.overlay, "staging_send_panel") === null, 1000)
        verify(!w.staging_menu_open)
    }

    function test_staging_popup_rows_data() {
        return [
            { tag: "direct", row: "direct_row", direct: true, staging: true, sends: 1, stagings: 0, closes: true },
            { tag: "staging", row: "staging_row", direct: true, staging: true, sends: 0, stagings: 1, closes: true },
            { tag: "direct disabled", row: "direct_row", direct: false, staging: true, sends: 0, stagings: 0, closes: false },
            { tag: "staging disabled", row: "staging_row", direct: true, staging: false, sends: 0, stagings: 0, closes: false },
            { tag: "panel outside the rows", row: "staging_send_panel", direct: true, staging: true, sends: 0, stagings: 0, closes: false }
        ]
    }

    function test_staging_popup_rows(data) {
        var w = make_window(720, 440, { staging_choice_available: true, direct_send_enabled: data.direct, staging_usable: data.staging, staging_quick_guide_dismissed: true })
        var sends = spy(w, "start_send"), stagings = spy(w, "start_staging")
        var opened = open_staging_popup(w)
        var target = data.row === "staging_send_panel" ? opened.panel : find(opened.panel, data.row)
        var at_y = data.row === "staging_send_panel" ? 210 : 20
        var area = data.row === "staging_send_panel" ? null : find(target, "area")
        if (area)
            compare(area.cursorShape, (data.row === "direct_row" ? data.direct : data.staging) ? Qt.PointingHandCursor : Qt.ArrowCursor)
        // The hover fill shows only on an enabled row.
        mouseMove(target, 30, at_y)
        if (area)
            tryVerify(() => Qt.colorEqual(target.color, (data.row === "direct_row" ? data.direct : data.staging) ? w.accent_color_tint : "transparent"), 1000)
        mouseClick(target, 30, at_y)
        compare(sends.count, data.sends)
        compare(stagings.count, data.stagings)
        if (data.closes) {
            tryVerify(() => findChild(w.Overlay.overlay, "staging_send_panel") === null, 1000)
            verify(!w.staging_menu_open)
        } else {
            wait(50)
            verify(findChild(w.Overlay.overlay, "staging_send_panel") !== null)
            verify(w.staging_menu_open)
        }
    }

    // The drop-down by keys: Return on the arrow opens it with the direct row focused, Tab goes on
    // to the staging row, Return chooses the focused row.
    function test_staging_popup_keys_data() {
        return [
            { tag: "direct", tabs: 0, sends: 1, stagings: 0 },
            { tag: "staging", tabs: 1, sends: 0, stagings: 1 }
        ]
    }

    function test_staging_popup_keys(data) {
        var w = make_window(720, 440, { staging_choice_available: true, direct_send_enabled: true, staging_usable: true,
                                        send_enabled: true, staging_quick_guide_dismissed: true })
        w.requestActivate()
        tryVerify(() => w.active)
        var sends = spy(w, "start_send"), stagings = spy(w, "start_staging")
        var arrow = find(w.contentItem, "SendModeArrow")
        compare(probe.role(arrow), 0x2B)
        compare(probe.name(arrow), "选择发送方式")
        arrow.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        var panel = find(w.Overlay.overlay, "staging_send_panel")
        tryVerify(() => find(panel, "direct_row").activeFocus, 1000)
        for (var i = 0; i < data.tabs; ++i)
            keyClick(Qt.Key_Tab)
        verify(find(panel, data.tabs ? "staging_row" : "direct_row").activeFocus)
        keyClick(Qt.Key_Return)
        compare(sends.count, data.sends)
        compare(stagings.count, data.stagings)
        tryVerify(() => findChild(w.Overlay.overlay, "staging_send_panel") === null, 1000)
    }

    function test_staging_popup_outside_press() {
        var w = make_window(720, 440, { staging_choice_available: true, direct_send_enabled: true, send_enabled: true, staging_quick_guide_dismissed: true })
        var sends = spy(w, "start_send"), pages = spy(w, "select_page")
        open_staging_popup(w)
        // The press outside closes the drop-down and reaches nothing below it.
        mouseClick(find(w.contentItem, "RailNavItem_history"), 20, 18)
        tryVerify(() => findChild(w.Overlay.overlay, "staging_send_panel") === null, 1000)
        verify(!w.staging_menu_open)
        compare(sends.count, 0)
        compare(pages.count, 0)
        // The drop-down does not outlive its segment, nor does its open flag.
        open_staging_popup(w)
        verify(w.staging_menu_open)
        w.staging_choice_available = false
        tryVerify(() => findChild(w.Overlay.overlay, "staging_send_panel") === null, 1000)
        verify(!w.staging_menu_open)
    }

    // Group action buttons, notices, empty states ---------------------------------------------

    function test_group_action_buttons_data() {
        return [
            { tag: "add", component: add_component, name: "AddDeviceButton", label: "添加常用设备", tooltip: "添加远程设备", glyph: "plus" },
            { tag: "refresh", component: refresh_component, name: "RefreshDevicesButton", label: "刷新设备", tooltip: "刷新附近设备列表。", glyph: "refresh" },
            { tag: "create", component: create_component, name: "CreatePairingCodeButton", label: "创建", tooltip: "创建一个临时配对码供发送。", glyph: "plus" }
        ]
    }

    function test_group_action_buttons(data) {
        var w = make_window(720, 440, {})
        var button = place(w, data.component, {})
        compare(button.objectName, data.name)
        var label = find(button, "action_label")
        compare(label.text, data.label)
        compare(button.tooltip, data.tooltip)
        compare(button.width, Math.max(label.implicitWidth + 48, 112))
        compare(button.height, 30)
        compare(button.radius, 6)
        // Icon and label are centred together; the icon's top is 8 px below the body's.
        var icon = find(button, "action_icon")
        compare(rect_in_window(icon)[1], 68)
        compare([icon.width, icon.height], [14, 14])
        fuzzyCompare(icon.mapToItem(button, 0, 0).x, (button.width - 20 - label.implicitWidth) / 2, 0.01)
        verify(icon.source.toString().indexOf("image://glyph/" + data.glyph + "/0f766e") === 0)
        verify(Qt.colorEqual(label.color, w.accent_color))
        verify(Qt.colorEqual(button.border.color, "#e7e9ed"))
        compare(probe.role(button), role_button)
        compare(probe.name(button), data.label)
        compare(probe.role(label), role_text)
        compare(probe.role(icon), role_graphic)
        mouseMove(button, 10, 10)
        tryVerify(() => Qt.colorEqual(button.color, w.accent_color_tint) && Qt.colorEqual(button.border.color, w.accent_color), 1000)
        w.theme = "dark"
        mouseMove(w.contentItem, 5, 5)
        tryVerify(() => Qt.colorEqual(button.border.color, "#3b4a53"), 1000)
    }

    function test_group_action_clicks() {
        var w = make_window(720, 440, { add_device_code: "ABCDE12345", add_device_pending: true, add_device_status: "校验失败", add_device_verifying: true })
        var add = place(w, add_component, {})
        mouseClick(add, 20, 15)
        compare([w.add_device_code, w.add_device_pending, w.add_device_status, w.add_device_verifying, w.show_add_device_dialog], ["", false, "", false, true])
        var refreshes = spy(w, "refresh_devices")
        var refresh = place(w, refresh_component, { y: 120 })
        mouseClick(refresh, 20, 15)
        w.discovering_devices = true
        mouseClick(refresh, 20, 15)
        compare(refreshes.count, 2)
        // The arrows turn in the window's steps while a refresh runs and stand upright after it.
        var icon = find(refresh, "action_icon")
        tryVerify(() => icon.rotation >= 30, 1000)
        compare(icon.rotation, w.discovery_angle)
        w.discovering_devices = false
        compare(icon.rotation, 0)
        probe.press(refresh)
        compare(refreshes.count, 3)
    }

    function test_create_button_limit_data() {
        return [
            { tag: "below the limit", active: 2, enabled: true },
            { tag: "at the limit", active: 3, enabled: false },
            { tag: "above the limit", active: 4, enabled: false }
        ]
    }

    function test_create_button_limit(data) {
        var w = make_window(720, 440, { pairing_codes_active: data.active })
        var creates = spy(w, "create_room")
        var button = place(w, create_component, {})
        compare(button.button_enabled, data.enabled)
        compare(button.tooltip, data.enabled ? "创建一个临时配对码供发送。" : "最多同时创建 3 个配对码，请关闭已有配对码或取消等待中的传输。")
        verify(Qt.colorEqual(find(button, "action_label").color, data.enabled ? w.accent_color : "#98a2b3"))
        compare(find(button, "action_area").cursorShape, data.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor)
        mouseClick(button, 20, 15)
        probe.press(button)
        compare(creates.count, data.enabled ? 2 : 0)
        mouseMove(button, 20, 15)
        if (data.enabled) {
            tryVerify(() => Qt.colorEqual(button.color, w.accent_color_tint), 1000)
        } else {
            // Longer than the fade: a disabled button never lights up.
            wait(150)
            verify(Qt.colorEqual(button.color, "transparent"))
        }
        // Its tooltip still opens at the limit.
        tryVerify(() => find(button, "action_tooltip").shown, 1500)
    }

    function test_notices_data() {
        return [
            { tag: "minimum", w: 720 },
            { tag: "preferred", w: 1160 }
        ]
    }

    function test_notices(data) {
        var w = make_window(data.w, 790, {})
        var notice = place(w, limit_component, {})
        compare(notice.width, data.w - 256)
        compare(notice.text, "最多同时创建 3 个配对码，请关闭已有配对码或取消等待中的传输。")
        compare(notice.wrapMode, Text.WordWrap)
        compare(notice.height, notice.implicitHeight)
        w.pairing_code_limit = 5
        compare(notice.text, "最多同时创建 5 个配对码，请关闭已有配对码或取消等待中的传输。")
        var hint = place(w, hint_component, {})
        compare([hint.width, hint.height], [data.w - 256, 40])
        compare(hint.text, "输入对方在设置中分享的 10 位身份码，验证并命名后会显示在这里。")
        // A translation longer than the line takes the second of its 40 px.
        compare(hint.wrapMode, Text.WordWrap)
        compare(probe.role(hint), role_text)
        compare(probe.name(notice), notice.text)
        // The notice takes more lines in a narrower window.
        probe.select_language("de")
        var tall = notice.implicitHeight
        verify(tall > 0)
        w.width = 720
        verify(notice.implicitHeight >= tall)
    }

    function test_empty_states_data() {
        return [
            { tag: "nearby, searching", component: nearby_empty_component, searching: true, texts: ["正在搜索附近设备", "请确认设备在同一网络"], glyph: "magnifier", spacing: 4 },
            { tag: "nearby, none found", component: nearby_empty_component, searching: false, texts: ["暂无附近设备", "请确认设备在同一网络"], glyph: "magnifier", spacing: 4 },
            { tag: "pairing codes", component: pairing_empty_component, searching: true, texts: ["创建一个临时配对码供发送。"], glyph: "link", spacing: 6 }
        ]
    }

    function test_empty_states(data) {
        var w = make_window(1160, 790, { discovering_devices: data.searching })
        var box = place(w, data.component, { x: 218 })
        compare([box.width, box.height], [904, 110])
        var icon = find(box, "empty_icon")
        compare([icon.width, icon.height, icon.x], [22, 22, (904 - 22) / 2])
        verify(icon.source.toString().indexOf("image://glyph/" + data.glyph + "/0f766e") === 0)
        var title = find(box, "empty_title")
        compare(title.text, data.texts[0])
        compare(title.y, icon.y + 22 + data.spacing)
        compare(title.x, (904 - title.implicitWidth) / 2)
        var bottom = title.y + title.implicitHeight
        if (data.texts.length > 1) {
            var subtitle = find(box, "empty_subtitle")
            compare(subtitle.text, data.texts[1])
            compare(subtitle.y, bottom + 4)
            bottom = subtitle.y + subtitle.implicitHeight
        }
        // The column is centred in the 110 px box.
        fuzzyCompare(icon.y, 110 - bottom, 0.01)
        compare(probe.role(icon), role_graphic)
        compare(probe.role(title), role_text)
    }

    // The folder-filter chooser ---------------------------------------------------------------

    function test_folder_filter_chooser() {
        var w = make_window(720, 440, { folder_filter_profiles: ["不过滤", "源代码", "我的方案"], folder_filter_profile: "源代码",
                                        folder_filter_summary: "将跳过 2 个文件夹中的 318 个文件" })
        var selections = spy(w, "folder_filter_profile_selected"), pages = spy(w, "select_page")
        var chooser = place(w, chooser_component, { x: null })
        compare([chooser.x, chooser.width, chooser.height], [12, 460, 64])
        compare(find(chooser, "filter_control_row").width, 440)
        compare(find(chooser, "filter_label").width, 156)
        var box = find(chooser, "filter_scheme_box")
        compare([box.x, box.width, box.height], [159, 190, 30])
        compare(box.currentText, "源代码")
        compare(box.displayText, "源代码")
        var manage = find(chooser, "filter_manage_button")
        compare([manage.x, manage.width], [352, 88])
        compare(manage.text, "管理")
        compare(find(chooser, "filter_summary").text, "将跳过 2 个文件夹中的 318 个文件")
        compare(rect_in_window(find(chooser, "filter_summary")).slice(1), [99, 440, 22])
        // Picking an entry raises the callback with its display name.
        mouseClick(box, 95, 15)
        tryVerify(() => box.popup.opened, 1000)
        // The list lays out its rows once it is polished, after it opened.
        waitForItemPolished(box.popup.contentItem)
        var entry = box.popup.contentItem.itemAtIndex(2)
        verify(entry !== null)
        mouseClick(entry, 20, entry.height / 2)
        compare(selections.count, 1)
        compare(selections.signalArguments[0][0], "我的方案")
        mouseClick(manage, 40, manage.height / 2)
        compare(pages.count, 1)
        compare(pages.signalArguments[0][0], "settings")
        compare(probe.role(manage), role_button)
        compare(probe.name(manage), "管理")
        probe.press(manage)
        compare(pages.count, 2)
        // Dark mode recolours the card; the accent changes nothing.
        w.theme = "dark"
        verify(Qt.colorEqual(chooser.color, "#172d2d"))
        verify(Qt.colorEqual(chooser.border.color, "#315c58"))
        w.accent_theme = "rose"
        verify(Qt.colorEqual(chooser.color, "#172d2d"))
        // An empty list still shows the chosen scheme.
        w.folder_filter_profiles = []
        compare(box.displayText, "源代码")
    }

    // Cards -----------------------------------------------------------------------------------

    function test_card_states_data() {
        return [
            // border width, dashed favourite, dashed peer, icon tinted, name grey, clickable
            { tag: "online favourite", row: favorite_row({}), border: 1, fav_dash: false, peer_dash: false, tinted: true, grey_name: false, click: true,
              slots: ["status_line_slot", "more_button_slot", "card_tooltip_slot"] },
            { tag: "offline favourite, staging usable", row: favorite_row({ online: false, status_text: "离线" }), border: 0, fav_dash: true, peer_dash: false, tinted: true, grey_name: true, click: true,
              slots: ["status_line_slot", "more_button_slot", "card_tooltip_slot"] },
            { tag: "offline favourite", row: favorite_row({ online: false, reachable: false, status_text: "离线" }), border: 0, fav_dash: true, peer_dash: false, tinted: false, grey_name: true, click: false,
              slots: ["status_line_slot", "more_button_slot", "card_tooltip_slot"] },
            { tag: "favourite to pair again", row: favorite_row({ reachable: false, needs_repair: true, status_text: "远端身份已变化，请重新配对" }), border: 1, fav_dash: false, peer_dash: false, tinted: false, grey_name: false, click: false,
              slots: ["status_line_slot", "more_button_slot", "card_tooltip_slot"] },
            { tag: "nearby", row: device_row({}), border: 1, fav_dash: false, peer_dash: false, tinted: true, grey_name: false, click: true,
              slots: ["status_line_slot"] },
            { tag: "offline peer", row: device_row({ online: false, reachable: false }), border: 0, fav_dash: false, peer_dash: true, tinted: false, grey_name: false, click: false,
              slots: ["status_line_slot"] },
            { tag: "waiting code", row: code_row({ online: false, reachable: false, waiting: true, status_text: "创建中" }), border: 0, fav_dash: false, peer_dash: true, tinted: false, grey_name: false, click: false,
              slots: ["pairing_code_chip_slot", "pairing_code_text_slot", "close_button_slot"] },
            { tag: "ready code", row: code_row({}), border: 1, fav_dash: false, peer_dash: false, tinted: true, grey_name: false, click: true,
              slots: ["pairing_code_chip_slot", "pairing_code_text_slot", "close_button_slot"] },
            { tag: "reachable peer offline", row: device_row({ online: false }), border: 1, fav_dash: false, peer_dash: true, tinted: true, grey_name: false, click: true,
              slots: ["status_line_slot"] }
        ]
    }

    function test_card_states(data) {
        var w = make_window(1160, 790, {})
        var selections = spy(w, "select_device")
        var strip = place(w, strip_component, { model: model_of([data.row]) })
        var card = cards_of(strip)[0]
        compare(card.border.width, data.border)
        compare(slot_item(card, "offline_favorite_border_slot") !== null, data.fav_dash)
        compare(slot_item(card, "offline_peer_border_slot") !== null, data.peer_dash)
        if (data.peer_dash)
            verify(Qt.colorEqual(slot_item(card, "offline_peer_border_slot").dash_color, data.row.waiting ? w.accent_color : "#e7e9ed"))
        var all = ["pairing_code_chip_slot", "pairing_code_text_slot", "status_line_slot", "more_button_slot", "close_button_slot", "card_tooltip_slot"]
        for (var i = 0; i < all.length; ++i)
            compare(slot_item(card, all[i]) !== null, data.slots.indexOf(all[i]) >= 0, all[i])
        var icon = find(card, "DeviceTypeIcon")
        verify(icon.source.toString().endsWith(data.tinted ? "/0f766e" : "/9aa1ad"))
        compare(rect_in_window(icon).slice(1), [data.row.pairing_code_room ? 83 : 91, 18, 18])
        var name = find(card, "DeviceNameText")
        verify(Qt.colorEqual(name.color, data.grey_name ? "#6b7280" : "#111827"))
        compare(rect_in_window(name), [rect_in_window(card)[0] + 20, data.row.pairing_code_room ? 102 : 114, 80, 17])
        var touch = find(card, "card_touch_area")
        compare(touch.cursorShape, data.click ? Qt.PointingHandCursor : Qt.ArrowCursor)
        // Hover colours only on a card that can be chosen.
        mouseMove(card, 60, 45)
        tryVerify(() => Qt.colorEqual(card.color, data.click ? "#f1f5f9" : "#ffffff"), 1000)
        tryVerify(() => Qt.colorEqual(card.border.color, data.click ? w.accent_color : "#e7e9ed"), 1000)
        mouseClick(card, 60, 45)
        compare(selections.count, data.click ? 1 : 0)
        if (data.click)
            compare(selections.signalArguments[0][0], data.row.key)
        // Dark mode recolours the name and the resting card.
        mouseMove(w.contentItem, 5, 5)
        w.theme = "dark"
        verify(Qt.colorEqual(name.color, data.grey_name ? "#a0b0b7" : "#e5edf0"))
        tryVerify(() => Qt.colorEqual(card.color, "#202d35"), 1000)
    }

    function test_card_selected() {
        var w = make_window(1160, 790, {})
        var model = model_of([device_row({ selected: true }), device_row({ key: "peer-2", selected: true, online: false, reachable: false })])
        var strip = place(w, strip_component, { model: model })
        var cards = cards_of(strip)
        for (var i = 0; i < 2; ++i) {
            var card = cards[i]
            mouseMove(card, 60, 45)
            wait(150)
            verify(Qt.colorEqual(card.color, w.accent_color_tint))
            verify(Qt.colorEqual(card.border.color, w.secondary_color))
            var badge = find(card, "DeviceSelectionBadge")
            verify(Qt.colorEqual(badge.color, w.accent_color))
            verify(find(badge, "selection_check").visible)
        }
        // A second click on the selected card raises the selection again; the unreachable one stays deaf.
        var selections = spy(w, "select_device")
        mouseClick(cards[0], 60, 45)
        mouseClick(cards[1], 60, 45)
        compare(selections.count, 1)
        model.setProperty(0, "selected", false)
        var badge0 = find(cards[0], "DeviceSelectionBadge")
        verify(Qt.colorEqual(badge0.color, "#ffffff"))
        verify(Qt.colorEqual(badge0.border.color, "#cbd5e1"))
        verify(!find(badge0, "selection_check").visible)
        compare(rect_in_window(badge0).slice(2), [14, 14])
    }

    function test_card_icon_key_data() {
        return [
            { tag: "windows", row: device_row({ icon_key: "windows_pc" }), glyph: "device_windows_pc" },
            { tag: "linux", row: device_row({ icon_key: "linux" }), glyph: "device_linux" },
            { tag: "android", row: device_row({ icon_key: "android" }), glyph: "device_android" },
            { tag: "macos", row: device_row({ icon_key: "macos" }), glyph: "device_macos" },
            { tag: "iphone", row: device_row({ icon_key: "iphone" }), glyph: "device_iphone" },
            { tag: "ipad", row: device_row({ icon_key: "ipad" }), glyph: "device_ipad" },
            { tag: "upper case", row: device_row({ icon_key: "Linux" }), glyph: "device_other" },
            { tag: "spaces", row: device_row({ icon_key: " ipad" }), glyph: "device_other" },
            { tag: "empty", row: device_row({ icon_key: "" }), glyph: "device_other" },
            { tag: "favourite", row: favorite_row({}), glyph: "device_windows_pc" },
            { tag: "pairing code", row: code_row({ icon_key: "macos" }), glyph: "link" }
        ]
    }

    function test_card_icon_key(data) {
        var w = make_window(720, 440, {})
        var strip = place(w, strip_component, { model: model_of([data.row]) })
        var icon = find(cards_of(strip)[0], "DeviceTypeIcon")
        verify(icon.source.toString().indexOf("image://glyph/" + data.glyph + "/") === 0, icon.source)
        tryCompare(icon, "status", Image.Ready)
    }

    function test_card_literal_texts() {
        var w = make_window(1160, 790, {})
        var strip = place(w, strip_component, { model: model_of([
            device_row({ nickname: "<img src=x>", detail: "<b>x</b>.txt" }),
            code_row({ status_text: "<i>09:58</i>" }),
            favorite_row({ nickname: "<u>办公室</u>", status_text: "<b>在线</b>" })
        ]) })
        var cards = cards_of(strip)
        var name = find(cards[0], "DeviceNameText")
        compare(name.text, "<img src=x>")
        compare(name.textFormat, Text.PlainText)
        compare(probe.name(name), "<img src=x>")
        var status = find(cards[0], "status_text")
        compare(status.text, "<b>x</b>.txt")
        compare(status.textFormat, Text.PlainText)
        var code_text = slot_item(cards[1], "pairing_code_text_slot")
        compare(code_text.text, "<i>09:58</i>")
        compare(code_text.textFormat, Text.PlainText)
        compare(find(cards[2], "DeviceNameText").text, "<u>办公室</u>")
        compare(find(cards[2], "status_text").text, "<b>在线</b>")
        // A name wider than the box ends in an ellipsis on one line.
        compare(name.elide, Text.ElideRight)
        compare(name.maximumLineCount, 1)
    }

    function test_status_line_data() {
        return [
            { tag: "online favourite", row: favorite_row({}), dot: "#22c55e", text: "在线", colour: "#6b7280" },
            { tag: "offline favourite", row: favorite_row({ online: false, status_text: "离线" }), dot: "#98a2b3", text: "离线", colour: "#6b7280" },
            { tag: "pair again, online", row: favorite_row({ needs_repair: true, reachable: false, status_text: "远端身份已变化，请重新配对" }), dot: "#22c55e", text: "远端身份已变化，请重新配对", colour: "#b42318" },
            { tag: "nearby with detail", row: device_row({ detail: "Ubuntu 24.04" }), dot: "", text: "Ubuntu 24.04", colour: "#6b7280" },
            { tag: "status over detail", row: device_row({ detail: "Ubuntu 24.04", status_text: "就绪" }), dot: "", text: "就绪", colour: "#6b7280" },
            { tag: "favourite, no texts", row: favorite_row({ status_text: "" }), dot: "#22c55e", text: "", colour: "#6b7280" }
        ]
    }

    function test_status_line(data) {
        var w = make_window(720, 440, {})
        var strip = place(w, strip_component, { model: model_of([data.row]) })
        var card = cards_of(strip)[0]
        var line = slot_item(card, "status_line_slot")
        compare(rect_in_window(line).slice(1), [139, 84, 16])
        var text = find(line, "status_text")
        compare(text.text, data.text)
        verify(Qt.colorEqual(text.color, data.colour))
        var limit = data.dot ? 74 : 84
        compare(text.width, Math.min(text.implicitWidth, limit))
        var group = (data.dot ? 10 : 0) + text.width
        compare(text.x, (84 - group) / 2 + (data.dot ? 10 : 0))
        var dot_slot = find(line, "status_dot_slot")
        compare(dot_slot.active, data.dot !== "")
        if (data.dot) {
            var dot = dot_slot.item
            verify(Qt.colorEqual(dot.color, data.dot))
            compare([dot_slot.x, dot_slot.y, dot.width, dot.height, dot.radius], [(84 - group) / 2, 5, 6, 6, 3])
        }
        if (data.tag === "favourite, no texts")
            compare(dot_slot.mapToItem(card, 0, 0).x, 55)
        w.theme = "dark"
        verify(Qt.colorEqual(text.color, data.colour === "#b42318" ? "#b42318" : "#a0b0b7"))
    }

    // The pairing-code chip, text and close button -------------------------------------------

    function test_pairing_code_elements_data() {
        return [
            { tag: "waiting", row: code_row({ online: false, reachable: false, waiting: true, status_text: "创建中" }), label: "等待", colour: "#9aa1ad", copies: 0 },
            { tag: "ready", row: code_row({}), label: "复制", colour: "#0f766e", copies: 1 }
        ]
    }

    function test_pairing_code_elements(data) {
        var w = make_window(720, 440, {})
        var copies = spy(w, "copy_room"), closes = spy(w, "close_room"), selections = spy(w, "select_device")
        var strip = place(w, strip_component, { model: model_of([data.row]) })
        var card = cards_of(strip)[0]
        var chip = slot_item(card, "pairing_code_chip_slot")
        var c = rect_in_window(card)
        compare(rect_in_window(chip), [c[0] + 10, c[1] + 85, 100, 20])
        compare(rect_in_window(slot_item(card, "pairing_code_text_slot")), [c[0] + 2, c[1] + 63, 116, 17])
        var close = slot_item(card, "close_button_slot")
        compare(rect_in_window(close), [c[0] + 96, c[1] + 3, 20, 20])
        compare(rect_in_window(find(close, "close_icon")), [c[0] + 100, c[1] + 7, 12, 12])
        verify(find(close, "close_icon").source.toString().endsWith("/52636b"))
        var label = find(chip, "chip_label")
        compare(label.text, data.label)
        verify(Qt.colorEqual(label.color, data.colour))
        compare(find(chip, "chip_area").cursorShape, data.copies ? Qt.PointingHandCursor : Qt.ArrowCursor)
        mouseMove(chip, 50, 10)
        verify(Qt.colorEqual(chip.color, data.copies ? w.accent_color_tint : "transparent"))
        mouseClick(chip, 50, 10)
        compare(copies.count, data.copies)
        compare(selections.count, 0)
        // Screen readers see a button named "Copy" in both states; its action obeys the same guard.
        compare(probe.role(chip), role_button)
        compare(probe.name(chip), "复制")
        probe.press(chip)
        compare(copies.count, data.copies * 2)
        if (data.copies)
            compare(copies.signalArguments[0][0], "host:1a2b")
        // The X closes in both states and selects nothing; it keeps its grey under the pointer.
        mouseMove(close, 10, 10)
        verify(Qt.colorEqual(close.color, w.accent_color_tint))
        mouseClick(close, 10, 10)
        mouseClick(close, 10, 10)
        compare(closes.count, 2)
        compare(closes.signalArguments[1][0], "host:1a2b")
        compare(selections.count, 0)
        compare(probe.role(find(close, "close_icon")), role_graphic)
        compare(probe.actions(close).length, 0)
        // A click on the code text is a click on the card.
        mouseClick(card, 60, 70)
        compare(selections.count, data.copies)
        // The chip's tooltip reads "Copy" whatever the chip shows.
        compare(find(chip, "chip_tooltip").text, "复制")
        compare(find(close, "close_tooltip").text, "关闭此配对码接收入口。")
    }

    // A row rewritten in place between press and release shows another device: the release
    // acts on nothing.
    function test_press_release_mend_data() {
        return [
            { tag: "card", row: device_row({}), target: "card", x: 60, y: 45, signal_name: "select_device" },
            { tag: "chip", row: code_row({}), target: "pairing_code_chip_slot", x: 50, y: 10, signal_name: "copy_room" },
            { tag: "close", row: code_row({}), target: "close_button_slot", x: 10, y: 10, signal_name: "close_room" }
        ]
    }

    function test_press_release_mend(data) {
        var w = make_window(720, 440, {})
        var raised = spy(w, data.signal_name)
        var model = model_of([data.row])
        var strip = place(w, strip_component, { model: model })
        var card = cards_of(strip)[0]
        var target = data.target === "card" ? card : slot_item(card, data.target)
        mousePress(target, data.x, data.y)
        model.setProperty(0, "key", "other-device")
        mouseRelease(target, data.x, data.y)
        compare(raised.count, 0)
        // An unchanged row acts as usual.
        mouseClick(target, data.x, data.y)
        compare(raised.count, 1)
        compare(raised.signalArguments[0][0], "other-device")
    }

    // The more-actions button and its menu ----------------------------------------------------

    function open_device_menu(w, card) {
        var more = slot_item(card, "more_button_slot")
        mouseClick(find(more, "more_button_face"), 11, 10)
        var panel = findChild(w.Overlay.overlay, "device_actions_panel")
        verify(panel !== null)
        return { more: more, panel: panel }
    }

    function test_device_menu_data() {
        return [
            { tag: "rename", row: "rename_row", signal_name: "rename_device", fill: "#f0faf8", text: "#111827", hover_text: "#111827" },
            { tag: "unpin", row: "unpin_row", signal_name: "delete_device", fill: "#fee4e2", text: "#6b7280", hover_text: "#b42318" }
        ]
    }

    function test_device_menu(data) {
        var w = make_window(1160, 790, {})
        var raised = spy(w, data.signal_name), selections = spy(w, "select_device")
        var model = model_of([favorite_row({}), favorite_row({ key: "favorite:cd34", nickname: "客厅" })])
        var strip = place(w, strip_component, { model: model })
        var card = cards_of(strip)[1]
        var face = find(slot_item(card, "more_button_slot"), "more_button_face")
        var c = rect_in_window(card)
        compare(rect_in_window(face), [c[0] + 93, c[1] + 3, 22, 20])
        compare(find(face, "more_glyph").text, "\u00b7\u00b7\u00b7")
        compare(probe.role(face), role_button)
        compare(probe.name(face), "更多设备操作")
        mouseMove(face, 11, 10)
        tryVerify(() => Qt.colorEqual(face.color, w.accent_color_tint), 1000)
        verify(Qt.colorEqual(find(face, "more_glyph").color, w.accent_color))
        var opened = open_device_menu(w, card)
        compare(selections.count, 0)
        compare(rect_in_window(opened.panel), [c[0] - 12, c[1] + 22, 132, 74])
        var row = find(opened.panel, data.row)
        compare(rect_in_window(row), [c[0] - 8, c[1] + 22 + (data.row === "rename_row" ? 4 : 36), 124, 30])
        var text = find(row, data.row === "rename_row" ? "rename_text" : "unpin_text")
        compare(rect_in_window(text).slice(0, 1).concat(rect_in_window(text).slice(2)), [c[0], 108, 30])
        compare(text.text, data.row === "rename_row" ? "修改设备名称" : "取消固定此设备")
        verify(Qt.colorEqual(text.color, data.text))
        mouseMove(row, 30, 15)
        verify(Qt.colorEqual(row.color, data.fill))
        verify(Qt.colorEqual(text.color, data.hover_text))
        // Gaps of the panel keep the menu open and raise nothing.
        mouseClick(opened.panel, 60, 35)
        mouseClick(opened.panel, 60, 70)
        verify(findChild(w.Overlay.overlay, "device_actions_panel") !== null)
        // The menu acts on the key of its opening, even if the row was rewritten since.
        model.setProperty(1, "key", "favorite:ef56")
        mouseClick(row, 30, 15)
        compare(raised.count, 1)
        compare(raised.signalArguments[0][0], "favorite:cd34")
        tryVerify(() => findChild(w.Overlay.overlay, "device_actions_panel") === null, 1000)
        compare(selections.count, 0)
    }

    function test_device_menu_closing() {
        var w = make_window(1160, 790, {})
        var renames = spy(w, "rename_device"), deletes = spy(w, "delete_device"), selections = spy(w, "select_device")
        var model = model_of([favorite_row({}), favorite_row({ key: "favorite:cd34" })])
        var strip = place(w, strip_component, { model: model })
        var cards = cards_of(strip)
        // An outside press, on another card, closes the menu and does nothing else.
        open_device_menu(w, cards[0])
        mouseClick(cards[1], 60, 60)
        tryVerify(() => findChild(w.Overlay.overlay, "device_actions_panel") === null, 1000)
        compare(selections.count, 0)
        // Escape closes it; a new opening replaces an earlier one.
        var opened = open_device_menu(w, cards[0])
        keyClick(Qt.Key_Escape)
        tryVerify(() => findChild(w.Overlay.overlay, "device_actions_panel") === null, 1000)
        probe.press(find(opened.more, "more_button_face"))
        probe.press(find(opened.more, "more_button_face"))
        compare(open_popup_count(w, "device_actions_panel"), 1)
        // The menu dies with its card.
        model.remove(0)
        tryVerify(() => findChild(w.Overlay.overlay, "device_actions_panel") === null, 1000)
        compare(renames.count + deletes.count + selections.count, 0)
    }

    // Strips ----------------------------------------------------------------------------------

    function test_strip_layout_data() {
        return [
            { tag: "one card, minimum", w: 720, n: 1 },
            { tag: "fits exactly", w: 762, n: 4 },
            { tag: "wider than the strip", w: 720, n: 6 },
            { tag: "many, preferred", w: 1160, n: 9 }
        ]
    }

    function test_strip_layout(data) {
        var w = make_window(data.w, 790, {})
        var rows = []
        for (var i = 0; i < data.n; ++i)
            rows.push(device_row({ key: "peer-" + i, nickname: "设备 " + i }))
        var strip = place(w, strip_component, { model: model_of(rows), x: 218 })
        var G = data.w - 256
        compare([strip.width, strip.height], [G, 110])
        compare(strip.content_width, Math.max(G, 126 * data.n - 6))
        var cards = cards_of(strip)
        compare(cards.length, data.n)
        for (i = 0; i < data.n; ++i)
            compare(cards[i].mapToItem(strip, 0, 0).x, 126 * i)
        // The favourites list is the same strip over the favourites.
        w.favorite_devices = model_of(rows.slice(0, 2))
        var favorites = place(w, favorites_component, {})
        compare(favorites.objectName, "FavoriteDeviceList")
        compare(cards_of(favorites).length, Math.min(2, data.n))
    }

    function test_strip_wheel_data() {
        // n cards in a 464 px strip (720 wide window): 3 fit, 6 do not (content 750).
        return [
            { tag: "down scrolls left", n: 6, start: 0, dx: 0, dy: -120, offset: -60, passes: false },
            { tag: "clamped at the end", n: 6, start: -280, dx: 0, dy: -120, offset: -286, passes: false },
            { tag: "at the end, still taken", n: 6, start: -286, dx: 0, dy: -240, offset: -286, passes: false },
            { tag: "up to the start", n: 6, start: -30, dx: 0, dy: 120, offset: 0, passes: false },
            { tag: "at the start, still taken", n: 6, start: 0, dx: 0, dy: 120, offset: 0, passes: false },
            { tag: "all cards fit", n: 3, start: 0, dx: 0, dy: -120, offset: 0, passes: true },
            { tag: "sideways only", n: 3, start: 0, dx: -120, dy: 0, offset: 0, passes: true },
            { tag: "both deltas, fit", n: 2, start: 0, dx: 60, dy: 60, offset: 0, passes: true }
        ]
    }

    function test_strip_wheel(data) {
        var w = make_window(720, 440, {})
        var rows = []
        for (var i = 0; i < data.n; ++i)
            rows.push(device_row({ key: "peer-" + i }))
        var strip = place(w, strip_component, { model: model_of(rows) })
        strip.scroll_by(data.start)
        compare(strip.offset, data.start)
        // The page below receives what the strip declines: the catcher stands for it, over the
        // window's own page and under the strip.
        strip.z = 2
        var catcher = Qt.createQmlObject("import QtQuick; MouseArea { x: 200; y: 60; width: 464; height: 110; z: 1; acceptedButtons: Qt.NoButton; property int wheels: 0; onWheel: wheel => wheels++ }", w.contentItem)
        mouseWheel(strip, 100, 50, data.dx, data.dy)
        compare(strip.offset, data.offset)
        compare(catcher.wheels, data.passes ? 1 : 0)
        catcher.destroy()
    }

    function test_strip_shrinks_back_into_range() {
        var w = make_window(720, 440, {})
        var rows = []
        for (var i = 0; i < 8; ++i)
            rows.push(device_row({ key: "peer-" + i }))
        var model = model_of(rows)
        var strip = place(w, strip_component, { model: model })
        strip.scroll_by(-10000)
        compare(strip.offset, 464 - (126 * 8 - 6))
        model.remove(5, 3)
        tryCompare(strip, "offset", 464 - (126 * 5 - 6))
        w.width = 1160
        tryCompare(strip, "offset", 0)
    }

    // Tooltips --------------------------------------------------------------------------------

    function test_card_tooltip() {
        var w = make_window(1160, 790, {})
        var selections = spy(w, "select_device")
        var strip = place(w, strip_component, { model: model_of([favorite_row({})]) })
        var card = cards_of(strip)[0]
        var area = slot_item(card, "card_tooltip_slot")
        var tip = find(area, "card_tooltip")
        compare(tip.text, "在线时选择此设备；离线设备会保留在常用列表。")
        // Moving keeps it closed; resting 500 ms opens it 8 px below the pointer.
        mouseMove(card, 30, 40)
        wait(300)
        mouseMove(card, 34, 42)
        wait(300)
        verify(!tip.shown)
        tryVerify(() => tip.shown, 1000)
        var popup = find(tip, "tooltip_popup").contentItem.parent
        var p = popup.mapToItem(card, 0, 0)
        compare([p.x, p.y], [34, 50])
        // It follows the pointer and never takes its clicks: the more button under it still opens.
        mouseMove(card, 50, 60)
        p = popup.mapToItem(card, 0, 0)
        compare([p.x, p.y], [50, 68])
        mouseClick(card, 50, 60)
        compare(selections.count, 1)
        mouseMove(card, 104, 12)
        tryVerify(() => Qt.colorEqual(find(slot_item(card, "more_button_slot"), "more_button_face").color, w.accent_color_tint), 1000)
        // A drag of files over the window closes it.
        w.main_drop_hover = true
        verify(!tip.shown)
        w.main_drop_hover = false
        mouseMove(w.contentItem, 5, 5)
        verify(!tip.shown)
    }

    function test_tooltip_stays_in_the_window_and_follows_the_language() {
        var w = make_window(720, 440, { pairing_codes_active: 3 })
        var button = place(w, create_component, { x: 720 - 120, y: 440 - 34 })
        var tip = find(button, "action_tooltip")
        mouseMove(button, 100, 20)
        tryVerify(() => tip.shown, 1500)
        var popup = find(tip, "tooltip_popup").contentItem.parent
        var r = rect_in_window(popup)
        verify(r[0] + r[2] <= 720 && r[1] + r[3] <= 440, JSON.stringify(r))
        verify(r[0] >= 0 && r[1] >= 0)
        probe.select_language("en")
        compare(tip.text, "You can have up to 3 pairing codes at once. Close an existing code or cancel a waiting transfer.")
        verify(tip.shown)
        // The pointer leaving closes it.
        mouseMove(w.contentItem, 300, 100)
        tryVerify(() => !tip.shown, 1000)
    }

    // Languages -------------------------------------------------------------------------------

    function test_language_switch_data() {
        return [
            { tag: "en", code: "en", label: "Send", summary: "Send 0 B of text, 1 images, 1 files, and 0 folders to <b>B</b>", title: "Action", chip: "Copy", rename: "Rename device", unpin: "Unpin this device" },
            { tag: "ja", code: "ja", label: "送信", summary: "<b>B</b> にテキスト 0 B、画像 1 個、ファイル 1 個、フォルダー 0 個を送信", title: "操作", chip: "コピー", rename: "デバイスの名前を変更", unpin: "このデバイスのピン留めを解除" },
            { tag: "ko", code: "ko", label: "보내기", summary: "<b>B</b>에 텍스트 0 B, 이미지 1개, 파일 1개, 폴더 0개 보내기", title: "작업", chip: "복사", rename: "장치 이름 바꾸기", unpin: "이 기기를 고정 해제하세요" },
            { tag: "de", code: "de", label: "Senden", summary: "Sende 0 B Text, 1 Bilder, 1 Dateien und 0 Ordner an <b>B</b>", title: "Aktion", chip: "Kopieren", rename: "Gerät umbenennen", unpin: "Dieses Gerät nicht mehr anheften" }
        ]
    }

    function test_language_switch(data) {
        var w = make_window(1160, 790, { send_enabled: true, send_item_count: 2, clipboard_image_count: 1, send_file_count: 1, selected_device_name: "<b>B</b>" })
        var bar = find(w.contentItem, "SendBar")
        var strip = place(w, strip_component, { model: model_of([code_row({}), favorite_row({})]) })
        var cards = cards_of(strip)
        verify(probe.select_language(data.code))
        compare(find(bar, "send_label").text, data.label)
        compare(find(bar, "send_bar_summary").text, data.summary)
        compare(find(bar, "send_bar_title").text, data.title)
        compare(find(slot_item(cards[0], "pairing_code_chip_slot"), "chip_label").text, data.chip)
        var opened = open_device_menu(w, cards[1])
        compare(find(opened.panel, "rename_text").text, data.rename)
        compare(find(opened.panel, "unpin_text").text, data.unpin)
        keyClick(Qt.Key_Escape)
        // Back to the source language, in place.
        probe.select_language("")
        compare(find(bar, "send_label").text, "发送")
    }

    // Screenshots -----------------------------------------------------------------------------

    function test_screenshots_data() {
        return [
            { tag: "light-zh", dark: false, language: "" },
            { tag: "dark-zh", dark: true, language: "" },
            { tag: "light-en", dark: false, language: "en" },
            { tag: "dark-en", dark: true, language: "en" }
        ]
    }

    function test_screenshots(data) {
        var w = make_window(1160, 790, {
            theme: data.dark ? "dark" : "light", send_enabled: true, direct_send_enabled: true, staging_usable: true,
            staging_choice_available: true, send_item_count: 6, send_text: "周报", send_text_bytes: 6, clipboard_image_count: 2,
            send_file_count: 3, send_folder_count: 1, selected_device_name: "办公室", pairing_codes_active: 3,
            staging_terms: "有效期 72 小时 · 单件不超过 2.0 GB · 剩余空间 9.5 GB",
            folder_filter_profiles: ["不过滤", "源代码"], folder_filter_profile: "源代码", folder_filter_summary: "将跳过 2 个文件夹中的 318 个文件"
        })
        if (data.language)
            probe.select_language(data.language)
        place(w, favorites_component, { x: 190, y: 20 })
        w.favorite_devices.append(favorite_row({ selected: true }))
        w.favorite_devices.append(favorite_row({ key: "favorite:2", nickname: "客厅的笔记本", online: false, status_text: data.language ? "Offline" : "离线" }))
        w.favorite_devices.append(favorite_row({ key: "favorite:3", nickname: "旧电脑", online: false, reachable: false, status_text: data.language ? "Offline" : "离线" }))
        w.favorite_devices.append(favorite_row({ key: "favorite:4", nickname: "<b>B</b>", needs_repair: true, reachable: false, status_text: data.language ? "Remote identity changed. Pair again." : "远端身份已变化，请重新配对" }))
        place(w, add_component, { x: 190, y: 140 })
        place(w, refresh_component, { x: 380, y: 140 })
        place(w, create_component, { x: 570, y: 140 })
        var codes = place(w, strip_component, { x: 190, y: 180, model: w.devices_via_code })
        w.devices_via_code.append(code_row({ nickname: "482913", selected: true }))
        w.devices_via_code.append(code_row({ key: "host:2", nickname: "", online: false, reachable: false, waiting: true, status_text: data.language ? "Creating…" : "创建中" }))
        var nearby = place(w, strip_component, { x: 550, y: 180, model: w.other_devices })
        w.other_devices.append(device_row({ icon_key: "macos", nickname: "<img src=x>", detail: "macOS 14" }))
        w.other_devices.append(device_row({ key: "p2", icon_key: "android", nickname: "Pixel", online: false, reachable: false, detail: "Android 15" }))
        place(w, limit_component, { x: 190, y: 300 })
        place(w, hint_component, { x: 190, y: 330 })
        place(w, nearby_empty_component, { x: 190, y: 370 })
        place(w, pairing_empty_component, { x: 190, y: 480, width: 400 })
        place(w, chooser_component, { x: 190, y: 590 })
        var image = grabImage(w.contentItem)
        image.save(screenshot_dir + "/send-devices-" + data.tag + ".png")
        // Both popups open: the device menu and the send-mode drop-down.
        open_device_menu(w, cards_of(find(w.contentItem, "FavoriteDeviceList"))[1])
        grabImage(w.contentItem).save(screenshot_dir + "/send-devices-" + data.tag + "-menu.png")
        keyClick(Qt.Key_Escape)
        open_staging_popup(w)
        grabImage(w.contentItem).save(screenshot_dir + "/send-devices-" + data.tag + "-drop-down.png")
        keyClick(Qt.Key_Escape)
    }

    // The smallest window: the split button with its hint standing over the page's lower edge.
    function test_screenshot_minimum() {
        var w = make_window(720, 440, { theme: "light", send_enabled: true, direct_send_enabled: true, staging_usable: true,
                                        staging_choice_available: true, send_item_count: 1, send_file_count: 1,
                                        selected_device_name: "办公室的一台名字很长很长的电脑" })
        // The button fades into the accent once sending is possible.
        var button = find(w.contentItem, "send_button")
        tryVerify(() => Qt.colorEqual(button.color, w.accent_color), 1000)
        var image = grabImage(w.contentItem)
        image.save(screenshot_dir + "/send-devices-minimum.png")
        var area = rect_in_window(find(w.contentItem, "send_button_area"))
        // Inside the bubble, left of its text: the accent tint.
        verify(Qt.colorEqual(image.pixel(area[0] - 104, area[1] - 26), w.accent_color_tint))
    }
}
