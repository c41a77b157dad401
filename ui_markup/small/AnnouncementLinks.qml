import QtQuick
import Kavri

// The related links of an announcement: a caption and one link button per row, each raising
// the row's address as it is at the moment of the click.
Item {
    id: block
    objectName: "AnnouncementLinks"
    property var links: null
    property bool dark_mode: false
    property color accent_color: Theme.default_accent
    signal open_link(string url)
    height: 58
    // Room for the caption and one row; further rows would lie over the footer.
    clip: true

    WindowText {
        objectName: "links_caption"
        width: block.width
        height: 16
        text: qsTr("相关链接")
        font.pixelSize: 11
        font.weight: 600
        color: Theme.secondary_text(block.dark_mode)
        maximumLineCount: 1
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignTop
    }
    Repeater {
        model: block.links
        AnnouncementLinkButton {
            required property int index
            required property var model
            objectName: "link_button_" + index
            y: 20 + 42 * index
            width: block.width
            height: 38
            label: model.label
            accent: block.accent_color
            dark_mode: block.dark_mode
            onClicked: block.open_link(model.url)
        }
    }
}
