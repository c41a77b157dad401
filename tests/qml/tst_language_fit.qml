import QtQuick
import QtTest
import Kavri

// In every language, at the main window's default and smallest size, every page, dialog and small
// window shows its fixed texts whole: a longer translation wraps between words or its element
// grows, and nothing is elided, broken inside a word, clipped, or pushed out of its window.
TestCase {
    id: test_case
    name: "LanguageFit"
    when: windowShown

    readonly property var languages: ["zh_CN", "en", "de", "es", "fr", "it", "ja", "ko"]
    readonly property var sizes: [{ tag: "default", width: 1160, height: 790 }, { tag: "smallest", width: 720, height: 440 }]

    // Every case ends in the source language, whatever it switched to, so later files see Chinese.
    function cleanup() { probe.select_language("zh_CN") }

    Component { id: app_component; AppWindow {} }
    Component { id: request_component; IncomingRequestWindow {} }
    Component { id: quit_component; QuitConfirmationWindow {} }
    Component { id: announcement_component; AnnouncementWindow {} }
    Component { id: tasks_component; TransferTasksWindow {} }
    Component { id: model_component; ListModel {} }

    FontMetrics { id: metrics }

    // The object names of the controls (buttons, switches, toggles, choosers and fields) and of
    // the badges that frame a label.
    readonly property var control_name: /(_switch|_button|_toggle|_control|_chooser|_field|_badge)$/

    function model_of(rows) {
        var model = createTemporaryObject(model_component, test_case)
        for (var i = 0; i < rows.length; ++i)
            model.append(rows[i])
        return model
    }

    function shown(item) {
        for (var p = item; p; p = p.parent)
            if (p.visible === false || p.opacity === 0)
                return false
        return true
    }

    // A scrolling view clips what lies beyond its viewport on purpose; only the rest must fit.
    function scrolls(item) {
        return item.contentY !== undefined && item.flicking !== undefined
    }

    function describe(item, why) {
        var name = item.objectName
        for (var p = item.parent; !name && p; p = p.parent)
            name = p.objectName
        return "\"" + item.text + "\" (" + name + ": " + why + ")"
    }

    // The widest run of letters that a line may not break inside. Chinese and Japanese break
    // between any two characters, so only the runs of other scripts count.
    function widest_word(item) {
        metrics.font = item.font
        var widest = 0
        for (var word of item.text.split(/[\s\-\/\u2010-\u2014\u2e80-\u9fff\uf900-\ufaff\uff00-\uffef]+/))
            if (word.length > 1)
                widest = Math.max(widest, metrics.advanceWidth(word))
        return widest
    }

    // The cut texts below root in a window of the given size: elided; on one line wider than
    // their box (a pixel or two of side bearings excepted); wrapped inside a word; taller than
    // their box; or reaching past their window or a clipping ancestor that does not scroll.
    function cut_texts(root, window_width, window_height) {
        var found = []
        function check(item) {
            if (item.truncated) {
                found.push(describe(item, "elided"))
                return
            }
            if (item.wrapMode === Text.NoWrap && item.width > 0 && item.contentWidth > item.width + 3) {
                found.push(describe(item, Math.round(item.contentWidth) + " px in " + Math.round(item.width)))
                return
            }
            // A text that shrinks to fit has no size of its own to measure its words at: it must
            // not break inside a word, and its lines must fit.
            if (item.fontSizeMode !== Text.FixedSize && item.wrapMode !== Text.NoWrap && item.width > 0
                    && (item.wrapMode !== Text.WordWrap || item.contentWidth > item.width + 1)) {
                found.push(describe(item, "shrinks but breaks inside a word or is " + Math.round(item.contentWidth) + " px in " + Math.round(item.width)))
                return
            }
            if (item.fontSizeMode === Text.FixedSize && item.wrapMode !== Text.NoWrap && item.width > 0) {
                var word = widest_word(item)
                if (word > item.width + 1) {
                    found.push(describe(item, "a word of " + Math.round(word) + " px broken in " + Math.round(item.width)))
                    return
                }
                if (item.height > 0 && item.contentHeight > item.height + 2) {
                    found.push(describe(item, Math.round(item.contentHeight) + " px high in " + Math.round(item.height)))
                    return
                }
            }
            // The painted text, not the box: a centred text's box may be wider than its line.
            var left = item.width > item.contentWidth ? (item.horizontalAlignment === Text.AlignHCenter ? (item.width - item.contentWidth) / 2
                                                        : item.horizontalAlignment === Text.AlignRight ? item.width - item.contentWidth : 0) : 0
            var painted = Math.min(item.width, item.contentWidth)
            var top_left = item.mapToItem(null, left, 0)
            // A label runs out of the button or other control it names. The Help page's chips
            // keep their width and let a longer label stand out on both sides, whole.
            for (var c = item.parent; c; c = c.parent) {
                if (control_name.test(c.objectName) && c.objectName !== "card_badge") {
                    var inside = item.mapToItem(c, left, 0)
                    if (inside.x < -1 || inside.x + painted > c.width + 1) {
                        found.push(describe(item, "runs out of " + c.objectName))
                        return
                    }
                    break
                }
            }
            var in_scroll = false
            for (var p = item.parent; p; p = p.parent) {
                if (scrolls(p)) {
                    in_scroll = true
                    break
                }
                if (p.clip) {
                    var box = item.mapToItem(p, left, 0)
                    if (box.x < -1 || box.x + painted > p.width + 1 || box.y < -1 || box.y + item.height > p.height + 1) {
                        found.push(describe(item, "clipped by " + (p.objectName || "its box")))
                        return
                    }
                }
            }
            if (top_left.x < -1 || top_left.x + painted > window_width + 1
                    || (!in_scroll && (top_left.y < -1 || top_left.y + item.height > window_height + 1)))
                found.push(describe(item, "past the window's edge at " + Math.round(top_left.x) + "," + Math.round(top_left.y)))
        }
        // A control pushed out of the window by a long text beside it.
        function check_control(item) {
            var left = item.mapToItem(null, 0, 0).x
            if (item.width > 0 && (left < -1 || left + item.width > window_width + 1))
                found.push("control " + item.objectName + " past the window's edge at " + Math.round(left) + " (" + Math.round(item.width) + " px)")
        }
        function walk(item) {
            if (!item || !shown(item))
                return
            if (item.truncated !== undefined && typeof item.text === "string" && item.text.length > 0)
                check(item)
            else if (control_name.test(item.objectName))
                check_control(item)
            for (var i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(root)
        return found
    }

    // Switches each language in turn on the shown windows and gathers what is cut in each.
    // German and Japanese pictures of the smallest windows are kept for a look by eye.
    function cut_in_every_language(windows, picture) {
        var cut = []
        for (var code of languages) {
            verify(probe.select_language(code))
            for (var i = 0; i < windows.length; ++i) {
                var w = windows[i]
                // A switch that changes nothing on the screen renders no frame: wait briefly.
                waitForRendering(w.contentItem, 300)
                for (var text of cut_texts(w.contentItem, w.width, w.height))
                    cut.push(code + " " + w.width + "x" + w.height + ": " + text)
                if (picture && (code === "de" || code === "ja") && (w.width === 720 || windows.length > 1))
                    grabImage(w.contentItem).save(screenshot_dir + "/fit_" + picture.replace(/ /g, "_") + (windows.length > 1 ? "_" + i : "")
                                                  + "_" + code + "_" + w.width + "x" + w.height + ".png")
            }
        }
        return cut
    }

    // Every cut text on a line of its own, then the failure.
    function report(cut) {
        for (var text of cut)
            console.warn(text)
        compare(cut.length, 0, cut.length + " cut texts")
    }

    function main_window(size, properties) {
        var props = {
            width: size.width, height: size.height, visible: true, theme: "light", update_supported: true,
            tray_supported: true, transfer_logs_available: true
        }
        for (var key in properties)
            props[key] = properties[key]
        var w = createTemporaryObject(app_component, null, props)
        verify(w !== null)
        return w
    }

    // Each page in its states with the most fixed texts: the first-time steps, History's manage
    // bar, the Settings page's advanced folder filter.
    function test_pages_data() {
        return [
            { tag: "send", props: { current_page: "send" } },
            { tag: "send with staging", props: { current_page: "send", staging_choice_available: true, staging_usable: true } },
            { tag: "receive", props: { current_page: "receive" } },
            { tag: "history", props: { current_page: "history", history_total_count: 3 } },
            { tag: "history managed", props: { current_page: "history", history_total_count: 3, history_management: true, selected_history_count: 1 } },
            { tag: "help", props: { current_page: "help" } },
            { tag: "settings", props: { current_page: "settings" } },
            { tag: "settings folder filter", props: { current_page: "settings", folder_filter_advanced_open: true, folder_filter_custom_selected: true } }
        ]
    }

    function test_pages(data) {
        var cut = []
        for (var size of sizes)
            cut = cut.concat(cut_in_every_language([main_window(size, data.props)], data.tag))
        report(cut)
    }

    function test_dialogs_data() {
        return [
            { tag: "receive pairing", props: { show_receive_pairing_dialog: true } },
            { tag: "add device", props: { show_add_device_dialog: true } },
            { tag: "device name", props: { show_device_name_dialog: true, device_name_dialog_title: "添加常用设备", device_name_dialog_value: "书房的电脑" } },
            { tag: "delete device", props: { show_delete_device_dialog: true, delete_device_name: "书房的电脑" } },
            { tag: "history delete", props: { current_page: "history", show_history_delete_dialog: true, history_delete_count: 2 } },
            { tag: "history delete all", props: { current_page: "history", show_history_delete_dialog: true, history_delete_all: true, history_delete_count: 9 } },
            { tag: "identity mismatch", props: { show_mismatch_dialog: true } },
            { tag: "about", props: { show_about_dialog: true, app_version: "1.4.2" } },
            { tag: "update", props: { show_update_dialog: true, update_available: true, update_version: "1.5.0", update_size: "24.1 MB" } },
            { tag: "update downloaded", props: { show_update_dialog: true, update_available: true, update_ready: true, update_version: "1.5.0" } },
            { tag: "notice", props: { error_message: "接收目录不能为空。" } },
            { tag: "toast", props: { toast_text: "配对码已复制" } },
            { tag: "image viewer", props: { show_image_viewer: true, enlarged_image: "image://glyph/image/0f766e", image_count: 2 } }
        ]
    }

    function test_dialogs(data) {
        var cut = []
        for (var size of sizes)
            cut = cut.concat(cut_in_every_language([main_window(size, data.props)], data.tag))
        report(cut)
    }

    function small_window(component, properties) {
        var props = properties || {}
        props.visible = true
        var w = createTemporaryObject(component, null, props)
        verify(w !== null)
        return w
    }

    function test_small_windows() {
        var tasks = small_window(tasks_component, { width: 640, height: 360, shown: true, active_task_count: 1 })
        tasks.send_task_items = model_of([])
        tasks.incoming_requests = model_of([])
        // One running card with its item line and one request, for the fixed texts beside them.
        tasks.transfers = model_of([{
            can_expand: true, can_open_location: true, completed_count: "1", detail: "report.pdf",
            detail_height: 72, direction: "received", expanded: true, counts_items: false, fraction_done: 0.4,
            id: "task-1", item_count: 1, method: "P2P", partner_name: "Alice", path: "/tmp/out",
            progress_text: "4.0 MB / 10.0 MB", progress_total: 1, remaining_count: "2", remaining_time: "6 s",
            show_progress: true, speed: "1.0 MB/s", started_at: "14:02", state_icon: "transferring",
            status: "传输中", state: TaskState.Transferring, route: Route.Direct, summary: "3", total_count: "3" }])
        tasks.receive_task_items = model_of([{
            can_open: false, detail: "2.0 MB / 4.0 MB", fraction_done: 0.5, has_shell_icon: false, kind: "file",
            name: "report.pdf", path: "/tmp/out/report.pdf", preview: "", preview_shown: false,
            progress_percent: "50%", row_height: 34, row_id: "task-1", shell_icon: "", state_icon: "transferring",
            status: "传输中", state: TaskState.Transferring, status_note: "" }])
        var windows = [
            small_window(request_component, { request_id: "lan-recv:1", peer_name: "Alice", summary: "1 个文件：a.txt" }),
            small_window(quit_component),
            small_window(announcement_component, { announcement_title: "T", content: "C", priority_label: "" }),
            tasks
        ]
        report(cut_in_every_language(windows, "small windows"))
    }
}
