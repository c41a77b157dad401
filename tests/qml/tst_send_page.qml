import QtQuick
import QtQuick.Controls
import QtTest
import Kavri

// The Send page inside the real main window, driven by fixture models: the geometry at the two
// reference sizes, the fifteen slots, what every element raises and when it does not, the paste
// paths, colours in both themes, plain-text rendering and pictures of the page.
TestCase {
    id: test_case
    name: "SendPage"
    when: windowShown

    Component { id: app_component; AppWindow {} }
    Component { id: model_component; ListModel {} }
    Component { id: signal_spy; SignalSpy {} }
    // Answers the main window's value-returning callbacks; counts the pastes it was asked for.
    Component {
        id: glue_component
        QtObject {
            property bool paste_answer: false
            property int paste_calls: 0
            function paste_clipboard() { paste_calls += 1; return paste_answer }
        }
    }
    // Puts text on the clipboard the way a user's copy does.
    Component { id: copier_component; TextEdit {} }

    function attachment(fields) {
        var row = { list_index: 0, info: "1.2 KB", is_icon_set: false, kind: "file", name: "report.pdf", path: "/tmp/report.pdf", type_icon: "" }
        for (var key in fields)
            row[key] = fields[key]
        return row
    }

    function device(fields) {
        var row = { detail: "", favorite: false, icon_key: "laptop", is_remote: false, key: "lan:1", needs_repair: false, nickname: "书房的电脑", online: true, pairing_code_room: false, reachable: true, selected: false, status_text: "在线", waiting: false }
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

    function files(n) {
        var rows = []
        for (var i = 0; i < n; ++i)
            rows.push(attachment({ list_index: i, name: "file-" + i + ".txt", path: "/tmp/file-" + i + ".txt" }))
        return rows
    }

    function make_window(w, h, props) {
        var window = createTemporaryObject(app_component, null, { width: w, height: h, visible: true })
        verify(window !== null)
        window.attachments = model_of([])
        window.clipboard_previews = model_of([])
        window.favorite_devices = model_of([])
        window.other_devices = model_of([])
        window.devices_via_code = model_of([])
        window.glue = createTemporaryObject(glue_component, test_case)
        for (var key in props)
            window[key] = props[key]
        waitForRendering(window.contentItem)
        return window
    }

    function find(parent, name) {
        var item = findChild(parent, name)
        verify(item !== null, name)
        return item
    }

    function page(w) { return find(w.contentItem, "SendPage") }
    function el(w, name) { return find(page(w), name) }
    function slot_item(w, name) {
        var slot = el(w, name)
        return slot.active ? slot.item : null
    }
    function spy_on(w, signal_name) {
        return createTemporaryObject(signal_spy, test_case, { target: w, signalName: signal_name })
    }

    // Position relative to the page column (the scroll view's content) and size.
    function rect_in_column(w, item) {
        var p = item.mapToItem(el(w, "page_column"), 0, 0)
        return [Math.round(p.x), Math.round(p.y), item.width, item.height]
    }
    function rect_in(parent, item) {
        var p = item.mapToItem(parent, 0, 0)
        return [Math.round(p.x), Math.round(p.y), item.width, item.height]
    }

    function set_rows(w, rows) {
        w.attachments = model_of(rows)
        w.send_item_count = rows.length
    }

    function test_geometry_data() {
        return [
            // At the smallest width the guide's last step does not fit beside its button: it takes
            // a second row, 18 px lower, and the card grows by as much.
            { tag: "720x440", w: 720, h: 440, guide: 60 },
            { tag: "1160x790", w: 1160, h: 790, guide: 42 }
        ]
    }

    function test_geometry(data) {
        var w = make_window(data.w, data.h, {})
        var W = data.w
        var p = page(w)
        compare(rect_in(w.contentItem, p), [190, 16, W - 208, data.h - 130])
        compare(el(w, "page_scroll_view").width, W - 208)
        compare(el(w, "page_column").width, W - 224)
        var title = el(w, "page_title")
        var th = title.implicitHeight
        compare(rect_in_column(w, title), [0, 0, W - 236, th])
        compare(rect_in_column(w, slot_item(w, "quick_guide_slot")), [0, th + 8, W - 236, data.guide])
        var content = el(w, "content_panel")
        compare(rect_in_column(w, content), [0, th + 16 + data.guide, W - 236, 295])
        var device = el(w, "device_panel")
        compare(rect_in_column(w, device)[1], th + 16 + data.guide + 295 + 8)
        compare(device.width, W - 236)
        // The rows of the content panel.
        var rows = [["content_header_row", 12, 22], ["text_caption_row", 43, 16], ["text_box", 68, 58],
                    ["file_caption_row", 135, 18], ["list_area", 162, 78], ["add_button_row", 249, 34]]
        for (var i = 0; i < rows.length; ++i)
            compare(rect_in(content, el(w, rows[i][0])), [12, rows[i][1], W - 260, rows[i][2]], rows[i][0])
        compare(rect_in(content, el(w, "send_text_field")), [12, 68, W - 260, 58])
        compare(rect_in(el(w, "file_caption_row"), el(w, "clear_button")), [W - 302, -2, 42, 22])
        var clear_label = el(w, "clear_label")
        compare(clear_label.x, (42 - clear_label.implicitWidth) / 2)
        compare(rect_in(el(w, "list_area"), slot_item(w, "list_hint_slot")), [12, 0, W - 284, 78])
        compare(rect_in(el(w, "add_button_row"), el(w, "add_files_button")), [0, 0, 132, 34])
        compare(rect_in(el(w, "add_button_row"), el(w, "add_folder_button")), [140, 0, 112, 34])
        compare(rect_in(el(w, "add_button_row"), el(w, "drop_hint"))[0], 260)
        compare(el(w, "drop_hint").width, W - 520)
        var row = findChild(el(w, "add_files_button"), "content_row")
        compare([row.x, row.y, row.width, row.height], [0, 8, 132, 18])
        var label = findChild(el(w, "add_files_button"), "label")
        compare(findChild(el(w, "add_files_button"), "icon").x, (132 - 25 - label.implicitWidth) / 2)
        // The device panel: header, the tab strip and the action button at the bar's right end.
        var header = el(w, "device_header")
        var hh = Math.max(el(w, "device_header_text").implicitHeight, el(w, "device_header_spacer").implicitHeight, el(w, "selected_device_text").implicitHeight)
        compare(rect_in(device, header), [10, 10, W - 256, hh])
        var bar = el(w, "group_bar")
        compare(rect_in(device, bar), [10, 10 + hh + 8, W - 256, 32])
        // The tab is 24 px wider than its label's text, the label's own padding not counted.
        var pairing_label = findChild(el(w, "pairing_tab"), "label")
        var P = Math.max(pairing_label.implicitWidth - pairing_label.leftPadding - pairing_label.rightPadding + 24, 96)
        compare(rect_in(bar, el(w, "group_tab_strip")), [0, 0, P + 196, 32])
        compare(rect_in(el(w, "group_tab_strip"), el(w, "favorites_tab")), [1, 1, 96, 30])
        compare(rect_in(el(w, "group_tab_strip"), el(w, "tab_separator_1")), [97, 1, 1, 30])
        compare(rect_in(el(w, "group_tab_strip"), el(w, "nearby_tab")), [98, 1, 96, 30])
        compare(rect_in(el(w, "group_tab_strip"), el(w, "tab_separator_2")), [194, 1, 1, 30])
        compare(rect_in(el(w, "group_tab_strip"), el(w, "pairing_tab")), [195, 1, P, 30])
        var button = slot_item(w, "add_device_slot")
        compare(rect_in(bar, button), [Math.round(W - 256 - button.width), Math.round((32 - button.height) / 2), button.width, button.height])
        var hint = slot_item(w, "favorites_hint_slot")
        compare(rect_in(device, hint), [10, 10 + hh + 8 + 32 + 8, W - 256, 40])
        compare(device.height, hh + 108)
        // Without the guide both panels move up by its height and 8 px; the column never scrolls
        // sideways.
        w.send_quick_guide_dismissed = true
        compare(rect_in_column(w, content)[1], th + 8)
        var scroll = el(w, "page_scroll_view")
        compare(scroll.contentWidth, W - 224)
        compare(scroll.contentHeight, Math.max(scroll.height, th + 8 + 295 + 8 + device.height))
    }

    function test_list_heights_data() {
        return [
            { tag: "0 rows", n: 0, list: 78 },
            { tag: "1 row", n: 1, list: 78 },
            { tag: "2 rows", n: 2, list: 78 },
            { tag: "3 rows", n: 3, list: 108 },
            { tag: "4 rows", n: 4, list: 144 },
            { tag: "5 rows", n: 5, list: 180 },
            { tag: "6 rows", n: 6, list: 180 }
        ]
    }

    function test_list_heights(data) {
        var w = make_window(720, 440, {})
        set_rows(w, files(data.n))
        var content = el(w, "content_panel")
        compare(el(w, "list_area").height, data.list)
        compare(content.height, 159 + 58 + data.list)
        compare(el(w, "list_hint_slot").active, data.n === 0)
        compare(el(w, "send_list_slot").active, data.n > 0)
        if (data.n === 0)
            return
        var list = slot_item(w, "send_list_slot")
        compare([list.x, list.y, list.width, list.height], [0, 0, 460, data.list])
        waitForRendering(w.contentItem)
        var first = list.itemAtIndex(0)
        compare([first.x, first.y, first.width, first.height], [0, 0, 460, 36])
        compare(findChild(list, "send_list_scroll_bar").size < 1, data.n > 5)
        compare(list.contentHeight, 36 * data.n)
        // Only the last row goes without a divider.
        for (var i = 0; i < Math.min(data.n, 5); ++i)
            compare(findChild(list.itemAtIndex(i), "row_divider_slot").active, i < data.n - 1, "row " + i)
    }

    function test_text_box_and_folder_slot() {
        var w = make_window(720, 440, {})
        var content = el(w, "content_panel")
        w.clipboard_previews = model_of([{ list_index: 0, thumbnail: "" }])
        w.clipboard_image_count = 1
        compare(el(w, "text_box").height, 138)
        compare(rect_in(el(w, "text_box"), slot_item(w, "image_strip_slot")), [0, 0, 460, 68])
        compare(rect_in(el(w, "text_box"), el(w, "send_text_field")), [0, 68, 460, 70])
        compare(content.height, 375)
        w.send_folder_count = 1
        compare(content.height, 375 + 73)
        var chooser = slot_item(w, "folder_filter_slot")
        compare(chooser.objectName, "FolderFilterChooser")
        compare(rect_in(content, chooser), [12, 104 + 138 + 78 + 9, 460, 64])
        compare(el(w, "add_button_row").y, 113 + 138 + 78 + 73)
        w.clipboard_image_count = 0
        w.send_folder_count = 0
        compare(el(w, "image_strip_slot").active, false)
        compare(el(w, "folder_filter_slot").active, false)
        compare(content.height, 295)
    }

    // Which of slots #5 to #14 hold a component for a group and the three lists' row counts.
    function test_device_slots_data() {
        var all = ["add_device_slot", "refresh_slot", "create_code_slot", "code_limit_slot", "favorites_hint_slot", "favorite_cards_slot", "nearby_empty_slot", "nearby_cards_slot", "pairing_empty_slot", "pairing_cards_slot"]
        return [
            { tag: "favorites empty", group: "favorites", fav: 0, near: 2, codes: 1, active: 0, limit: 3, shown: ["add_device_slot", "favorites_hint_slot"], all: all },
            { tag: "favorites", group: "favorites", fav: 2, near: 0, codes: 0, active: 3, limit: 3, shown: ["add_device_slot", "favorite_cards_slot"], all: all },
            { tag: "nearby empty", group: "nearby", fav: 2, near: 0, codes: 1, active: 3, limit: 3, shown: ["refresh_slot", "nearby_empty_slot"], all: all },
            { tag: "nearby", group: "nearby", fav: 0, near: 1, codes: 0, active: 0, limit: 3, shown: ["refresh_slot", "nearby_cards_slot"], all: all },
            { tag: "pairing empty", group: "pairing", fav: 1, near: 1, codes: 0, active: 2, limit: 3, shown: ["create_code_slot", "pairing_empty_slot"], all: all },
            { tag: "pairing at limit", group: "pairing", fav: 0, near: 0, codes: 3, active: 3, limit: 3, shown: ["create_code_slot", "code_limit_slot", "pairing_cards_slot"], all: all },
            { tag: "pairing limit 0", group: "pairing", fav: 0, near: 0, codes: 0, active: 0, limit: 0, shown: ["create_code_slot", "code_limit_slot", "pairing_empty_slot"], all: all },
            { tag: "empty group", group: "", fav: 1, near: 1, codes: 1, active: 3, limit: 3, shown: [], all: all },
            { tag: "other case", group: "Favorites", fav: 1, near: 1, codes: 1, active: 3, limit: 3, shown: [], all: all }
        ]
    }

    function test_device_slots(data) {
        var fav = [], near = [], codes = []
        for (var i = 0; i < data.fav; ++i) fav.push(device({ key: "favorite:" + i, is_remote: true, favorite: true }))
        for (i = 0; i < data.near; ++i) near.push(device({ key: "lan:" + i }))
        for (i = 0; i < data.codes; ++i) codes.push(device({ key: "room:" + i, pairing_code_room: true }))
        var w = make_window(1160, 790, {})
        w.favorite_devices = model_of(fav)
        w.other_devices = model_of(near)
        w.devices_via_code = model_of(codes)
        w.pairing_codes_active = data.active
        w.pairing_code_limit = data.limit
        w.device_group = data.group
        var panel = el(w, "device_panel")
        var hh = el(w, "device_header").height
        var y = 10 + hh + 8 + 32 + 8
        var types = { add_device_slot: "AddDeviceButton", refresh_slot: "RefreshDevicesButton", create_code_slot: "CreatePairingCodeButton", code_limit_slot: "PairingCodeLimitNotice", favorites_hint_slot: "FavoritesIdentityHint", favorite_cards_slot: "FavoriteDeviceList", nearby_empty_slot: "NearbyEmptyState", nearby_cards_slot: "DeviceCardStrip", pairing_empty_slot: "PairingCodeEmptyState", pairing_cards_slot: "DeviceCardStrip" }
        for (i = 0; i < data.all.length; ++i) {
            var name = data.all[i]
            var shown = data.shown.indexOf(name) >= 0
            compare(el(w, name).active, shown, name)
            if (!shown)
                continue
            var item = slot_item(w, name)
            compare(item.objectName, types[name])
            compare(item.window_root, w)
            if (i < 3)
                continue
            var h = name === "code_limit_slot" ? item.implicitHeight : name === "favorites_hint_slot" ? 40 : 110
            compare(rect_in(panel, item), [10, y, 1160 - 256, h], name)
            y += h + 8
        }
        compare(panel.height, y - 8 + 10)
        if (data.shown.indexOf("nearby_cards_slot") >= 0)
            compare(slot_item(w, "nearby_cards_slot").model, w.other_devices)
        if (data.shown.indexOf("pairing_cards_slot") >= 0)
            compare(slot_item(w, "pairing_cards_slot").model, w.devices_via_code)
        // No tab is active outside the three groups.
        var tabs = ["favorites_tab", "nearby_tab", "pairing_tab"]
        var keys = ["favorites", "nearby", "pairing"]
        for (i = 0; i < 3; ++i)
            compare(el(w, tabs[i]).active, keys[i] === data.group)
        // The labels count the favourites and the nearby devices, never the pairing-code devices.
        compare(findChild(el(w, "favorites_tab"), "label").text, "常用设备 " + data.fav)
        compare(findChild(el(w, "nearby_tab"), "label").text, "附近设备 " + data.near)
        compare(findChild(el(w, "pairing_tab"), "label").text, "配对码")
    }

    function test_emptied_list_switches_slot_at_once() {
        var w = make_window(1160, 790, {})
        var fav = model_of([device({ key: "favorite:1" })])
        w.favorite_devices = fav
        verify(el(w, "favorite_cards_slot").active)
        fav.remove(0)
        verify(!el(w, "favorite_cards_slot").active)
        verify(el(w, "favorites_hint_slot").active)
        compare(findChild(el(w, "favorites_tab"), "label").text, "常用设备 0")
    }

    function test_tabs_data() {
        return [
            { tag: "active favorites", from: "favorites", tab: "favorites_tab", group: "favorites", selects: 0 },
            { tag: "favorites to nearby", from: "favorites", tab: "nearby_tab", group: "nearby", selects: 1 },
            { tag: "active nearby", from: "nearby", tab: "nearby_tab", group: "nearby", selects: 0 },
            { tag: "nearby to pairing", from: "nearby", tab: "pairing_tab", group: "pairing", selects: 1 },
            { tag: "active pairing", from: "pairing", tab: "pairing_tab", group: "pairing", selects: 1 },
            { tag: "no group to favorites", from: "", tab: "favorites_tab", group: "favorites", selects: 1 }
        ]
    }

    function test_tabs(data) {
        var w = make_window(1160, 790, { device_group: data.from, selected_device_name: "书房的电脑" })
        var spy = spy_on(w, "select_device")
        mouseClick(el(w, data.tab))
        compare(w.device_group, data.group)
        compare(spy.count, data.selects)
        if (data.selects > 0)
            compare(spy.signalArguments[0][0], "")
    }

    function test_tab_colours_data() {
        return [
            { tag: "teal light", accent: "teal", theme: "light", label: "#ffffff", idle: "#111827", hover: "#e9eef0" },
            { tag: "mustard light", accent: "mustard", theme: "light", label: "#111827", idle: "#111827", hover: "#e9eef0" },
            { tag: "blue dark", accent: "blue", theme: "dark", label: "#ffffff", idle: "#e5edf0", hover: "#33434b" }
        ]
    }

    function test_tab_colours(data) {
        var w = make_window(1160, 790, { accent_theme: data.accent, theme: data.theme })
        var active = el(w, "favorites_tab"), idle = el(w, "nearby_tab")
        verify(Qt.colorEqual(active.face_color, w.accent_color))
        verify(Qt.colorEqual(findChild(active, "label").color, data.label))
        verify(Qt.colorEqual(findChild(idle, "label").color, data.idle))
        compare(idle.face_color.a, 0)
        mouseMove(idle, 20, 10)
        tryVerify(function() { return Qt.colorEqual(idle.face_color, data.hover) })
        mouseMove(active, 20, 10)
        tryVerify(function() { return Qt.colorEqual(active.face_color, w.accent_color_dark) })
        var strip = el(w, "group_tab_strip")
        verify(Qt.colorEqual(strip.color, data.theme === "dark" ? "#293840" : "#ffffff"))
        verify(Qt.colorEqual(el(w, "group_tab_frame").border.color, data.theme === "dark" ? "#3b4a53" : "#e7e9ed"))
    }

    function test_selected_device_text() {
        var w = make_window(1160, 790, {})
        var text = el(w, "selected_device_text")
        compare(text.text, "还没选择设备")
        verify(Qt.colorEqual(text.color, "#6b7280"))
        w.selected_device_name = "<img src=x>"
        compare(text.text, "<img src=x>")
        compare(text.textFormat, Text.PlainText)
        verify(Qt.colorEqual(text.color, w.accent_color))
        // A name wider than the row is elided and ends at the row's right edge.
        w.selected_device_name = "很长的设备名称".repeat(20)
        compare(text.x + text.width, 904)
        verify(text.truncated)
    }

    function test_clear_button_data() {
        return [
            { tag: "empty", items: 0, clears: 0, label_light: "#9aa1ad" },
            { tag: "one item", items: 1, clears: 1, label_light: "" }
        ]
    }

    function test_clear_button(data) {
        var w = make_window(720, 440, { theme: "light", send_item_count: data.items })
        var spy = spy_on(w, "clear_attachments")
        var button = el(w, "clear_button")
        var label = el(w, "clear_label")
        verify(Qt.colorEqual(label.color, data.items > 0 ? w.accent_color : data.label_light))
        compare(el(w, "clear_area").cursorShape, data.items > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor)
        mouseMove(button, 20, 10)
        if (data.items > 0) {
            tryVerify(function() { return Qt.colorEqual(button.color, w.accent_color_tint) })
            verify(Qt.colorEqual(label.color, w.accent_color_dark))
        } else {
            wait(150)
            compare(button.color.a, 0)
        }
        mouseClick(button, 20, 10)
        compare(spy.count, data.clears)
        w.theme = "dark"
        if (data.items === 0)
            verify(Qt.colorEqual(label.color, "#8998a0"))
    }

    function test_add_buttons_data() {
        return [
            { tag: "teal light", accent: "teal", theme: "light", files: "#ffffff", folder: "#0f766e", folder_hover: "#f0faf8" },
            { tag: "mustard light", accent: "mustard", theme: "light", files: "#111827", folder: "#8f7125", folder_hover: "#f7f3e8" },
            { tag: "teal dark", accent: "teal", theme: "dark", files: "#ffffff", folder: "#0f766e", folder_hover: "#293840" }
        ]
    }

    function test_add_buttons(data) {
        var w = make_window(1160, 790, { accent_theme: data.accent, theme: data.theme })
        var files_spy = spy_on(w, "choose_files")
        var folder_spy = spy_on(w, "choose_folder")
        var add_files = el(w, "add_files_button"), add_folder = el(w, "add_folder_button")
        verify(Qt.colorEqual(add_files.content_color, data.files))
        verify(Qt.colorEqual(findChild(add_files, "label").color, data.files))
        compare(findChild(add_files, "icon").source.toString(), "image://glyph/document/" + data.files.substr(1))
        verify(Qt.colorEqual(add_folder.content_color, data.folder))
        compare(findChild(add_folder, "icon").source.toString(), "image://glyph/folder/" + data.folder.substr(1))
        verify(Qt.colorEqual(add_folder.border.color, w.accent_color))
        compare(add_folder.color.a, 0)
        mouseMove(add_folder, 30, 10)
        tryVerify(function() { return Qt.colorEqual(add_folder.color, data.folder_hover) })
        mouseMove(add_files, 30, 10)
        tryVerify(function() { return Qt.colorEqual(add_files.color, w.accent_color_dark) })
        mouseClick(add_files)
        mouseClick(add_folder)
        compare(files_spy.count, 1)
        compare(folder_spy.count, 1)
    }

    function test_list_area_pointer_data() {
        return [
            { tag: "empty list", rows: 0, chooses: 1 },
            { tag: "one row", rows: 1, chooses: 0 },
            { tag: "two rows", rows: 2, chooses: 0 }
        ]
    }

    function test_list_area_pointer(data) {
        var w = make_window(1160, 790, { theme: "light" })
        set_rows(w, files(data.rows))
        var spy = spy_on(w, "choose_files")
        var open_spy = spy_on(w, "open_item")
        var area = el(w, "list_area")
        // Below the rows, where one or two rows leave the list empty.
        mouseMove(area, 200, 74)
        if (data.rows === 0) {
            tryVerify(function() { return Qt.colorEqual(area.color, w.accent_color_tint) })
            verify(Qt.colorEqual(el(w, "list_area_frame").border.color, w.secondary_color))
            verify(Qt.colorEqual(slot_item(w, "list_hint_slot").color, w.accent_color))
        } else {
            wait(150)
            verify(Qt.colorEqual(area.color, "#ffffff"))
        }
        mouseClick(area, 200, 74)
        compare(spy.count, 0)
        mouseDoubleClickSequence(area, 200, 74)
        compare(spy.count, data.chooses)
        compare(open_spy.count, 0)
        // Dragging files over the window lights the area whatever it holds.
        mouseMove(w.contentItem, 5, 5)
        w.main_drop_hover = true
        tryVerify(function() { return Qt.colorEqual(area.color, w.accent_color_tint) })
        verify(Qt.colorEqual(el(w, "list_area_frame").border.color, w.secondary_color))
        w.main_drop_hover = false
        verify(Qt.colorEqual(el(w, "list_area_frame").border.color, "#e7e9ed"))
    }

    function test_row_actions_data() {
        return [
            { tag: "file", row: { list_index: 2, kind: "file", name: "a.txt", path: "/tmp/a.txt", info: "2 B" }, opens: "/tmp/a.txt", tooltip: true },
            { tag: "folder", row: { list_index: 0, kind: "folder", name: "Photos", path: "/tmp/Photos", info: "共 1 个文件夹，2 个文件" }, opens: "/tmp/Photos", tooltip: true },
            { tag: "text item", row: { list_index: 1, kind: "text", name: "文本消息", path: "", info: "文本内容" }, opens: "", tooltip: false }
        ]
    }

    function test_row_actions(data) {
        var w = make_window(720, 440, { theme: "light" })
        set_rows(w, [attachment(data.row)])
        var open_spy = spy_on(w, "open_item")
        var remove_spy = spy_on(w, "remove_attachment")
        var list = slot_item(w, "send_list_slot")
        var row = list.itemAtIndex(0)
        compare(findChild(row, "row_tooltip_slot").active, data.tooltip)
        if (data.tooltip)
            compare(findChild(row, "row_tooltip_slot").item.text, "双击打开此文件或文件夹。")
        compare(findChild(row, "remove_tooltip").text, "从发送列表中移除此项。")
        compare(findChild(row, "row_area").cursorShape, data.tooltip ? Qt.PointingHandCursor : Qt.ArrowCursor)
        // On the icon, on the name and in the padding.
        var xs = [14, 60, 4]
        for (var i = 0; i < xs.length; ++i)
            mouseDoubleClickSequence(row, xs[i], 18)
        compare(open_spy.count, data.opens.length > 0 ? 3 : 0)
        if (data.opens.length > 0)
            compare(open_spy.signalArguments[0][0], data.opens)
        mouseClick(findChild(row, "remove_button"))
        compare(remove_spy.count, 1)
        compare(remove_spy.signalArguments[0][0], data.row.list_index)
        compare(open_spy.count, data.opens.length > 0 ? 3 : 0)
        // Hover looks.
        mouseMove(row, 60, 18)
        verify(Qt.colorEqual(row.color, "#f9fafb"))
        w.theme = "dark"
        verify(Qt.colorEqual(row.color, "#293840"))
        mouseMove(findChild(row, "remove_button"), 12, 12)
        verify(Qt.colorEqual(findChild(row, "remove_button").color, "#33434b"))
    }

    function test_row_layout() {
        var w = make_window(720, 440, {})
        set_rows(w, [attachment({ name: "很长的文件名".repeat(30) + ".txt", info: "12.5 MB" }), attachment({ list_index: 1, name: "b", info: "1 B" })])
        var list = slot_item(w, "send_list_slot")
        var row = list.itemAtIndex(0)
        var name = findChild(row, "name_text"), info = findChild(row, "info_text")
        compare(findChild(row, "row_icon").x, 8)
        compare([findChild(row, "row_icon").y, findChild(row, "row_icon").height], [1, 34])
        compare(name.x, 40)
        compare(findChild(row, "remove_button").x, 460 - 32)
        compare(info.width, info.implicitWidth)
        compare(info.x + info.width, 460 - 32 - 8)
        verify(name.truncated)
        compare(name.textFormat, Text.PlainText)
        // The short name takes the surplus width.
        var second = list.itemAtIndex(1)
        compare(findChild(second, "name_text").width, 460 - 16 - 72 - findChild(second, "info_text").implicitWidth)
    }

    function test_thumbnails() {
        // A file, an image, a folder and another image: two thumbnails for the send-list places 1 and 3.
        var w = make_window(720, 440, {})
        set_rows(w, [attachment({ list_index: 0 }), attachment({ list_index: 2, kind: "folder", name: "Photos", path: "/tmp/Photos" })])
        w.clipboard_previews = model_of([{ list_index: 1, thumbnail: "image://glyph/image/d97706" }, { list_index: 3, thumbnail: "" }])
        w.clipboard_image_count = 2
        var open_spy = spy_on(w, "open_clipboard_preview")
        var remove_spy = spy_on(w, "remove_attachment")
        var strip = slot_item(w, "image_strip_slot")
        var repeater = findChild(strip, "thumbnail_repeater")
        compare(repeater.count, 2)
        var second = repeater.itemAt(1)
        compare([second.x, second.y, second.width, second.height], [107, 6, 92, 54])
        compare(findChild(second, "preview_tooltip").text, "点击放大预览图片。")
        compare(findChild(repeater.itemAt(0), "thumbnail_image").source.toString(), "image://glyph/image/d97706")
        // Right and middle presses open nothing; a left press opens before the release.
        mousePress(second, 40, 30, Qt.RightButton)
        mouseRelease(second, 40, 30, Qt.RightButton)
        mouseClick(second, 40, 30, Qt.MiddleButton)
        compare(open_spy.count, 0)
        mousePress(second, 40, 30)
        compare(open_spy.count, 1)
        compare(open_spy.signalArguments[0][0], 3)
        mouseRelease(second, 40, 30)
        compare(open_spy.count, 1)
        // (70, 10) lies where the preview and the remove button overlap: the button takes it.
        mouseClick(second, 70, 10)
        compare(open_spy.count, 1)
        compare(remove_spy.count, 1)
        compare(remove_spy.signalArguments[0][0], 3)
        // The outer 12 px on the left react to nothing.
        mouseClick(second, 5, 30)
        compare(open_spy.count + remove_spy.count, 2)
        var circle = findChild(second, "remove_circle")
        mouseMove(second, 70, 10)
        tryVerify(function() { return Qt.colorEqual(circle.color, "#dc2626") })
        mouseMove(second, 40, 45)
        tryVerify(function() { return Qt.colorEqual(circle.color, "#cc1f2937") })
    }

    function test_five_thumbnails_at_minimum_width() {
        var w = make_window(720, 440, {})
        var rows = []
        for (var i = 0; i < 5; ++i)
            rows.push({ list_index: i, thumbnail: "" })
        w.clipboard_previews = model_of(rows)
        w.clipboard_image_count = 5
        var strip = slot_item(w, "image_strip_slot")
        compare(strip.width, 460)
        var repeater = findChild(strip, "thumbnail_repeater")
        for (i = 0; i < 5; ++i)
            compare(repeater.itemAt(i).x, 8 + 99 * i)
        verify(findChild(strip, "strip_clip").clip)
    }

    function test_text_statistics_data() {
        return [
            { tag: "empty", bytes: 0, images: 0, text: "文本数据量：0 B" },
            { tag: "text and images", bytes: 6, images: 2, text: "文本 6 B，图片 2 个" },
            { tag: "large", bytes: 123456, images: 0, text: "文本数据量：123456 B" }
        ]
    }

    function test_text_statistics(data) {
        var w = make_window(720, 440, { send_text_bytes: data.bytes, clipboard_image_count: data.images })
        compare(el(w, "text_statistics").text, data.text)
        var row = el(w, "text_caption_row")
        compare(el(w, "text_statistics").x + el(w, "text_statistics").width, row.width)
    }

    function test_send_text_link() {
        var w = make_window(720, 440, {})
        var changed = spy_on(w, "send_text_changed")
        var field = el(w, "send_text_field")
        var input = findChild(field, "text_input")
        compare(findChild(field, "placeholder").text, "请输入要发送的文本…")
        mouseClick(input, 20, 10)
        verify(field.has_focus)
        tryVerify(function() { return Qt.colorEqual(el(w, "text_box_frame").border.color, w.accent_color) })
        keyClick("h")
        keyClick("i")
        compare(w.send_text, "hi")
        compare(changed.count, 2)
        compare(findChild(field, "placeholder").text, "")
        w.send_text = "你好"
        compare(input.text, "你好")
        // A new page shows the text typed before.
        w.current_page = "history"
        w.current_page = "send"
        waitForRendering(w.contentItem)
        compare(findChild(el(w, "send_text_field"), "text_input").text, "你好")
    }

    function test_paste_data() {
        return [
            { tag: "shortcut, image taken", how: "key", answer: true, text: "" },
            { tag: "shortcut, no image", how: "key", answer: false, text: "clip" },
            { tag: "shift shortcut, image taken", how: "shift key", answer: true, text: "" },
            { tag: "menu, image taken", how: "menu", answer: true, text: "" },
            { tag: "menu, no image", how: "menu", answer: false, text: "clip" }
        ]
    }

    function test_paste(data) {
        var copier = createTemporaryObject(copier_component, test_case, { text: "clip" })
        copier.selectAll()
        copier.copy()
        var w = make_window(720, 440, {})
        w.glue.paste_answer = data.answer
        var field = el(w, "send_text_field")
        var input = findChild(field, "text_input")
        mouseClick(input, 20, 10)
        if (data.how === "menu") {
            mousePress(field, 30, 20, Qt.RightButton)
            mouseRelease(field, 30, 20, Qt.RightButton)
            var menu = findChild(field, "context_menu")
            tryVerify(function() { return menu.opened })
            compare(findChild(field, "menu_copy").enabled, false)
            compare(findChild(field, "menu_select_all").enabled, false)
            compare(findChild(field, "menu_cut").enabled, true)
            findChild(field, "menu_paste").triggered()
            menu.close()
        } else {
            keyClick(Qt.Key_V, data.how === "key" ? Qt.ControlModifier : Qt.ControlModifier | Qt.ShiftModifier)
        }
        compare(w.glue.paste_calls, 1)
        compare(w.send_text, data.text)
        // Other keys never ask the program.
        keyClick("a")
        compare(w.glue.paste_calls, 1)
    }

    function test_context_menu_with_text() {
        var w = make_window(1160, 790, { send_text: "abc" })
        var field = el(w, "send_text_field")
        mousePress(field, 60, 20, Qt.RightButton)
        mouseRelease(field, 60, 20, Qt.RightButton)
        var menu = findChild(field, "context_menu")
        tryVerify(function() { return menu.opened })
        // It opens at the pointer.
        compare([menu.x, menu.y], [60, 20])
        var names = ["menu_cut", "menu_copy", "menu_paste", "menu_select_all"]
        var texts = ["剪切", "复制", "粘贴", "全选"]
        for (var i = 0; i < 4; ++i) {
            compare(findChild(field, names[i]).text, texts[i])
            verify(findChild(field, names[i]).enabled)
        }
        wait(200)
        grabImage(w.contentItem).save(screenshot_dir + "/send-page-context-menu.png")
        findChild(field, "menu_select_all").triggered()
        compare(findChild(field, "text_input").selectedText, "abc")
        menu.close()
    }

    function test_caret_stays_in_view() {
        var w = make_window(720, 440, {})
        var field = el(w, "send_text_field")
        var input = findChild(field, "text_input")
        var view = findChild(field, "text_view")
        w.send_text = "line\n".repeat(20)
        mouseClick(input, 20, 10)
        // Moving down keeps 20 px below the caret; at the end the view stops at the last line.
        input.cursorPosition = 50
        var cy = input.cursorRectangle.y
        verify(view.contentY > 0)
        fuzzyCompare(view.contentY, cy + 20 - view.height, 0.5)
        input.cursorPosition = input.text.length
        compare(view.contentY, view.contentHeight - view.height)
        compare(view.contentX, 0)
        input.cursorPosition = 0
        compare(view.contentY, 0)
    }

    function test_quick_guide_data() {
        return [
            { tag: "teal light", accent: "teal", theme: "light", label: "#ffffff", text: "#111827" },
            { tag: "mustard dark", accent: "mustard", theme: "dark", label: "#111827", text: "#e5edf0" }
        ]
    }

    function test_quick_guide(data) {
        var w = make_window(1160, 790, { accent_theme: data.accent, theme: data.theme })
        var spy = spy_on(w, "dismiss_send_quick_guide")
        var guide = slot_item(w, "quick_guide_slot")
        compare([guide.width, guide.height], [1160 - 236, 42])
        verify(Qt.colorEqual(guide.color, w.accent_color_tint))
        verify(Qt.colorEqual(guide.border.color, w.secondary_color))
        verify(Qt.colorEqual(findChild(guide, "dismiss_label").color, data.label))
        verify(Qt.colorEqual(findChild(guide, "guide_step_one").color, data.text))
        verify(Qt.colorEqual(findChild(guide, "guide_title").color, w.accent_color))
        compare(findChild(guide, "bulb_icon").source.toString(), "image://glyph/bulb/" + data.text.substr(1))
        var button = findChild(guide, "dismiss_button")
        compare(button.x + button.width, guide.width - 8)
        compare(findChild(guide, "guide_title").x, 36)
        var lead = findChild(guide, "guide_lead_in")
        compare(lead.x, 36 + findChild(guide, "guide_title").implicitWidth + 8)
        mouseMove(button, 20, 10)
        tryVerify(function() { return Qt.colorEqual(button.color, w.accent_color_dark) })
        mouseClick(button)
        compare(spy.count, 1)
        // The glue's handler hides it; the page follows the property.
        w.send_quick_guide_dismissed = true
        compare(el(w, "quick_guide_slot").active, false)
    }

    function test_outside_text_is_plain() {
        var w = make_window(720, 440, { attachment_summary: "<b>x</b>" })
        set_rows(w, [attachment({ name: "<b>x</b>.txt", info: "<i>1</i> B" })])
        var row = slot_item(w, "send_list_slot").itemAtIndex(0)
        compare(findChild(row, "name_text").textFormat, Text.PlainText)
        compare(findChild(row, "name_text").text, "<b>x</b>.txt")
        compare(findChild(row, "info_text").textFormat, Text.PlainText)
        compare(el(w, "attachment_summary").textFormat, Text.PlainText)
        compare(findChild(el(w, "send_text_field"), "text_input").textFormat, TextEdit.PlainText)
        w.send_text = "<b>bold</b>"
        compare(findChild(el(w, "send_text_field"), "text_input").getText(0, 11), "<b>bold</b>")
    }

    function test_screenshots_data() {
        return [
            { tag: "light-empty", theme: "light", filled: false },
            { tag: "dark-empty", theme: "dark", filled: false },
            { tag: "light-filled", theme: "light", filled: true },
            { tag: "dark-filled", theme: "dark", filled: true },
            { tag: "light-filled-minimum", theme: "light", filled: true, w: 720, h: 440 }
        ]
    }

    function test_screenshots(data) {
        var w = make_window(data.w || 1160, data.h || 790, { theme: data.theme })
        if (data.filled) {
            var rows = [attachment({ list_index: 0, name: "季度报告.pdf", info: "2.4 MB" }),
                        attachment({ list_index: 2, kind: "folder", name: "Photos", path: "/tmp/Photos", info: "共 3 个文件夹，42 个文件" }),
                        attachment({ list_index: 3, kind: "text", name: "文本消息", path: "", info: "文本内容" }),
                        attachment({ list_index: 4, name: "<b>x</b>.txt", info: "12 B" }),
                        attachment({ list_index: 5, name: "setup.exe", info: "81.0 MB" }),
                        attachment({ list_index: 6, name: "slides.pptx", info: "5.1 MB" })]
            set_rows(w, rows)
            w.send_item_count = 8
            w.send_folder_count = 1
            w.send_text = "今晚的会议纪要\nMeeting notes"
            w.send_text_bytes = 35
            w.clipboard_previews = model_of([{ list_index: 1, thumbnail: "image://glyph/image/d97706" }, { list_index: 7, thumbnail: "image://glyph/app_icon" }])
            w.clipboard_image_count = 2
            w.attachment_summary = "已添加 6 个文件，共 88.5 MB"
            w.selected_device_name = "<img src=x>"
            w.favorite_devices = model_of([device({ key: "favorite:1" }), device({ key: "favorite:2" })])
            w.other_devices = model_of([device({ key: "lan:1" })])
        }
        // Let the theme's colour fades end before the picture is taken.
        wait(200)
        var image = grabImage(w.contentItem)
        image.save(screenshot_dir + "/send-page-" + data.tag + ".png")
        // The content panel's background shows the theme.
        var content = el(w, "content_panel")
        var p = content.mapToItem(w.contentItem, content.width - 6, 6)
        verify(Qt.colorEqual(image.pixel(p.x, p.y), data.theme === "dark" ? "#202d35" : "#ffffff"))
    }

    // The keyboard on the Send page ------------------------------------------------------------

    // Tab and Shift+Tab leave the message field as every other control; Ctrl+Tab types a tab.
    function test_message_field_tab_keys() {
        var w = make_window(1160, 790, {})
        w.requestActivate()
        tryVerify(function () { return w.active })
        var input = find(el(w, "send_text_field"), "text_input")
        input.forceActiveFocus()
        keyClick(Qt.Key_Tab, Qt.ControlModifier)
        compare(w.send_text, "\t")
        keyClick(Qt.Key_Tab)
        verify(!input.activeFocus)
        var after = w.activeFocusItem
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        verify(input.activeFocus)
        keyClick(Qt.Key_Tab)
        compare(w.activeFocusItem, after)
        compare(w.send_text, "\t")
    }

    // Tab goes round every control of the page in reading order, each with a role and a name;
    // Space and Return act on the focused control as a click does.
    function test_tab_reaches_every_control() {
        var w = make_window(1160, 790, { send_enabled: true, send_item_count: 1, selected_device_name: "书房的电脑",
                                         device_group: "nearby" })
        w.attachments = model_of([attachment({})])
        w.other_devices = model_of([device({})])
        waitForRendering(w.contentItem)
        w.requestActivate()
        tryVerify(function () { return w.active })
        var order = []
        for (var i = 0; i < 80; ++i) {
            keyClick(Qt.Key_Tab)
            var item = w.activeFocusItem
            var name = item ? item.objectName : ""
            if (order.length > 0 && name === order[0])
                break
            order.push(name)
            verify(probe.role(item) > 0, "no accessible role: " + name)
            verify(probe.name(item).length > 0, "no accessible name: " + name)
        }
        var wanted = ["RailNavItem_send", "RailNavItem_settings", "text_input", "add_files_button", "add_folder_button",
                      "remove_button", "DeviceCard", "send_button"]
        var at = wanted.map(function (n) { return order.indexOf(n) })
        for (var k = 0; k < wanted.length; ++k)
            verify(at[k] >= 0, wanted[k] + " is never reached: " + order.join(" "))
        // In reading order: the rail, the content column, the devices, Send, then only the footer.
        verify(at[0] < at[1] && at[1] < at[2] && at[2] < at[3] && at[3] < at[4] && at[6] < at[7], order.join(" "))
        compare(order.slice(at[7] + 1), ["FooterTasksButton"])
        var selects = spy_on(w, "select_device"), removes = spy_on(w, "remove_attachment"), sends = spy_on(w, "start_send")
        var files = spy_on(w, "choose_files")
        find(page(w), "DeviceCard").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        compare(selects.count, 1)
        find(page(w), "remove_button").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(removes.count, 1)
        el(w, "add_files_button").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Enter)
        compare(files.count, 1)
        find(w.contentItem, "send_button").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        compare(sends.count, 1)
        // The ring is drawn around the focused control.
        var ring = find(find(w.contentItem, "FocusRing"), "focus_outline")
        tryVerify(function () { return ring.visible })
        var p = find(w.contentItem, "send_button").mapToItem(ring.parent, 0, 0)
        compare([ring.x, ring.y, ring.width, ring.height], [p.x - 3, p.y - 3, find(w.contentItem, "send_button").width + 6, find(w.contentItem, "send_button").height + 6])
    }
}
