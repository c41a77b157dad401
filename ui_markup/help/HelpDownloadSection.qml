import QtQuick
import Kavri
import "Site.js" as Site

// Where to get the client for other devices: heading, description and one button per platform,
// each (W − 298) / 5 wide, 8 apart, the last 30 px of the row empty. A button asks the window to
// open the product's download page with its platform's fragment.
Item {
    id: section
    objectName: "HelpDownloadSection"
    property var window_root
    readonly property bool dark: window_root.dark_mode
    readonly property real button_width: (window_root.width - 298) / 5
    readonly property real row_top: heading.need + 3 + description.need + 10
    readonly property real height_need: row_top + 82

    width: window_root.width - 236

    HelpText {
        id: heading
        objectName: "download_heading"
        x: 0
        y: 0
        width: section.width
        height: need
        text: qsTr("客户端下载")
        font.pixelSize: 18
        font.weight: 600
        color: Theme.primary_text(section.dark)
    }
    HelpText {
        id: description
        objectName: "download_description"
        x: 0
        y: heading.need + 3
        width: section.width
        height: need
        text: qsTr("选择你的设备平台，前往对应下载页面。")
        font.pixelSize: 12
        color: Theme.secondary_text(section.dark)
    }
    Item {
        objectName: "download_row"
        x: 0
        y: section.row_top
        width: section.width
        height: 82
        HelpPlatformButton {
            objectName: "HelpPlatformButton_windows"
            readonly property string address: Site.download_page + "#windows"
            window_root: section.window_root
            x: 0 * (section.button_width + 8)
            y: 0
            width: section.button_width
            label: qsTr("PC 版")
            glyphs: [{ glyph: "platform_windows", width: 28, height: 28 }]
            onClicked: section.window_root.open_download_url(address)
        }
        HelpPlatformButton {
            objectName: "HelpPlatformButton_linux"
            readonly property string address: Site.download_page + "#linux"
            window_root: section.window_root
            x: 1 * (section.button_width + 8)
            y: 0
            width: section.button_width
            label: qsTr("Linux 版")
            glyphs: [{ glyph: "platform_linux", width: 28, height: 28 }]
            onClicked: section.window_root.open_download_url(address)
        }
        HelpPlatformButton {
            objectName: "HelpPlatformButton_macos"
            readonly property string address: Site.download_page + "#macos"
            window_root: section.window_root
            x: 2 * (section.button_width + 8)
            y: 0
            width: section.button_width
            label: qsTr("macOS 版")
            glyphs: [{ glyph: "platform_macos", width: 28, height: 28 }]
            onClicked: section.window_root.open_download_url(address)
        }
        HelpPlatformButton {
            objectName: "HelpPlatformButton_android"
            readonly property string address: Site.download_page + "#android"
            window_root: section.window_root
            x: 3 * (section.button_width + 8)
            y: 0
            width: section.button_width
            label: qsTr("Android 版")
            glyphs: [{ glyph: "platform_android", width: 28, height: 28 }]
            onClicked: section.window_root.open_download_url(address)
        }
        HelpPlatformButton {
            objectName: "HelpPlatformButton_ios"
            readonly property string address: Site.download_page + "#ios"
            window_root: section.window_root
            x: 4 * (section.button_width + 8)
            y: 0
            width: section.button_width
            label: qsTr("iPad / iPhone 版")
            glyphs: [{ glyph: "platform_tablet", width: 22, height: 25 }, { glyph: "platform_phone", width: 15, height: 25 }]
            onClicked: section.window_root.open_download_url(address)
        }
    }
}
