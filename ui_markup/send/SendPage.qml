import QtQuick
import QtQuick.Controls
import Kavri

// The Send page: title, first-use guide, the content panel and the device panel, stacked in a
// scroll view that scrolls vertically only when the column does not fit. It keeps nothing of
// its own: what the user composed lives in the main window.
Item {
    id: page
    objectName: "SendPage"
    property var window_root
    // The page slot's contract: no preferred height of its own, no maximum.
    property real maximum_height: Infinity
    implicitHeight: 0
    readonly property bool dark: window_root.dark_mode
    readonly property bool guide_shown: !window_root.send_quick_guide_dismissed
    readonly property real panel_width: window_root.width - 236
    readonly property real guide_y: title.implicitHeight + 8
    readonly property real content_y: guide_y + (guide_shown ? guide_slot.height + 8 : 0)
    readonly property real device_y: content_y + content_panel.height + 8
    readonly property real column_height: device_y + device_panel.height

    ScrollView {
        id: scroll
        objectName: "page_scroll_view"
        x: 0
        y: 0
        width: page.width
        height: page.height
        contentWidth: page.window_root.width - 224
        contentHeight: Math.max(scroll.height, page.column_height)
        ScrollBar.horizontal.policy: ScrollBar.AsNeeded
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        Item {
            id: column
            objectName: "page_column"
            x: 0
            y: 0
            width: page.window_root.width - 224
            height: Math.max(scroll.height, page.column_height)

            Text {
                id: title
                objectName: "page_title"
                x: 0
                y: 0
                width: page.panel_width
                height: implicitHeight
                text: qsTr("发送")
                textFormat: Text.PlainText
                font.pixelSize: 22
                font.weight: 600
                color: Theme.primary_text(page.dark)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Loader {
                id: guide_slot
                objectName: "quick_guide_slot"
                active: page.guide_shown
                visible: active
                x: 0
                y: page.guide_y
                sourceComponent: SendQuickGuide { window_root: page.window_root }
            }
            SendContentPanel {
                id: content_panel
                window_root: page.window_root
                x: 0
                y: page.content_y
            }
            SendDevicePanel {
                id: device_panel
                window_root: page.window_root
                x: 0
                y: page.device_y
            }
        }
    }
}
