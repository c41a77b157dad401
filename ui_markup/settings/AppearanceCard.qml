import QtQuick
import QtQuick.Controls
import Kavri
import "SettingsStyle.js" as Style
import "../js/Colors.js" as Colors

// Card 3: completion notifications, the theme, the accent colour with its picker, the language.
SettingsCard {
    id: card
    objectName: "appearance_card"
    property var window_root
    readonly property var app: window_root
    readonly property real inner_width: width - 36
    // The picker the chooser opened last, or null: the page's open-picker handle.
    property var open_accent_popup: null
    dark: app.dark_mode

    readonly property real notify_row_height: Math.max(26, notify_titles.natural_height)
    readonly property real theme_row_height: Math.max(36, theme_titles.natural_height)
    readonly property real accent_row_height: Math.max(36, accent_titles.natural_height)
    readonly property real language_row_height: Math.max(36, language_titles.natural_height)
    readonly property var layout: Style.stack(18, [title.implicitHeight, notify_row_height, 1, theme_row_height, 1,
        accent_row_height, 1, language_row_height], 8)
    implicitHeight: layout.end + 18

    AccentNames { id: names }

    // The language choices in the list's order: their keys and their shown texts.
    readonly property var language_keys: ["system", "zh-CN", "en", "fr", "it", "ja", "es", "de", "ko"]
    readonly property var language_texts: [qsTr("跟随系统语言"), qsTr("简体中文"), qsTr("English"), qsTr("Français"),
        qsTr("Italiano"), qsTr("日本語"), qsTr("Español"), qsTr("Deutsch"), qsTr("한국어")]
    readonly property int shown_language: {
        var preference = app.language_preference
        if (preference === "system")
            return 0
        if (preference === "zh-CN")
            return 1
        var i = ["fr", "it", "ja", "es", "de", "ko"].indexOf(app.language)
        return i < 0 ? 2 : i + 3
    }

    function accent_chosen(key) {
        app.accent_theme = key
        app.settings_feedback = qsTr("强调色已更新。")
        app.settings_changed()
    }

    function open_accent_options() {
        var created = picker_component.createObject(accent_chooser, { window_root: card.app, page: card })
        if (open_accent_popup) {
            var earlier = open_accent_popup
            open_accent_popup = null
            earlier.close()
        }
        created.open()
        open_accent_popup = created
    }

    Component {
        id: picker_component
        AccentOptionsPopup {
            // Each opening builds a new picker; a closed one is of no further use.
            onClosed: destroy()
        }
    }

    SettingsLabel {
        id: title
        objectName: "appearance_title"
        dark: card.dark
        x: 18
        y: card.layout.tops[0]
        font.pixelSize: 15
        font.weight: Font.DemiBold
        text: qsTr("通知与外观")
    }

    Item {
        objectName: "notifications_row"
        x: 18
        y: card.layout.tops[1]
        width: card.inner_width
        height: card.notify_row_height
        SettingsTitleColumn {
            id: notify_titles
            dark: card.dark
            // A translation longer than the room beside the control wraps; the control keeps its place.
            width: parent.width - 62
            wrap: true
            height: parent.height
            title: qsTr("完成通知")
            description: qsTr("传输完成时显示系统通知")
        }
        SettingsSwitch {
            label: notify_titles.title
            objectName: "notifications_switch"
            x: notify_titles.width + 16
            dark: card.dark
            accent_color: card.app.accent_color
            accent_color_dark: card.app.accent_color_dark
            checked: card.app.notifications
            tooltip: qsTr("控制传输完成后是否显示系统通知。")
            onToggled: card.app.notifications = !checked
        }
    }

    SettingsSeparator { dark: card.dark; x: 18; y: card.layout.tops[2]; width: card.inner_width }

    Item {
        objectName: "theme_row"
        x: 18
        y: card.layout.tops[3]
        width: card.inner_width
        height: card.theme_row_height
        SettingsTitleColumn {
            id: theme_titles
            dark: card.dark
            // A translation longer than the room beside the control wraps; the control keeps its place.
            width: parent.width - 246
            wrap: true
            height: parent.height
            title: qsTr("界面主题")
            description: qsTr("选择浅色、深色或跟随系统")
        }
        Rectangle {
            id: theme_control
            objectName: "theme_control"
            x: theme_titles.width + 16
            width: 230
            height: 36
            radius: 7
            color: Theme.field(card.dark)
            border.width: 1
            border.color: Theme.hairline(card.dark)
            // The segments fill the frame's rounded inner shape.
            Item {
                id: clipper
                x: 1
                y: 1
                width: 228
                height: 34
                ThemeSegment {
                    objectName: "theme_light_segment"
                    x: 0
                    width: 72
                    height: 34
                    window_root: card.app
                    round_left: true
                    key: "light"
                    label: qsTr("浅色")
                    tooltip: qsTr("切换到浅色主题。")
                    feedback: qsTr("使用浅色界面主题。")
                }
                Rectangle { x: 72; width: 1; height: 34; color: Theme.hairline(card.dark) }
                ThemeSegment {
                    objectName: "theme_dark_segment"
                    x: 73
                    width: 72
                    height: 34
                    window_root: card.app
                    key: "dark"
                    label: qsTr("深色")
                    tooltip: qsTr("切换到暗色主题。")
                    feedback: qsTr("使用暗色界面主题。")
                }
                Rectangle { x: 145; width: 1; height: 34; color: Theme.hairline(card.dark) }
                ThemeSegment {
                    objectName: "theme_system_segment"
                    x: 146
                    width: 82
                    height: 34
                    window_root: card.app
                    round_right: true
                    key: "system"
                    label: qsTr("跟随系统")
                    tooltip: qsTr("跟随 Windows 系统主题。")
                    feedback: qsTr("界面主题跟随系统外观。")
                }
            }
        }
    }

    SettingsSeparator { dark: card.dark; x: 18; y: card.layout.tops[4]; width: card.inner_width }

    Item {
        objectName: "accent_row"
        x: 18
        y: card.layout.tops[5]
        width: card.inner_width
        height: card.accent_row_height
        SettingsTitleColumn {
            id: accent_titles
            dark: card.dark
            // A translation longer than the room beside the control wraps; the control keeps its place.
            width: parent.width - 246
            wrap: true
            height: parent.height
            title: qsTr("强调色")
            description: qsTr("选择应用界面的主色调")
        }
        FocusScope {
            id: accent_chooser
            objectName: "accent_chooser"
            readonly property string current_name: { card.app.language; return names.name(card.app.accent_theme) }
            readonly property bool hovered: chooser_area.containsMouse
            readonly property color chevron_color: hovered ? card.app.accent_color : Theme.secondary_text(card.dark)
            x: accent_titles.width + 16
            width: 230
            height: 36
            activeFocusOnTab: true
            Accessible.role: Accessible.ComboBox
            Accessible.name: accent_titles.title
            Accessible.description: current_name
            Accessible.onPressAction: card.open_accent_options()
            Keys.onPressed: function (event) {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Down) {
                    event.accepted = true
                    card.open_accent_options()
                }
            }
            Rectangle {
                objectName: "accent_frame"
                width: 230
                height: 36
                radius: 5
                color: Theme.field(card.dark)
                border.width: 1
                border.color: accent_chooser.activeFocus || accent_chooser.hovered ? card.app.accent_color : Theme.hairline(card.dark)
                Behavior on border.color { ColorAnimation { duration: 140; easing.type: Easing.Linear } }
            }
            SettingsLabel {
                objectName: "accent_name"
                dark: card.dark
                x: 10
                width: 188
                height: 36
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                font.pixelSize: 13
                text: accent_chooser.current_name
            }
            Image {
                objectName: "accent_chevron"
                x: 206
                y: 11
                width: 14
                height: 14
                sourceSize: Qt.size(14, 14)
                source: Colors.glyph("task_chevron", accent_chooser.chevron_color)
                Accessible.role: Accessible.Graphic
            }
            MouseArea {
                id: chooser_area
                objectName: "accent_area"
                width: 230
                height: 36
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    accent_chooser.forceActiveFocus()
                    card.open_accent_options()
                }
            }
        }
    }

    SettingsSeparator { dark: card.dark; x: 18; y: card.layout.tops[6]; width: card.inner_width }

    Item {
        objectName: "language_row"
        x: 18
        y: card.layout.tops[7]
        width: card.inner_width
        height: card.language_row_height
        SettingsTitleColumn {
            id: language_titles
            dark: card.dark
            // A translation longer than the room beside the control wraps; the control keeps its place.
            width: parent.width - 246
            wrap: true
            height: parent.height
            title: qsTr("界面语言")
            description: qsTr("选择应用显示语言")
        }
        ThemedComboBox {
            objectName: "language_combo"
            Accessible.name: language_titles.title
            x: language_titles.width + 16
            width: 230
            height: 36
            model: card.language_texts
            currentIndex: card.shown_language
            onActivated: function (index) {
                var picked = textAt(index)
                var i = card.language_texts.indexOf(picked)
                if (i >= 0)
                    card.app.change_language(card.language_keys[i])
            }
        }
    }

    Connections {
        target: card.app
        function onNotificationsChanged() {
            card.app.settings_feedback = card.app.notifications ? qsTr("传输完成通知已开启。") : qsTr("传输完成通知已关闭。")
            card.app.settings_changed()
        }
    }
}
