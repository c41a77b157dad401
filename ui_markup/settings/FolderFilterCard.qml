import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import Kavri
import "SettingsStyle.js" as Style
import "../js/Colors.js" as Colors

// Card 4: the folder-filter scheme editor. The glue keeps the schemes; the card hands it every
// edit and choice and shows what it publishes.
SettingsCard {
    id: card
    objectName: "folder_filter_card"
    property var window_root
    readonly property var app: window_root
    readonly property real inner_width: width - 36
    dark: app.dark_mode
    shadowed: false

    readonly property real header_height: Math.max(36, header_titles.natural_height, marker_slot.active ? marker_slot.implicitHeight : 0)
    readonly property real button_height: Math.max(32, delete_slot.active ? delete_slot.implicitHeight : 0,
        restore_slot.active ? restore_slot.implicitHeight : 0, save_button.implicitHeight)
    // Where the name field (250 px shows its whole hint) and the save button do not fit on one
    // row, the button goes below the field, at the row's right end.
    readonly property bool save_below: actions_row.field_x + 250 + 8 + actions_row.save_width > inner_width
    readonly property real actions_height: (button_height > 34 ? button_height : 34) + (save_below ? 8 + button_height : 0)
    readonly property var layout: Style.stack(18, [header_height, 1, note.implicitHeight, 34, 34, 28,
        editor_slot.active ? editor_slot.implicitHeight : null, actions_height], 10)
    implicitHeight: layout.end + 18

    Item {
        id: header_row
        objectName: "filter_header_row"
        x: 18
        y: card.layout.tops[0]
        width: card.inner_width
        height: card.header_height
        readonly property real marker_width: marker_slot.active ? Math.ceil(marker_slot.implicitWidth) + 12 : 0
        SettingsTitleColumn {
            id: header_titles
            objectName: "filter_title_column"
            dark: card.dark
            y: (parent.height - height) / 2
            // A translation longer than the room beside the chooser wraps; the chooser keeps its place.
            width: parent.width - 12 - 230 - header_row.marker_width
            wrap: true
            height: natural_height
            title_weight: Font.DemiBold
            title_size: 15
            title: qsTr("文件夹过滤规则集")
            description: qsTr("保存常用过滤规则，添加文件夹时可直接套用。")
        }
        ThemedComboBox {
            id: scheme_chooser
            objectName: "scheme_chooser"
            Accessible.name: header_titles.title
            x: header_titles.width + 12
            y: (parent.height - 36) / 2
            width: 230
            height: 36
            model: card.app.folder_filter_editor_profiles
            currentIndex: card.app.folder_filter_editor_profiles ? card.app.folder_filter_editor_profiles.indexOf(card.app.folder_filter_editor_profile) : -1
            displayText: card.app.folder_filter_editor_profile
            onActivated: function (index) { card.app.folder_filter_editor_profile_selected(textAt(index)) }
        }
        Loader {
            id: marker_slot
            objectName: "scheme_modified_marker_slot"
            active: card.app.folder_filter_modified
            visible: active
            x: scheme_chooser.x + 230 + 12
            y: (parent.height - height) / 2
            sourceComponent: SchemeModifiedMarker { window_root: card.app }
        }
    }

    SettingsSeparator { objectName: "filter_separator"; dark: card.dark; x: 18; y: card.layout.tops[1]; width: card.inner_width }

    SettingsLabel {
        id: note
        objectName: "filter_scheme_note"
        dark: card.dark
        secondary: true
        x: 18
        y: card.layout.tops[2]
        width: card.inner_width
        font.pixelSize: 11
        wrapMode: Text.WordWrap
        text: card.app.folder_filter_custom_selected ? qsTr("自定义方案修改后会自动保存。") : qsTr("内置方案也可以直接编辑，修改会保存到当前方案。")
    }

    Item {
        objectName: "excluded_folders_row"
        x: 18
        y: card.layout.tops[3]
        width: card.inner_width
        height: 34
        SettingsLabel {
            dark: card.dark
            clip: true
            width: 96
            height: 34
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 12
            // The column stays 96 px wide: a longer translation wraps between words and, where a
            // word still does not fit, takes a smaller size instead of being broken or cut off.
            wrapMode: Text.WordWrap
            fontSizeMode: Text.Fit
            minimumPixelSize: 9
            text: qsTr("排除文件夹")
        }
        TextField {
            id: excluded_folders_field
            Accessible.name: qsTr("排除文件夹")
            objectName: "excluded_folders_field"
            x: 106
            width: Math.max(160, parent.width - 106)
            height: 34
            placeholderText: qsTr("例如 bin, obj, node_modules")

            placeholderTextColor: Theme.secondary_text(Universal.theme === Universal.Dark)
            text: card.app.folder_filter_excluded_folders
            onTextEdited: {
                card.app.folder_filter_excluded_folders = text
                card.app.folder_filter_edited(text, card.app.folder_filter_excluded_extensions, card.app.folder_filter_patterns)
            }
        }
    }

    Item {
        objectName: "excluded_extensions_row"
        x: 18
        y: card.layout.tops[4]
        width: card.inner_width
        height: 34
        SettingsLabel {
            dark: card.dark
            clip: true
            width: 96
            height: 34
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 12
            // The column stays 96 px wide: a longer translation wraps between words and, where a
            // word still does not fit, takes a smaller size instead of being broken or cut off.
            wrapMode: Text.WordWrap
            fontSizeMode: Text.Fit
            minimumPixelSize: 9
            text: qsTr("排除扩展名")
        }
        TextField {
            Accessible.name: qsTr("排除扩展名")
            objectName: "excluded_extensions_field"
            x: 106
            width: Math.max(160, parent.width - 106)
            height: 34
            placeholderText: qsTr("例如 .dll, .exe, .pdb")

            placeholderTextColor: Theme.secondary_text(Universal.theme === Universal.Dark)
            text: card.app.folder_filter_excluded_extensions
            onTextEdited: {
                card.app.folder_filter_excluded_extensions = text
                card.app.folder_filter_edited(card.app.folder_filter_excluded_folders, text, card.app.folder_filter_patterns)
            }
        }
    }

    Item {
        objectName: "advanced_rules_row"
        x: 18
        y: card.layout.tops[5]
        width: card.inner_width
        height: 28
        SettingsLabel {
            objectName: "advanced_rules_indent"
            width: 96
            height: 28
            text: ""
        }
        Rectangle {
            id: toggle
            objectName: "advanced_rules_toggle"
            x: 106
            width: 132
            height: 28
            radius: 6
            color: toggle_area.containsMouse ? card.app.accent_color_tint : "transparent"
            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
            Accessible.role: Accessible.Button
            Accessible.name: toggle_text.text
            activeFocusOnTab: true
            Accessible.onPressAction: card.app.folder_filter_advanced_open = !card.app.folder_filter_advanced_open
            readonly property real group_x: (132 - (14 + 6 + toggle_text.implicitWidth)) / 2
            Image {
                objectName: "advanced_rules_chevron"
                x: Math.max(0, toggle.group_x)
                y: 7
                width: 14
                height: 14
                sourceSize: Qt.size(14, 14)
                source: Colors.glyph("task_chevron", card.app.accent_color)
                rotation: card.app.folder_filter_advanced_open ? 180 : 0
                Behavior on rotation {
                    NumberAnimation { duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] }
                }
                Accessible.role: Accessible.Graphic
            }
            SettingsLabel {
                id: toggle_text
                x: Math.max(0, toggle.group_x) + 20
                y: 5
                height: 18
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 12
                color: card.app.accent_color
                text: qsTr("高级规则")
            }
            MouseArea {
                id: toggle_area
                width: 132
                height: 28
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: card.app.folder_filter_advanced_open = !card.app.folder_filter_advanced_open
            }
        }
    }

    Loader {
        id: editor_slot
        objectName: "pattern_editor_slot"
        active: card.app.folder_filter_advanced_open
        visible: active
        x: 18
        y: card.layout.tops[6]
        width: card.inner_width
        sourceComponent: PatternEditor { window_root: card.app }
    }

    Item {
        id: actions_row
        objectName: "filter_actions_row"
        x: 18
        y: card.layout.tops[7]
        width: card.inner_width
        height: card.actions_height
        readonly property real delete_width: delete_slot.active ? Math.max(32, delete_slot.implicitWidth) : 0
        readonly property real restore_width: restore_slot.active ? Math.max(32, restore_slot.implicitWidth) : 0
        readonly property real save_width: Math.max(32, save_button.implicitWidth)
        readonly property real field_x: (delete_slot.active ? delete_width + 8 : 0) + (restore_slot.active ? restore_width + 8 : 0)
        Loader {
            id: delete_slot
            objectName: "delete_scheme_slot"
            active: card.app.folder_filter_custom_selected
            visible: active
            width: actions_row.delete_width
            height: Math.max(actions_row.height, 32)
            sourceComponent: DeleteSchemeButton { window_root: card.app }
        }
        Loader {
            id: restore_slot
            objectName: "restore_defaults_slot"
            active: !card.app.folder_filter_custom_selected && card.app.folder_filter_modified
            visible: active
            x: delete_slot.active ? actions_row.delete_width + 8 : 0
            width: actions_row.restore_width
            height: Math.max(actions_row.height, 32)
            sourceComponent: RestoreDefaultsButton { window_root: card.app }
        }
        // The name field's hint at the fields' own size, measured apart from the field.
        TextMetrics {
            id: name_hint
            font: excluded_folders_field.font
            text: name_field.placeholderText
        }
        TextField {
            id: name_field
            Accessible.name: placeholderText
            objectName: "new_scheme_name_field"
            x: actions_row.field_x
            width: card.save_below ? actions_row.width - actions_row.field_x : Math.max(160, actions_row.width - actions_row.field_x - 8 - actions_row.save_width)
            height: 34
            readonly property real hint_room: width - leftPadding - rightPadding - 2
            // A hint longer than the field, beside the scheme's buttons, takes a smaller size.
            font.pixelSize: name_hint.advanceWidth > hint_room ? Math.max(9, Math.floor(excluded_folders_field.font.pixelSize * hint_room / name_hint.advanceWidth))
                                                               : excluded_folders_field.font.pixelSize
            placeholderText: qsTr("自定义方案名称")

            placeholderTextColor: Theme.secondary_text(Universal.theme === Universal.Dark)
            text: card.app.folder_filter_new_name
            onTextEdited: card.app.folder_filter_new_name = text
        }
        ThemedButton {
            id: save_button
            objectName: "save_as_new_scheme_button"
            x: card.save_below || actions_row.width - width >= actions_row.field_x + 168 ? actions_row.width - width : actions_row.field_x + 168
            y: card.save_below ? Math.max(34, card.button_height) + 8 : 0
            width: actions_row.save_width
            height: card.save_below ? card.button_height : Math.max(actions_row.height, 32)
            text: qsTr("另存为新方案")
            onClicked: card.app.folder_filter_save_profile(card.app.folder_filter_new_name)
        }
    }
}
