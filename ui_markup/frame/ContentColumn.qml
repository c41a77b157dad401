import QtQuick
import Kavri
import "../js/BoxLayout.js" as BoxLayout

// The right column: at most one server banner, the current page (and the send bar on the Send
// page) and the footer, stacked with explicit geometry so the page takes all spare height.
Rectangle {
    id: column
    objectName: "ContentColumn"
    property var window_root
    readonly property bool dark: window_root.dark_mode
    readonly property string page: window_root.current_page
    readonly property real inner_width: width - 36
    readonly property real tasks_face_x: footer.x + footer.tasks_face_x
    readonly property real tasks_face_y: footer.y + footer.tasks_face_y
    color: dark ? Theme.window_background(true) : page === "settings" ? Theme.settings_background : Theme.window_background(false)

    readonly property bool unavailable_shown: window_root.server_unavailable
    readonly property bool backup_shown: !window_root.server_unavailable && window_root.server_backup_active
    readonly property Item page_item: [send_page, receive_page, history_page, help_page, settings_page].find(slot => slot.active) || null

    // Cells in order: banner, page, send bar, footer; only the present ones take part.
    readonly property var arrangement: {
        var cells = []
        var names = []
        if (unavailable_shown || backup_shown) {
            cells.push(BoxLayout.fixed(38))
            names.push("banner")
        }
        if (page_item) {
            var content = page_item.item
            cells.push(BoxLayout.cell(50, content ? content.implicitHeight : 0, content ? content.maximum_height : Infinity, 1))
            names.push("page")
        }
        if (send_bar.active) {
            cells.push(BoxLayout.fixed(56))
            names.push("send_bar")
        }
        cells.push(BoxLayout.fixed(42))
        names.push("footer")
        var sizes = BoxLayout.sizes(height - 16, cells, 8)
        var starts = BoxLayout.starts(16, sizes, 8)
        var result = {}
        for (var i = 0; i < names.length; ++i)
            result[names[i]] = { y: starts[i], height: sizes[i] }
        return result
    }

    ServerStatusBanner {
        objectName: "server_unavailable_banner"
        visible: column.unavailable_shown
        x: 18
        y: visible && column.arrangement.banner ? column.arrangement.banner.y : 0
        width: column.inner_width
        dark: column.dark
        text: qsTr("服务器无法连接，请检查网络或稍后重试")
        light_colors: Theme.unavailable_banner_light
        dark_colors: Theme.unavailable_banner_dark
    }

    ServerStatusBanner {
        objectName: "backup_server_banner"
        visible: column.backup_shown
        x: 18
        y: visible && column.arrangement.banner ? column.arrangement.banner.y : 0
        width: column.inner_width
        dark: column.dark
        text: qsTr("主服务器暂时故障并在修复中，已自动切换到备用服务器，文件收发正常，部分功能可能受到影响或出现延时")
        light_colors: Theme.backup_banner_light
        dark_colors: Theme.backup_banner_dark
    }

    PageSlot { id: send_page; name: "SendPage"; active: column.page === "send"; arrangement: column.arrangement; sourceComponent: SendPage { window_root: column.window_root } }
    Loader {
        id: send_bar
        objectName: "send_bar_slot"
        active: column.page === "send"
        x: 18
        y: active && column.arrangement.send_bar ? column.arrangement.send_bar.y : 0
        width: column.inner_width
        height: 56
        sourceComponent: SendBar { window_root: column.window_root }
    }
    PageSlot { id: receive_page; name: "ReceivePage"; active: column.page === "receive"; arrangement: column.arrangement; sourceComponent: ReceivePage { window_root: column.window_root } }
    PageSlot { id: history_page; name: "HistoryPage"; active: column.page === "history"; arrangement: column.arrangement; sourceComponent: HistoryPage { window_root: column.window_root } }
    PageSlot { id: help_page; name: "HelpPage"; active: column.page === "help"; arrangement: column.arrangement; sourceComponent: HelpPage { objectName: "HelpPage"; window_root: column.window_root } }
    PageSlot { id: settings_page; name: "settings_scroll_view"; active: column.page === "settings"; arrangement: column.arrangement; sourceComponent: SettingsPage { window_root: column.window_root } }

    MainFooter {
        id: footer
        window_root: column.window_root
        x: 18
        y: column.arrangement.footer.y
        width: column.inner_width
        height: 42
    }
}
