import QtQuick
import Kavri
import "../js/Colors.js" as Colors

// The type tile of an item: a pale rounded square with a line glyph, coloured by kind and
// by the extension of the item's name.
Item {
    id: tile
    property string kind: ""
    property string name: ""
    property color accent: "transparent"
    readonly property string lower_name: name.toLowerCase()
    readonly property string glyph: kind === "text" ? "text" : kind === "batch" ? "batch" : kind === "image" ? "image" : kind === "folder" ? "folder" : "document"
    readonly property color tile_color: kind === "text" ? Theme.attachment_teal_tile
        : kind === "batch" ? Theme.attachment_teal_tile
        : ends_with(".ico") ? Theme.attachment_image_tile
        : ends_with(".txt") ? Theme.attachment_teal_tile
        : ends_with(".pptx") ? Theme.attachment_slides_tile
        : ends_with(".mp4") ? Theme.attachment_video_tile
        : kind === "image" ? Theme.attachment_image_tile
        : ends_with(".exe") ? Theme.attachment_program_tile
        : kind === "folder" ? Theme.attachment_folder_tile
        : Theme.attachment_program_tile
    readonly property color glyph_color: kind === "text" ? accent
        : kind === "batch" ? accent
        : ends_with(".ico") ? Theme.attachment_image
        : kind === "image" ? Theme.attachment_image
        : ends_with(".txt") ? Theme.attachment_text
        : ends_with(".pptx") ? Theme.attachment_slides
        : ends_with(".mp4") ? Theme.attachment_video
        : ends_with(".exe") ? Theme.attachment_program
        : kind === "file" ? Theme.attachment_program
        : Theme.attachment_other
    function ends_with(suffix) { return lower_name.endsWith(suffix) }
    width: 24
    height: 24

    Rectangle {
        objectName: "tile"
        width: 24
        height: 24
        radius: 6
        border.width: 0
        color: tile.tile_color
    }
    Image {
        objectName: "glyph"
        x: 4
        y: 4
        width: 16
        height: 16
        sourceSize: Qt.size(16, 16)
        source: Colors.glyph(tile.glyph, tile.glyph_color)
        opacity: tile.glyph_color.a
        Accessible.role: Accessible.Graphic
    }
}
