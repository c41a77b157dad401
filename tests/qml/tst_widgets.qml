import QtQuick
import QtTest
import Kavri

// The program's own widgets: glyph keys, colours, tooltips, dash counts and drag clamping.
// They are created on a visible stage; the test case itself is not drawn.
Item {
width: 1000
height: 600

Item {
    id: stage
    width: 1000
    height: 600
}

TestCase {
    id: test_case
    name: "Widgets"
    when: windowShown

    Component { id: file_icon; FileRowIcon {} }
    Component { id: tile; AttachmentTypeIcon {} }
    Component { id: direction_icon; TransferDirectionIcon {} }
    Component { id: method_icon; TransferMethodIcon {} }
    Component { id: status_icon; TransferStatusIcon {} }
    Component { id: dashed; DashedCardBorder {} }
    Component { id: drag_handle; ModalDragHandle {} }
    Component { id: link_button; AnnouncementLinkButton {} }
    Component { id: signal_spy; SignalSpy {} }

    function test_attachment_tile_data() {
        return [
            { tag: "clipboard image", kind: "clipboard-image", name: "", glyph: "document", tile: "#eef2ff", color: "#6b7280", label: "图片" },
            { tag: "txt file", kind: "file", name: "Notes.TXT", glyph: "document", tile: "#f0faf8", color: "#0f766e", label: "文件" },
            { tag: "mp4 image", kind: "image", name: "clip.mp4", glyph: "image", tile: "#fff1f2", color: "#d97706", label: "图片" },
            { tag: "folder", kind: "folder", name: "Photos", glyph: "folder", tile: "#f9fafb", color: "#6b7280", label: "文件夹" },
            { tag: "unknown", kind: "", name: "a.bin", glyph: "document", tile: "#eef2ff", color: "#6b7280", label: "文件" },
            { tag: "plain file", kind: "file", name: "a.bin", glyph: "document", tile: "#eef2ff", color: "#4f46e5", label: "文件" },
            { tag: "text", kind: "text", name: "Notes", glyph: "text", tile: "#f0faf8", color: "#123456", label: "文本内容" },
            { tag: "batch", kind: "batch", name: "x", glyph: "batch", tile: "#f0faf8", color: "#123456", label: "多个文件" }
        ]
    }

    function test_attachment_tile(data) {
        var icon = createTemporaryObject(file_icon, stage, { kind: data.kind, name: data.name, accent: "#123456", height: 34 })
        var t = findChild(icon, "tile_slot").item
        compare(t.glyph, data.glyph)
        verify(Qt.colorEqual(t.tile_color, data.tile))
        verify(Qt.colorEqual(t.glyph_color, data.color))
        compare(icon.tooltip_text, data.label + "\uff1a" + data.name)
    }

    function test_file_icon_slots() {
        var icon = createTemporaryObject(file_icon, stage, { kind: "file", height: 22 })
        compare(findChild(icon, "tile_slot").y, -1)
        compare(findChild(icon, "icon_slot").item, null)
        icon.has_icon = true
        compare(findChild(icon, "icon_slot").y, 1)
        verify(findChild(icon, "icon_slot").item !== null)
        compare(findChild(icon, "tile_slot").active, false)
    }

    function test_tooltip_delay() {
        var icon = createTemporaryObject(file_icon, stage, { kind: "text", name: "*note*_v2", x: 100, y: 100 })
        var tip = findChild(icon, "tooltip")
        mouseMove(icon, 10, 10)
        wait(200)
        mouseMove(stage, 5, 5)
        wait(400)
        verify(!tip.shown)
        mouseMove(icon, 10, 10)
        tryVerify(function() { return tip.shown }, 1500)
        compare(findChild(tip, "tooltip_popup").y, 18)
        mouseMove(stage, 5, 5)
        tryVerify(function() { return !tip.shown })
    }

    // The glyphs of history entries and task cards show their tooltip only once the pointer has
    // rested 500 ms: moving over the glyph before that starts the wait again.
    function test_glyph_tooltip_waits_for_rest_data() {
        return [
            { tag: "direction", component: direction_icon, props: { direction: "sent" } },
            { tag: "method", component: method_icon, props: { route: Route.Direct } },
            { tag: "status", component: status_icon, props: { status: "success" } }
        ]
    }

    function test_glyph_tooltip_waits_for_rest(data) {
        var props = data.props
        props.x = 300
        props.y = 300
        var icon = createTemporaryObject(data.component, stage, props)
        var tip = findChild(icon, "tooltip")
        mouseMove(stage, 5, 5)
        // Seven moves 200 ms apart: 1.4 s over the glyph, never 500 ms at rest.
        for (var i = 0; i < 7; ++i) {
            mouseMove(icon, 3 + 2 * i, 9)
            wait(200)
            verify(!tip.shown, "shown while the pointer still moved, after move " + i)
        }
        var rested = Date.now()
        tryVerify(function() { return tip.shown }, 1500)
        verify(Date.now() - rested >= 200, "shown " + (Date.now() - rested) + " ms after the last move")
        mouseMove(stage, 5, 5)
        tryVerify(function() { return !tip.shown })
    }

    function test_direction_data() {
        return [
            { tag: "sent", direction: "sent", glyph: "send", tip: "发送方向：数据由本机发送。" },
            { tag: "Sent", direction: "Sent", glyph: "receive", tip: "接收方向：数据由本机接收。" },
            { tag: "received", direction: "received", glyph: "receive", tip: "接收方向：数据由本机接收。" }
        ]
    }

    function test_direction(data) {
        var icon = createTemporaryObject(direction_icon, stage, { direction: data.direction, color: "#4a6fa5" })
        compare(icon.glyph, data.glyph)
        compare(icon.tooltip_text, data.tip)
        compare(icon.source.toString(), "image://glyph/" + data.glyph + "/4a6fa5")
    }

    function test_method_data() {
        return [
            { tag: "staging", route: Route.Staging, glyph: "method_staging", tip: "发送到暂存" },
            { tag: "direct", route: Route.Direct, glyph: "method_p2p", tip: "P2P 直连：设备之间直接传输。" },
            { tag: "relay", route: Route.Relay, glyph: "method_relay", tip: "中继传输：通过中继节点转发。" },
            { tag: "connecting", route: Route.Connecting, glyph: "method_unknown", tip: "传输方式未知：记录中没有保存连接方式。" },
            { tag: "unknown", route: Route.Unknown, glyph: "method_unknown", tip: "传输方式未知：记录中没有保存连接方式。" }
        ]
    }

    function test_method(data) {
        var icon = createTemporaryObject(method_icon, stage, { route: data.route })
        compare(icon.glyph, data.glyph)
        compare(icon.tooltip_text, data.tip)
    }

    function test_status_data() {
        return [
            { tag: "success", status: "success", glyph: "status_success" },
            { tag: "failed", status: "failed", glyph: "status_failed" },
            { tag: "transferring", status: "transferring", glyph: "status_transferring" },
            { tag: "waiting", status: "waiting", glyph: "status_waiting" },
            { tag: "cancelled", status: "cancelled", glyph: "status_waiting" }
        ]
    }

    function test_status(data) {
        var icon = createTemporaryObject(status_icon, stage, { status: data.status })
        compare(icon.glyph, data.glyph)
        compare(icon.width, 18)
        compare(icon.height, 18)
    }

    function visible_dashes(border, name) {
        var n = 0
        for (var i = 0; i < border.children.length; ++i) {
            var c = border.children[i]
            if (c.objectName === name && c.visible)
                ++n
        }
        return n
    }

    function test_dash_counts_data() {
        return [
            { tag: "10 wide", w: 10, h: 110, top: 0, left: 17 },
            { tag: "11 wide", w: 11, h: 10, top: 1, left: 0 },
            { tag: "60 wide", w: 60, h: 60, top: 9, left: 9 },
            { tag: "card", w: 120, h: 110, top: 18, left: 17 },
            { tag: "200 wide", w: 200, h: 200, top: 18, left: 18 }
        ]
    }

    function test_dash_counts(data) {
        var border = createTemporaryObject(dashed, stage, { width: data.w, height: data.h })
        compare(visible_dashes(border, "dash_top"), data.top)
        compare(visible_dashes(border, "dash_bottom"), data.top)
        compare(visible_dashes(border, "dash_left"), data.left)
        compare(visible_dashes(border, "dash_right"), data.left)
    }

    function test_dash_colour_fades() {
        var border = createTemporaryObject(dashed, stage, { width: 120, height: 110, dash_color: "#e7e9ed" })
        var dash = null
        for (var i = 0; i < border.children.length && !dash; ++i)
            if (border.children[i].objectName === "dash_top") dash = border.children[i]
        verify(Qt.colorEqual(dash.color, "#e7e9ed"))
        border.dash_color = "#3b4a53"
        wait(100)
        verify(!Qt.colorEqual(dash.color, "#3b4a53"))
        tryVerify(function() { return Qt.colorEqual(dash.color, "#3b4a53") }, 1500)
    }

    function test_drag_clamping_data() {
        return [
            { tag: "inside", area: 1000, dx: 30, dy: 20, x: 130, y: 120 },
            { tag: "far right", area: 1000, dx: 900, dy: 0, x: 570, y: 100 },
            { tag: "far left", area: 1000, dx: -500, dy: -500, x: 0, y: 0 },
            { tag: "area narrower than card", area: 300, dx: 10, dy: 0, x: 0, y: 100 }
        ]
    }

    function test_drag_clamping(data) {
        var handle = createTemporaryObject(drag_handle, stage, { area_width: data.area, area_height: 500, dialog_width: 430, dialog_height: 178, dialog_x: 100, dialog_y: 100 })
        handle.x = Qt.binding(function() { return handle.dialog_x })
        handle.y = Qt.binding(function() { return handle.dialog_y })
        mousePress(handle, 10, 10)
        verify(handle.dragging)
        mouseMove(handle, 10 + data.dx, 10 + data.dy)
        compare(handle.dialog_x, data.x)
        compare(handle.dialog_y, data.y)
        mouseRelease(handle, handle.mouseX, handle.mouseY)
        verify(!handle.dragging)
    }

    function test_right_button_does_not_drag() {
        var handle = createTemporaryObject(drag_handle, stage, { area_width: 1000, area_height: 500, dialog_width: 430, dialog_height: 178 })
        mousePress(handle, 10, 10, Qt.RightButton)
        verify(!handle.dragging)
        mouseRelease(handle, 10, 10, Qt.RightButton)
    }

    function test_link_button() {
        var button = createTemporaryObject(link_button, stage, { width: 200, label: "查看详情", dark_mode: true })
        var spy = createTemporaryObject(signal_spy, test_case, { target: button, signalName: "clicked" })
        verify(Qt.colorEqual(button.color, "transparent"))
        mouseMove(button, 20, 10)
        verify(Qt.colorEqual(button.color, "#293840"))
        button.dark_mode = false
        verify(Qt.colorEqual(button.color, "#eef5f4"))
        mouseClick(button)
        compare(spy.count, 1)
    }
}
}
