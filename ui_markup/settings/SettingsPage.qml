import QtQuick
import QtQuick.Controls
import Kavri
import "SettingsStyle.js" as Style

// The Settings page: one vertically scrolling column of the header and seven cards. It holds no
// setting of its own: every value is a property of the main window, every action one of its
// callbacks. The column is 16 px narrower than the page, clear of the 14 px scroll bar.
ScrollView {
    id: page
    objectName: "settings_scroll_view"
    property var window_root
    // Size protocol of the content column: no height of its own, no maximum.
    property real maximum_height: Infinity
    implicitHeight: 0
    implicitWidth: 0
    readonly property real column_width: Math.max(width - 16, 0)
    contentWidth: column_width
    contentHeight: column.height
    clip: true

    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    ScrollBar.vertical: ScrollBar {
        objectName: "settings_vertical_scroll_bar"
        parent: page
        x: page.width - 14
        y: 0
        width: 14
        height: page.height
        policy: ScrollBar.AsNeeded
    }

    Item {
        id: column
        objectName: "settings_column"
        width: page.column_width
        readonly property var layout: Style.stack(0, [header.implicitHeight, device.implicitHeight, receive.implicitHeight,
            appearance.implicitHeight, filter.implicitHeight, network.implicitHeight, advanced.implicitHeight, 92], 16)
        height: layout.end

        SettingsHeader { id: header; window_root: page.window_root; width: column.width; y: column.layout.tops[0]; height: implicitHeight }
        SettingsDeviceCard { id: device; window_root: page.window_root; width: column.width; y: column.layout.tops[1]; height: implicitHeight }
        ReceiveCard { id: receive; window_root: page.window_root; width: column.width; y: column.layout.tops[2]; height: implicitHeight }
        AppearanceCard { id: appearance; window_root: page.window_root; width: column.width; y: column.layout.tops[3]; height: implicitHeight }
        FolderFilterCard { id: filter; window_root: page.window_root; width: column.width; y: column.layout.tops[4]; height: implicitHeight }
        NetworkCard { id: network; window_root: page.window_root; width: column.width; y: column.layout.tops[5]; height: implicitHeight }
        AdvancedCard { id: advanced; window_root: page.window_root; width: column.width; y: column.layout.tops[6]; height: implicitHeight }
        AboutCard { id: about; window_root: page.window_root; width: column.width; y: column.layout.tops[7]; height: 92 }
    }
}
