import QtQuick
import QtQuick.Controls
import Kavri

// The transferred text of an expanded entry in a read-only, wrapping text area (with the image
// previews above it when there are any) and a copy button in its corner. Masks over the text
// area's outer 2 px hide the standard control's frame so it sits flush in the card.
Rectangle {
    id: detail
    objectName: "HistoryTextDetail"
    property Item block: null
    // The children take this item through a name of their own (their "detail" would shadow the id).
    readonly property Item this_detail: detail
    readonly property var window_root: block ? block.window_root : null
    readonly property var row: block ? block.row : null
    readonly property bool dark: block ? block.dark : false
    readonly property color surface: Theme.panel(dark)
    readonly property string text_content: row ? row.text_content : ""
    readonly property int row_height: row ? row.row_height : 0
    readonly property bool has_previews: previews.count > 0
    readonly property real text_top: has_previews ? 72 : 0
    readonly property real text_height: Math.max(0, height - text_top)

    x: 12
    width: block ? block.width - 24 : 0
    height: row_height
    radius: 8
    color: surface

    ModelRowCount {
        id: previews
        model: detail.window_root ? detail.window_root.history_image_previews : null
    }

    Loader {
        objectName: "image_strip_slot"
        active: detail.has_previews
        visible: active
        width: detail.width
        height: 72
        sourceComponent: HistoryImageStrip { window_root: detail.window_root }
    }
    ScrollView {
        id: scroll
        objectName: "text_scroll"
        y: detail.text_top
        width: detail.width
        height: detail.text_height
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        TextArea {
            id: text_area
            objectName: "text_area"
            text: detail.text_content
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            persistentSelection: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: 14
            placeholderText: ""
            Accessible.role: Accessible.EditableText
            Accessible.readOnly: true
        }
    }
    // The text area's tooltip and its context menu request; left-button input passes through.
    MouseArea {
        id: text_pointer
        objectName: "text_pointer"
        y: detail.text_top
        width: detail.width
        height: detail.text_height
        hoverEnabled: true
        acceptedButtons: Qt.RightButton
        onClicked: mouse => context_menu.popup()
    }
    DelayedToolTip {
        objectName: "tooltip_area"
        area: text_pointer
        text: qsTr("本次传输的只读文本内容。")
        restart_on_move: true
    }
    // The standard editor's own four entries; their titles are the toolkit's, never translated.
    Menu {
        id: context_menu
        objectName: "HistoryTextContextMenu"
        MenuItem {
            objectName: "menu_cut"
            text: "Cut"
            enabled: !text_area.readOnly && text_area.enabled
            onTriggered: text_area.cut()
        }
        MenuItem {
            objectName: "menu_copy"
            text: "Copy"
            enabled: text_area.text.length > 0
            onTriggered: text_area.copy()
        }
        MenuItem {
            objectName: "menu_paste"
            text: "Paste"
            enabled: !text_area.readOnly && text_area.enabled
            onTriggered: text_area.paste()
        }
        MenuItem {
            objectName: "menu_select_all"
            text: "Select All"
            enabled: text_area.text.length > 0
            onTriggered: text_area.selectAll()
        }
    }
    Rectangle { objectName: "mask_left"; y: detail.text_top; width: 2; height: detail.text_height; color: detail.surface }
    Rectangle { objectName: "mask_right"; x: detail.width - 2; y: detail.text_top; width: 2; height: detail.text_height; color: detail.surface }
    Rectangle { objectName: "mask_top"; y: detail.text_top; width: detail.width; height: Math.min(2, detail.text_height); color: detail.surface }
    Rectangle { objectName: "mask_bottom"; y: detail.text_top + detail.text_height - 2; width: detail.width; height: Math.min(2, detail.text_height); color: detail.surface }
    Rectangle {
        objectName: "outline"
        width: detail.width
        height: detail.height
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: Theme.hairline(detail.dark)
    }
    Loader {
        objectName: "copy_button_slot"
        active: detail.text_content.length > 0
        visible: active
        x: detail.width - 42
        y: detail.row_height - 42
        width: 36
        height: 36
        sourceComponent: HistoryCopyTextButton { detail: this_detail }
    }
}
