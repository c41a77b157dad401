import QtQuick
import QtTest
import Kavri

// In every language the main window's fixed texts fit where they stand: a longer translation
// wraps or its element grows, and none is elided or runs out of its box.
TestCase {
    id: test_case
    name: "LanguageFit"
    when: windowShown

    // Every case ends in the source language, whatever it switched to, so later files see Chinese.
    function cleanup() { probe.select_language("zh_CN") }

    Component { id: app_component; AppWindow {} }

    function shown(item) {
        for (var p = item; p; p = p.parent)
            if (p.visible === false || p.opacity === 0)
                return false
        return true
    }

    // The shown texts that are cut: elided, or on one line wider than their box (a pixel or two of
    // a centred text's side bearings excepted).
    function cut_texts(root) {
        var found = []
        function walk(item) {
            if (!item)
                return
            if (item.truncated !== undefined && typeof item.text === "string" && item.text.length > 0 && shown(item)) {
                var overflows = item.wrapMode === Text.NoWrap && item.width > 0 && item.contentWidth > item.width + 3
                if (item.truncated || overflows)
                    found.push("\"" + item.text + "\" (" + (item.objectName || item.parent.objectName) + ", "
                               + Math.round(item.contentWidth) + " px in " + Math.round(item.width) + ")")
            }
            for (var i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(root)
        return found
    }

    function test_pages_data() {
        return ["send", "receive", "history", "help", "settings"].map(function (page) { return { tag: page, page: page } })
    }

    function test_pages(data) {
        // The Settings page is shown whole, without its scroll.
        var w = createTemporaryObject(app_component, null, {
            width: 1160, height: data.page === "settings" ? 2600 : 790, visible: true, current_page: data.page,
            theme: "light", update_supported: true, tray_supported: true, transfer_logs_available: true })
        verify(w !== null)
        var cut = []
        for (var code of ["zh_CN", "en", "de", "es", "fr", "it", "ja", "ko"]) {
            verify(probe.select_language(code))
            waitForRendering(w.contentItem)
            for (var text of cut_texts(w.contentItem))
                cut.push(code + ": " + text)
        }
        compare(cut, [])
    }
}
