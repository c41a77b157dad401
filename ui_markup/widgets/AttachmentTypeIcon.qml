import QtQuick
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
    readonly property color tile_color: kind === "text" ? "#f0faf8"
        : kind === "batch" ? "#f0faf8"
        : ends_with(".ico") ? "#fffbeb"
        : ends_with(".txt") ? "#f0faf8"
        : ends_with(".pptx") ? "#fff7ed"
        : ends_with(".mp4") ? "#fff1f2"
        : kind === "image" ? "#fffbeb"
        : ends_with(".exe") ? "#eef2ff"
        : kind === "folder" ? "#f9fafb"
        : "#eef2ff"
    readonly property color glyph_color: kind === "text" ? accent
        : kind === "batch" ? accent
        : ends_with(".ico") ? "#d97706"
        : kind === "image" ? "#d97706"
        : ends_with(".txt") ? "#0f766e"
        : ends_with(".pptx") ? "#ea580c"
        : ends_with(".mp4") ? "#e11d48"
        : ends_with(".exe") ? "#4f46e5"
        : kind === "file" ? "#4f46e5"
        : "#6b7280"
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
