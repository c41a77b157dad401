import QtQuick
import Kavri
import QtQuick.Controls
import "../js/BoxLayout.js" as BoxLayout

// The Help page: a vertically scrolling column of fixed content (header, scenario guide, section
// heading, network explanation, transfer-flow banner, downloads). Every width comes from the
// window's width W alone: the page W − 208, the column W − 224, each block W − 236. The guide and
// the explanation are stacked while W − 208 < 760 and side by side from there on.
Item {
    id: page
    property var window_root
    // The column of the main window gives the page all spare height.
    property real maximum_height: Infinity
    implicitHeight: 0

    readonly property real window_width: window_root.width
    readonly property bool dark: window_root.dark_mode
    readonly property bool narrow: window_width - 208 < 760
    readonly property real block_width: window_width - 236

    readonly property real guide_height: narrow_guide.item ? narrow_guide.item.height_need : wide_guide.item ? wide_guide.item.height_need : 0
    readonly property real network_height: narrow_network.item ? narrow_network.item.height_need : wide_network.item ? wide_network.item.height_need : 0
    readonly property real heading_height: heading_text.need + 4 + subheading_text.need
    // 42 while the banner's text fits on one line; a wrapped text keeps 12 px above and below.
    readonly property real banner_height: Math.max(42, banner_text.need + 24)
    readonly property real download_height: downloads.height_need
    // The seven blocks top down, 14 px apart; the empty slot of each pair takes no room.
    readonly property var block_heights: [title.need, subtitle.need, guide_height, heading_height, network_height, banner_height, download_height]
    readonly property var block_tops: BoxLayout.starts(0, block_heights, 14)
    readonly property real column_need: block_heights.reduce((sum, h) => sum + h, 0) + 6 * 14

    Flickable {
        id: view
        objectName: "help_scroll_view"
        x: 0
        y: 0
        width: page.window_width - 208
        height: page.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: page.window_width - 224
        contentHeight: Math.max(height, page.column_need)
        ScrollBar.vertical: ScrollBar { objectName: "help_scroll_bar" }

        Item {
            objectName: "help_column"
            x: 0
            y: 0
            width: view.contentWidth
            height: view.contentHeight

            HelpText {
                id: title
                objectName: "help_title"
                x: 0
                y: page.block_tops[0]
                width: page.block_width
                height: need
                text: qsTr("帮助")
                font.pixelSize: 22
                font.weight: 600
                color: Theme.primary_text(page.dark)
            }
            HelpText {
                id: subtitle
                objectName: "help_subtitle"
                x: 0
                y: page.block_tops[1]
                width: page.block_width
                height: need
                text: qsTr("根据你和对方的网络关系，选择适合的连接方式。")
                font.pixelSize: 12
                color: Theme.secondary_text(page.dark)
            }
            Loader {
                id: narrow_guide
                objectName: "scenario_guide_narrow_slot"
                active: page.narrow
                visible: active
                x: 0
                y: page.block_tops[2]
                width: page.block_width
                height: page.guide_height
                sourceComponent: HelpScenarioGuide { window_root: page.window_root; wide: false }
            }
            Loader {
                id: wide_guide
                objectName: "scenario_guide_wide_slot"
                active: !page.narrow
                visible: active
                x: 0
                y: page.block_tops[2]
                width: page.block_width
                height: page.guide_height
                sourceComponent: HelpScenarioGuide { window_root: page.window_root; wide: true }
            }
            Item {
                objectName: "section_heading"
                x: 0
                y: page.block_tops[3]
                width: page.block_width
                height: page.heading_height
                HelpText {
                    id: heading_text
                    objectName: "section_heading_text"
                    x: 0
                    y: 0
                    width: page.block_width
                    height: need
                    text: qsTr("为什么传得快，也更安全")
                    font.pixelSize: 18
                    font.weight: 600
                    color: Theme.primary_text(page.dark)
                }
                HelpText {
                    id: subheading_text
                    objectName: "section_subheading_text"
                    x: 0
                    y: heading_text.need + 4
                    width: page.block_width
                    height: need
                    text: qsTr("自动选择传输路径，并对文件内容加密。")
                    font.pixelSize: 12
                    color: Theme.secondary_text(page.dark)
                }
            }
            Loader {
                id: narrow_network
                objectName: "network_narrow_slot"
                active: page.narrow
                visible: active
                x: 0
                y: page.block_tops[4]
                width: page.block_width
                height: page.network_height
                sourceComponent: HelpNetworkExplanation { window_root: page.window_root; wide: false }
            }
            Loader {
                id: wide_network
                objectName: "network_wide_slot"
                active: !page.narrow
                visible: active
                x: 0
                y: page.block_tops[4]
                width: page.block_width
                height: page.network_height
                sourceComponent: HelpNetworkExplanation { window_root: page.window_root; wide: true }
            }
            Rectangle {
                objectName: "flow_banner"
                x: 0
                y: page.block_tops[5]
                width: page.block_width
                height: page.banner_height
                radius: 10
                color: Theme.panel(page.dark)
                border.width: 1
                border.color: Theme.hairline(page.dark)
                HelpText {
                    id: banner_text
                    objectName: "flow_banner_text"
                    x: 14
                    y: 0
                    width: page.window_width - 264
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("传输流程：准备内容 → 对方确认 → 开始传输")
                    font.pixelSize: 12
                    color: Theme.primary_text(page.dark)
                }
            }
            HelpDownloadSection {
                id: downloads
                window_root: page.window_root
                x: 0
                y: page.block_tops[6]
                height: height_need
            }
        }
    }
}
