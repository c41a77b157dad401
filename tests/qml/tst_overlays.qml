import QtQuick
import QtTest
import Kavri
import "../../ui_markup/js/UpdateLayout.js" as UpdateLayout

// The toast, notice box, image viewer, About box and update dialog in the real main window.
TestCase {
    id: test_case
    name: "Overlays"
    when: windowShown

    Component { id: app_component; AppWindow {} }
    SignalSpy { id: spy }

    readonly property string digest: "9f2b5c0e8d7a6b4c3e2f1a0b9c8d7e6f5a4b3c2d1e0f9a8b7c6d5e4f3a2b1c0d"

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

    function is_inside(item, root) {
        for (var p = item; p; p = p.parent)
            if (p === root)
                return true
        return false
    }

    // An image of the given pixel size, drawn by the SVG reader.
    function image_of(w, h) {
        return "data:image/svg+xml;utf8,<svg xmlns='http://www.w3.org/2000/svg' width='" + w + "' height='" + h + "'><rect width='" + w + "' height='" + h + "' fill='rgb(153,246,228)'/><circle cx='" + w / 2 + "' cy='" + h / 2 + "' r='" + Math.min(w, h) / 4 + "' fill='rgb(15,118,110)'/></svg>"
    }

    // overlay, how it is opened, card size, initial position in a 1000 x 700 window
    function overlay_rows() {
        return [
            { tag: "toast", name: "toast_popup", props: { toast_text: "已删除 2 条历史记录" }, size: [440, 48], at: function (w, h) { return [w - 456, 14] } },
            { tag: "notice", name: "NoticeBox", props: { error_message: "仅局域网模式不能使用远程配对码接收。" }, size: [430, 220], at: function (w, h) { return [(w - 430) / 2, (h - 220) / 2] } },
            { tag: "about", name: "AboutDialog", props: { show_about_dialog: true, app_version: "1.0.7" }, size: [420, 360], at: function (w, h) { return [(w - 420) / 2, (h - 360) / 2] } },
            { tag: "update", name: "UpdateDialog", props: { show_update_dialog: true }, size: [500, 492], at: function (w, h) { return [(w - 500) / 2, (h - 492) / 2] } }
        ]
    }

    function test_placement_and_drags_data() {
        var rows = []
        var base = overlay_rows()
        for (var i = 0; i < base.length; ++i) {
            rows.push({ tag: base[i].tag + " 1000x700", row: i, w: 1000, h: 700 })
            rows.push({ tag: base[i].tag + " smaller than the card", row: i, w: 300, h: 40 })
        }
        return rows
    }

    function test_placement_and_drags(data) {
        var o = overlay_rows()[data.row]
        var window = make_window(data.w, data.h, o.props)
        var card = find(find(window.contentItem, o.name), "card")
        compare([card.width, card.height], o.size)
        compare([card.x, card.y], o.at(data.w, data.h))
        if (o.tag === "update" && data.w === 1000)
            compare([card.x, card.y], [250, 104])
        var handle = find(card, "drag_handle")
        mousePress(handle, 60, 5)
        mouseMove(handle, 60 + 3000, 5 + 3000, -1, Qt.LeftButton)
        compare([card.x, card.y], [Math.max(0, data.w - o.size[0]), Math.max(0, data.h - o.size[1])])
        mouseMove(handle, 60 - 6000, 5 - 6000, -1, Qt.LeftButton)
        compare([card.x, card.y], [0, 0])
        mouseRelease(handle, 60 - 6000, 5 - 6000)
    }

    // Which overlays keep a click from the page beneath.
    function test_clicks_beneath_data() {
        return [
            { tag: "toast passes", props: { toast_text: "笔记" }, reaches: true },
            { tag: "notice passes", props: { error_message: "提示文字" }, reaches: true },
            { tag: "about absorbs", props: { show_about_dialog: true }, reaches: false },
            { tag: "update absorbs", props: { show_update_dialog: true }, reaches: false }
        ]
    }

    function test_clicks_beneath(data) {
        var window = make_window(1000, 700, data.props)
        spy.clear()
        spy.target = window
        spy.signalName = "select_page"
        mouseClick(find(window.contentItem, "RailNavItem_help"))
        compare(spy.count, data.reaches ? 1 : 0)
    }

    function test_notice_ok_raises_once() {
        var window = make_window(1000, 700, { error_message: "请输入设备名称。" })
        spy.clear()
        spy.target = window
        spy.signalName = "dismiss_error"
        var ok = find(find(window.contentItem, "NoticeBox"), "ok_button")
        mouseClick(ok)
        mouseClick(ok)
        compare(spy.count, 1)
    }

    // OK holds the keyboard from the start: Return and Space press it, Escape dismisses as it does.
    function test_notice_keys_data() {
        return [
            { tag: "Return", key: Qt.Key_Return },
            { tag: "Enter", key: Qt.Key_Enter },
            { tag: "Space", key: Qt.Key_Space },
            { tag: "Escape", key: Qt.Key_Escape }
        ]
    }

    function test_notice_keys(data) {
        var window = make_window(1000, 700, { error_message: "请输入设备名称。" })
        window.requestActivate()
        tryVerify(function () { return window.active })
        spy.clear()
        spy.target = window
        spy.signalName = "dismiss_error"
        var ok = find(find(window.contentItem, "NoticeBox"), "ok_button")
        tryVerify(function () { return ok.activeFocus })
        keyClick(data.key)
        compare(spy.count, 1)
        keyClick(Qt.Key_Tab)
        compare(spy.count, 1, "Tab acts on nothing")
    }

    function test_toast_keeps_its_place_for_a_new_note() {
        var window = make_window(1000, 700, { toast_text: "一" })
        var card = find(find(window.contentItem, "toast_popup"), "card")
        var handle = find(card, "drag_handle")
        mousePress(handle, 10, 5)
        mouseMove(handle, 10 - 100, 5 + 50, -1, Qt.LeftButton)
        mouseRelease(handle, 10 - 100, 5 + 50)
        var at = [card.x, card.y]
        window.toast_text = "二"
        compare([card.x, card.y], at)
        compare(find(card, "text").text, "二")
    }

    // The update dialog's four states.
    function test_update_states_data() {
        return [
            { tag: "available", ready: false, downloading: false, error: "", title: "发现新版本", label: "立即更新", active: true, raises: "download_update" },
            { tag: "downloading", ready: false, downloading: true, error: "", title: "发现新版本", label: "正在下载…", active: false, raises: "" },
            { tag: "failed", ready: false, downloading: false, error: "下载更新失败，请检查网络后重试。", title: "发现新版本", label: "重新下载", active: true, raises: "download_update" },
            { tag: "ready", ready: true, downloading: false, error: "请先完成正在进行的传输，再重启安装更新。", title: "更新已准备就绪", label: "立即重启安装", active: true, raises: "install_update" }
        ]
    }

    function test_update_states(data) {
        var window = make_window(1000, 700, { show_update_dialog: true, app_version: "1.0.7", update_version: "1.0.8",
                                              update_size: "11.4 MB", update_sha256: digest, update_ready: data.ready,
                                              update_downloading: data.downloading, update_error: data.error })
        var dialog = find(window.contentItem, "UpdateDialog")
        compare(find(dialog, "title").text, data.title)
        var primary = find(dialog, "primary_button")
        compare(find(primary, "label").text, data.label)
        compare(primary.active, data.active)
        var error = findChild(dialog, "error_text")
        if (data.error.length > 0)
            compare(error.text, data.error)
        else
            compare(error, null)
        compare(find(dialog, "current_version").text, "1.0.7")
        compare(find(dialog, "latest_version").text, "1.0.8")
        compare(find(dialog, "size_line").text, "下载包大小：11.4 MB")
        compare(find(dialog, "checksum").text, digest)
        var signals = ["download_update", "install_update"]
        var counts = []
        for (var s = 0; s < signals.length; ++s) {
            spy.clear()
            spy.target = window
            spy.signalName = signals[s]
            mouseClick(primary)
            counts.push(spy.count)
            wait(0)
        }
        compare(counts, [data.raises === "download_update" ? 1 : 0, data.raises === "install_update" ? 1 : 0])
        verify(window.show_update_dialog, "the primary button does not close the dialog")
        mouseClick(find(dialog, "later_button"))
        verify(!window.show_update_dialog)
    }

    function test_update_rows_follow_the_natural_heights_data() {
        return [
            { tag: "the worked example", heights: [34, 17, 26], rows: [20, 73, 137, 218, 265, 376, 432], last: [432, 40] },
            { tag: "an error text takes a share", heights: [34, 17, 26, 15], rows: [20, 73, 126, 207, 243, 354, 398, 432], last: [432, 40] },
            { tag: "too tall: nothing shrinks", heights: [200, 17, 26, 60], rows: [20, 73, 284, 365, 393, 504, 541, 612], last: [612, 40] }
        ]
    }

    function test_update_rows_follow_the_natural_heights(data) {
        var rows = UpdateLayout.card_rows(data.heights)
        compare(rows.map(function (r) { return Math.round(r[0]) }), data.rows)
        compare([Math.round(rows[rows.length - 1][0]), rows[rows.length - 1][1]], data.last)
        var panel = UpdateLayout.version_panel(75, 70)
        compare([panel.arrow, panel.latest, panel.spacer, panel.spacer_width, panel.badge], [103, 153, 235, 122, 369])
        compare(UpdateLayout.close_button_x(100), 430)
        compare(UpdateLayout.close_button_x(400), 471)
    }

    function test_update_dialog_uses_the_rows() {
        var window = make_window(1000, 700, { show_update_dialog: true, update_version: "1.0.8", update_sha256: digest })
        var dialog = find(window.contentItem, "UpdateDialog")
        var card = find(dialog, "card")
        var names = ["header_row", "description", "version_panel", "package_heading", "package_panel", "note", "button_row"]
        var ys = names.map(function (n) { return find(dialog, n).y })
        compare(ys, dialog.rows.map(function (r) { return r[0] }))
        compare(find(dialog, "button_row").y + 40, 472)
        compare(find(dialog, "later_button").x, 213)
        compare(find(dialog, "primary_button").x, 318)
    }

    function test_viewer_fits_data() {
        return [
            { tag: "4000x3000 in 1000x700", w: 1000, h: 700, iw: 4000, ih: 3000, image: [672, 504], card: [148, 70, 704, 560], image_at: [16, 48] },
            { tag: "100x50 never enlarged", w: 1000, h: 700, iw: 100, ih: 50, image: [100, 50], card: [420, 294, 160, 112], image_at: [30, 48] }
        ]
    }

    function test_viewer_fits(data) {
        var window = make_window(data.w, data.h, { enlarged_image: image_of(data.iw, data.ih), image_count: 1, show_image_viewer: true })
        tryCompare(window, "image_width", data.image[0], 2000)
        var viewer = find(window.contentItem, "ImageViewer")
        var card = find(viewer, "card")
        compare([Math.round(window.image_width), Math.round(window.image_height)], data.image)
        compare([Math.round(card.x), Math.round(card.y), Math.round(card.width), Math.round(card.height)], data.card)
        var image = find(viewer, "image")
        compare([Math.round(image.x), image.y], data.image_at)
        compare(findChild(viewer, "previous_button"), null)
    }

    function test_viewer_pages_and_closes() {
        var window = make_window(1000, 700, { enlarged_image: image_of(300, 200), image_count: 3, show_image_viewer: true })
        var viewer = find(window.contentItem, "ImageViewer")
        tryVerify(function () { return find(viewer, "key_scope").activeFocus })
        spy.clear()
        spy.target = window
        spy.signalName = "navigate_image_preview"
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Left)
        mouseClick(find(viewer, "next_button"))
        mouseClick(find(viewer, "previous_button"))
        compare(spy.count, 4)
        compare([spy.signalArguments[0][0], spy.signalArguments[1][0], spy.signalArguments[2][0], spy.signalArguments[3][0]], [1, -1, 1, -1])
        // Tab and Shift+Tab stay on the viewer's own controls.
        for (var i = 0; i < 6; ++i) {
            keyClick(Qt.Key_Tab)
            tryVerify(function () { return is_inside(window.activeFocusItem, viewer) }, 1000, "Tab left the viewer")
        }
        keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        tryVerify(function () { return is_inside(window.activeFocusItem, viewer) }, 1000, "Shift+Tab left the viewer")
        keyClick(Qt.Key_Escape)
        verify(!window.show_image_viewer, "Escape closes the viewer")
        window.show_image_viewer = true
        viewer = find(window.contentItem, "ImageViewer")
        // A right press beside the card does nothing; a left press closes.
        mousePress(find(viewer, "backdrop"), 5, 5, Qt.RightButton)
        mouseRelease(find(viewer, "backdrop"), 5, 5, Qt.RightButton)
        verify(window.show_image_viewer)
        mousePress(find(viewer, "backdrop"), 5, 5, Qt.LeftButton)
        verify(!window.show_image_viewer)
        mouseRelease(window.contentItem, 5, 5, Qt.LeftButton)
    }

    function test_about_website_row() {
        var window = make_window(1000, 700, { show_about_dialog: true, accent_theme: "teal" })
        var about = find(window.contentItem, "AboutDialog")
        verify(Qt.colorEqual(find(about, "name_second").color, "#343a47"))
        window.accent_theme = "rose"
        verify(Qt.colorEqual(find(about, "name_second").color, window.accent_color))
        spy.clear()
        spy.target = window
        spy.signalName = "open_download_url"
        mouseClick(find(about, "website_area"))
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "https://raroruvud.app/raroruvud")
        verify(window.show_about_dialog)
        mouseClick(find(about, "close_glyph_button"))
        verify(!window.show_about_dialog)
    }

    function test_screenshots_data() {
        var rows = []
        var base = [
            { tag: "toast", props: { toast_text: "已清空 37 条历史记录" } },
            { tag: "notice", props: { error_message: "仅局域网模式不能使用远程配对码接收。" } },
            { tag: "viewer", props: { enlarged_image: image_of(640, 400), image_count: 3, show_image_viewer: true } },
            { tag: "about", props: { show_about_dialog: true, app_version: "1.0.7" } },
            { tag: "update-available", props: { show_update_dialog: true } },
            { tag: "update-downloading", props: { show_update_dialog: true, update_downloading: true } },
            { tag: "update-failed", props: { show_update_dialog: true, update_error: "下载更新失败，请检查网络后重试。" } },
            { tag: "update-ready", props: { show_update_dialog: true, update_ready: true } }
        ]
        for (var i = 0; i < base.length; ++i) {
            rows.push({ tag: base[i].tag + "-light", props: base[i].props, theme: "light" })
            rows.push({ tag: base[i].tag + "-dark", props: base[i].props, theme: "dark" })
        }
        return rows
    }

    function test_screenshots(data) {
        var props = { theme: data.theme, app_version: "1.0.7", update_version: "1.0.8", update_size: "11.4 MB", update_sha256: digest }
        for (var key in data.props)
            props[key] = data.props[key]
        // Away from every control first, so that no tooltip of an earlier case is in the picture.
        var rail_item = findChild(make_window(1000, 700).contentItem, "RailNavItem_help")
        mouseMove(rail_item, 5, 5)
        mouseMove(shared.contentItem, 600, 600)
        var window = make_window(1000, 700, props)
        // Lets the 120 ms colour changes of the previous case finish.
        wait(140)
        grabImage(window.contentItem).save(screenshot_dir + "/overlay-" + data.tag + ".png")
    }
}
