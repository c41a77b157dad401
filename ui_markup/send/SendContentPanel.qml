import QtQuick
import Kavri
import "../js/BoxLayout.js" as BoxLayout

// The upper card of the Send page: the optional text with its pasted images, the send list with
// its hint and drop highlight, the folder-filter chooser while folders are listed, and the
// buttons that add and clear items. Everything shown is the main window's; every action is one
// of its callbacks.
Rectangle {
    id: panel
    objectName: "content_panel"
    property var window_root
    readonly property var w: window_root
    readonly property bool dark: w.dark_mode
    readonly property color primary_text: Theme.primary_text(dark)
    readonly property color secondary_text: Theme.secondary_text(dark)
    readonly property color disabled_text: Theme.disabled_text(dark)
    readonly property color panel_background: Theme.panel(dark)
    readonly property color field_background: Theme.field(dark)
    readonly property color hairline: Theme.hairline(dark)
    readonly property bool mustard: Qt.colorEqual(w.accent_color, Theme.mustard_accent)

    readonly property int row_count: attachment_rows.count
    readonly property bool has_images: w.clipboard_image_count > 0
    readonly property bool has_folders: w.send_folder_count > 0
    readonly property real content_width: w.width - 260
    readonly property real text_box_height: has_images ? 138 : 58
    readonly property real field_height: has_images ? 70 : 58
    readonly property real list_height: row_count === 0 ? 78 : Math.max(78, Math.min(180, 36 * row_count))
    readonly property real file_caption_y: 77 + text_box_height
    readonly property real list_y: 104 + text_box_height
    readonly property real folder_filter_y: list_y + list_height + 9
    readonly property real add_row_y: folder_filter_y + (has_folders ? 73 : 0)
    readonly property bool list_highlighted: w.main_drop_hover || list_touch.containsMouse

    width: w.width - 236
    height: add_row_y + 34 + 12
    color: panel_background
    border.width: 1
    border.color: hairline
    radius: 10

    ModelRowCount { id: attachment_rows; model: panel.w.attachments }

    component PanelText: Text {
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // Content header
    Item {
        objectName: "content_header_row"
        x: 12
        y: 12
        width: panel.content_width
        height: 22
        PanelText {
            objectName: "content_header_text"
            x: 0
            y: (22 - height) / 2
            width: implicitWidth
            text: qsTr("内容")
            font.pixelSize: 14
            font.weight: 600
            color: panel.primary_text
        }
    }

    // Text caption, spacer, text statistics
    Item {
        id: caption_row
        objectName: "text_caption_row"
        x: 12
        y: 43
        width: panel.content_width
        height: 16
        readonly property var widths: BoxLayout.sizes(width, [
            BoxLayout.cell(0, text_caption.implicitWidth, Infinity, 0),
            BoxLayout.cell(0, 0, Infinity, 1),
            BoxLayout.cell(0, text_statistics.implicitWidth, Infinity, 0)], 8)
        readonly property var starts: BoxLayout.starts(0, widths, 8)
        PanelText {
            id: text_caption
            objectName: "text_caption"
            x: caption_row.starts[0]
            y: (16 - height) / 2
            width: caption_row.widths[0]
            text: qsTr("文字（可不填）")
            font.pixelSize: 11
            color: panel.secondary_text
        }
        PanelText {
            objectName: "text_caption_spacer"
            x: caption_row.starts[1]
            y: (16 - height) / 2
            width: caption_row.widths[1]
            text: ""
        }
        PanelText {
            id: text_statistics
            objectName: "text_statistics"
            x: caption_row.starts[2]
            y: (16 - height) / 2
            width: caption_row.widths[2]
            text: panel.has_images
                ? Kz.format(qsTr("文本 {0} B，图片 {1} 个"), [String(panel.w.send_text_bytes), String(panel.w.clipboard_image_count)],
                            { "1": qsTr("文本 {0} B，图片 {1} 个 #one:1") })
                : qsTr("文本数据量：{0} B").replace("{0}", String(panel.w.send_text_bytes))
            font.pixelSize: 11
            color: panel.secondary_text
        }
    }

    // Text box: the pasted images above the text field, inside a frame drawn over both.
    Rectangle {
        id: text_box
        objectName: "text_box"
        x: 12
        y: 68
        width: panel.content_width
        height: panel.text_box_height
        radius: 7
        border.width: 0
        color: panel.field_background

        Item {
            objectName: "text_box_clip"
            x: 0
            y: 0
            width: text_box.width
            height: text_box.height
            clip: true

            Loader {
                objectName: "image_strip_slot"
                active: panel.has_images
                visible: active
                x: 0
                y: 0
                sourceComponent: PastedImageStrip { window_root: panel.w }
            }
            ClipboardPasteTextEdit {
                id: send_text_field
                objectName: "send_text_field"
                x: 0
                y: panel.has_images ? 68 : 0
                width: panel.content_width
                height: panel.field_height
                text: panel.w.send_text
                onTextChanged: if (panel.w.send_text !== text) panel.w.send_text = text
                font_size: 13
                placeholder_text: qsTr("请输入要发送的文本…")
                accessible_name: text_caption.text
                text_color: panel.primary_text
                placeholder_color: panel.secondary_text
                selection_background: panel.w.accent_color
                selection_foreground: panel.panel_background
                key_pressed: function(event) {
                    if (!(event.modifiers & Qt.ControlModifier) || event.key !== Qt.Key_V)
                        return false
                    return panel.w.paste_clipboard() === true
                }
                paste_requested: function() { return panel.w.paste_clipboard() === true }
            }
        }
        Rectangle {
            objectName: "text_box_frame"
            x: 0
            y: 0
            width: text_box.width
            height: text_box.height
            radius: 7
            color: "transparent"
            border.width: 1
            border.color: send_text_field.has_focus ? panel.w.accent_color : panel.hairline
            Behavior on border.color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
        }
    }

    // File caption, attachment summary, spacer, Clear
    Item {
        id: file_row
        objectName: "file_caption_row"
        x: 12
        y: panel.file_caption_y
        width: panel.content_width
        height: 18
        readonly property var widths: BoxLayout.sizes(width, [
            BoxLayout.cell(0, file_caption.implicitWidth, Infinity, 0),
            BoxLayout.cell(0, summary.implicitWidth, Infinity, 0),
            BoxLayout.cell(0, 0, Infinity, 1),
            BoxLayout.fixed(clear_width)], 8)
        readonly property var starts: BoxLayout.starts(0, widths, 8)
        readonly property bool clear_active: panel.w.send_item_count > 0
        // 42 px, or wider where the translation of its label needs it.
        readonly property real clear_width: Math.max(42, Math.ceil(clear_label.implicitWidth) + 8)

        PanelText {
            id: file_caption
            objectName: "file_caption"
            x: file_row.starts[0]
            y: (18 - height) / 2
            width: file_row.widths[0]
            text: qsTr("文件")
            font.pixelSize: 12
            color: panel.primary_text
        }
        PanelText {
            id: summary
            objectName: "attachment_summary"
            x: file_row.starts[1]
            y: (18 - height) / 2
            width: file_row.widths[1]
            text: panel.w.attachment_summary
            font.pixelSize: 11
            color: panel.secondary_text
        }
        PanelText {
            objectName: "file_caption_spacer"
            x: file_row.starts[2]
            y: (18 - height) / 2
            width: file_row.widths[2]
            text: ""
        }
        Rectangle {
            objectName: "clear_button"
            x: file_row.starts[3]
            y: -2
            width: file_row.clear_width
            height: 22
            radius: 5
            border.width: 0
            color: clear_touch.containsMouse && panel.w.send_item_count >= 1 ? panel.w.accent_color_tint : "transparent"
            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
            Accessible.role: Accessible.Button
            Accessible.name: clear_label.text
            activeFocusOnTab: file_row.clear_active
            Accessible.onPressAction: if (file_row.clear_active) panel.w.clear_attachments()

            PanelText {
                id: clear_label
                objectName: "clear_label"
                x: (file_row.clear_width - implicitWidth) / 2
                y: (22 - implicitHeight) / 2
                width: implicitWidth
                height: implicitHeight
                text: qsTr("清空")
                font.pixelSize: 11
                horizontalAlignment: Text.AlignHCenter
                color: !file_row.clear_active ? panel.disabled_text : clear_touch.containsMouse ? panel.w.accent_color_dark : panel.w.accent_color
            }
            MouseArea {
                id: clear_touch
                objectName: "clear_area"
                x: 0
                y: 0
                width: file_row.clear_width
                height: 22
                enabled: file_row.clear_active
                hoverEnabled: true
                cursorShape: file_row.clear_active ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: if (file_row.clear_active) panel.w.clear_attachments()
            }
        }
    }

    // List area: hint or send list, the touch area over both, the frame over everything.
    Rectangle {
        id: list_area
        objectName: "list_area"
        x: 12
        y: panel.list_y
        width: panel.content_width
        height: panel.list_height
        radius: 7
        border.width: 0
        color: panel.list_highlighted ? panel.w.accent_color_tint : panel.field_background
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }

        Item {
            objectName: "list_area_clip"
            x: 0
            y: 0
            width: list_area.width
            height: list_area.height
            clip: true

            Loader {
                objectName: "list_hint_slot"
                active: panel.row_count === 0
                visible: active
                x: 12
                y: 0
                sourceComponent: Text {
                    objectName: "list_hint"
                    width: panel.w.width - 284
                    height: panel.list_height
                    text: qsTr("拖放文件到这里，或使用下方按钮添加")
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.WordWrap
                    color: list_touch.containsMouse ? panel.w.accent_color : Theme.secondary_text(panel.dark)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Loader {
                objectName: "send_list_slot"
                active: panel.row_count > 0
                visible: active
                x: 0
                y: 0
                sourceComponent: SendList { window_root: panel.w; row_count: panel.row_count; height: panel.list_height }
            }
            MouseArea {
                id: list_touch
                objectName: "list_area_touch"
                x: 0
                y: 0
                width: list_area.width
                height: list_area.height
                enabled: panel.row_count === 0
                hoverEnabled: true
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onDoubleClicked: if (panel.row_count === 0) panel.w.choose_files()
            }
        }
        Rectangle {
            objectName: "list_area_frame"
            x: 0
            y: 0
            width: list_area.width
            height: list_area.height
            radius: 7
            color: "transparent"
            border.width: 1
            border.color: panel.list_highlighted ? panel.w.secondary_color : panel.hairline
        }
    }

    Loader {
        objectName: "folder_filter_slot"
        active: panel.has_folders
        visible: active
        x: 0
        y: panel.folder_filter_y
        sourceComponent: FolderFilterChooser { window_root: panel.w }
    }

    // Add files, Add folder, drop hint
    Item {
        objectName: "add_button_row"
        x: 12
        y: panel.add_row_y
        width: panel.content_width
        height: 34

        // Each button keeps its width unless its label needs more; what follows moves along.
        AddItemButton {
            id: add_files_button
            objectName: "add_files_button"
            x: 0
            y: 0
            width: Math.max(132, natural_width)
            label: qsTr("添加文件")
            glyph: "document"
            content_color: panel.mustard ? Theme.label_on_mustard : Theme.label_on_accent
            fill: panel.w.accent_color
            hover_fill: panel.w.accent_color_dark
            border.width: 0
            onActivated: panel.w.choose_files()
        }
        AddItemButton {
            id: add_folder_button
            objectName: "add_folder_button"
            x: add_files_button.width + 8
            y: 0
            width: Math.max(112, natural_width)
            label: qsTr("添加文件夹")
            glyph: "folder"
            content_color: panel.mustard ? Theme.mustard_text : panel.w.accent_color
            fill: "transparent"
            hover_fill: panel.dark ? Theme.raised_dark : panel.w.accent_color_tint
            border.width: 1
            border.color: panel.w.accent_color
            onActivated: panel.w.choose_folder()
        }
        PanelText {
            objectName: "drop_hint"
            x: add_folder_button.x + add_folder_button.width + 8
            y: 0
            width: Math.max(0, panel.content_width - x)
            height: 34
            text: qsTr("也可以拖放文件到此列表")
            font.pixelSize: 11
            color: panel.secondary_text
            horizontalAlignment: Text.AlignRight
            // A narrow window gives a long translation more lines in a smaller size instead of
            // an ellipsis.
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            fontSizeMode: Text.Fit
            minimumPixelSize: 9
            elide: Text.ElideNone
        }
    }
}
