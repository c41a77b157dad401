import QtQuick
import QtQuick.Controls
import Kavri

// The History page: header, the toolbar (direction tabs, search, management toggle), the
// management bar while managing, and either the list of entries or the empty state. Everything
// shown comes from the window; actions are the window's callbacks.
Item {
    id: page
    objectName: "HistoryPage"
    property var window_root: null
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property bool managing: window_root ? window_root.history_management : false
    readonly property int row_count: rows.count
    // A window too narrow for the tabs, a search field that shows its whole hint (100 px at
    // least) and the manage toggle on one row gives the search field a row of its own below them.
    readonly property bool search_below: toolbar.width < filter_tabs.width + manage_toggle.width + 16
        + Math.max(100, Math.ceil(search_hint.advanceWidth) + search_field.leftPadding + 34 + 4)
    readonly property real controls_height: (managing ? 80 : 36) + (search_below ? 44 : 0)
    readonly property real lower_y: header.height + 4 + 12 + 4 + controls_height + 4

    // The page slot's size protocol: header, gap, controls and at least 50 px for the list.
    property real maximum_height: Infinity
    implicitHeight: lower_y + 50

    ModelRowCount {
        id: rows
        model: page.window_root ? page.window_root.history_items : null
    }

    Column {
        id: header
        objectName: "page_header"
        width: page.width
        spacing: 3
        Text {
            objectName: "page_title"
            width: parent.width
            text: qsTr("历史记录")
            textFormat: Text.PlainText
            font.pixelSize: 22
            font.weight: 600
            color: Theme.primary_text(page.dark)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "page_subtitle"
            width: parent.width
            text: qsTr("按日期浏览发送与接收记录")
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.secondary_text(page.dark)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Rectangle {
        objectName: "header_gap"
        y: header.height + 4
        width: page.width
        height: 12
        color: "transparent"
    }
    Rectangle {
        id: controls
        objectName: "controls_area"
        y: header.height + 4 + 12 + 4
        width: page.width
        height: page.controls_height
        color: "transparent"

        Item {
            id: toolbar
            objectName: "toolbar_row"
            width: parent.width
            height: 36
            readonly property real search_width: page.search_below ? width : width - filter_tabs.width - manage_toggle.width - 16

            HistoryFilterTabs {
                id: filter_tabs
                window_root: page.window_root
                x: 0
            }
            TextMetrics {
                id: search_hint
                font: search_field.font
                text: search_field.placeholderText
            }
            HistorySearchField {
                id: search_field
                window_root: page.window_root
                x: page.search_below ? 0 : filter_tabs.width + 8
                y: page.search_below ? 44 : 0
                width: toolbar.search_width
                height: 36
            }
            HistoryManageToggle {
                id: manage_toggle
                window_root: page.window_root
                x: page.search_below ? toolbar.width - width : filter_tabs.width + 8 + toolbar.search_width + 8
            }
        }
        Loader {
            objectName: "management_bar_slot"
            active: page.managing
            visible: active
            y: page.search_below ? 88 : 44
            width: parent.width
            height: 36
            sourceComponent: HistoryManagementBar {
                window_root: page.window_root
                visible_count: page.row_count
            }
        }
    }
    Loader {
        objectName: "empty_state_slot"
        active: page.row_count === 0
        visible: active
        y: page.lower_y
        width: page.width
        height: Math.max(0, page.height - page.lower_y)
        sourceComponent: HistoryEmptyState { window_root: page.window_root }
    }
    Loader {
        objectName: "history_list_slot"
        active: page.row_count > 0
        visible: active
        y: page.lower_y
        width: Math.max(50, page.width)
        height: Math.max(50, page.height - page.lower_y)
        sourceComponent: ListView {
            id: list
            objectName: "history_list"
            clip: true
            model: page.window_root ? page.window_root.history_items : null
            contentWidth: page.width - 48
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: false
            ScrollBar.vertical: ScrollBar { objectName: "vertical_scroll_bar"; policy: ScrollBar.AsNeeded }
            ScrollBar.horizontal: ScrollBar { objectName: "horizontal_scroll_bar"; policy: ScrollBar.AsNeeded }
            Accessible.role: Accessible.List
            delegate: HistoryEntryCard {
                required property var model
                required property int index
                window_root: page.window_root
                row: model
                row_index: index
            }
        }
    }
}
