import QtQuick
import Kavri

// The icon at the start of an item row: the system's file-type icon when the host has one,
// otherwise the program's type tile; the tooltip names the type and the item.
Item {
    id: widget
    property string kind: ""
    property string name: ""
    property url icon: ""
    property bool has_icon: false
    property color accent: "transparent"
    readonly property string type_label: kind === "folder" ? qsTr("文件夹")
        : kind === "image" || kind === "clipboard-image" ? qsTr("图片")
        : kind === "text" ? qsTr("文本内容")
        : kind === "batch" ? qsTr("多个文件")
        : qsTr("文件")
    readonly property string tooltip_text: type_label + "\uff1a" + name
    width: 24
    height: 48

    Rectangle {
        width: 24
        height: widget.height
        color: "transparent"
    }
    MouseArea {
        id: hover_area
        width: 24
        height: widget.height
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }
    DelayedToolTip {
        objectName: "tooltip"
        area: hover_area
        text: widget.tooltip_text
    }
    Loader {
        objectName: "icon_slot"
        active: widget.has_icon
        x: 2
        y: (widget.height - 20) / 2
        width: 20
        height: 20
        sourceComponent: Image {
            source: widget.icon
            fillMode: Image.PreserveAspectFit
            Accessible.role: Accessible.Graphic
        }
    }
    Loader {
        objectName: "tile_slot"
        active: !widget.has_icon
        x: 0
        y: (widget.height - 24) / 2
        width: 24
        height: 24
        sourceComponent: AttachmentTypeIcon {
            kind: widget.kind
            name: widget.name
            accent: widget.accent
        }
    }
}
