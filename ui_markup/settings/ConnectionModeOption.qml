import QtQuick
import Kavri

// One connection-mode option: a ring with the dot while chosen, the mode's title and description.
// A click chooses the mode and its relay use, also when it is already chosen.
Item {
    id: option
    property var window_root
    property string key
    property string title
    property string description
    readonly property var app: window_root
    readonly property bool selected: app.connection_mode === key
    readonly property bool hovered: area.containsMouse
    readonly property bool dark: app.dark_mode
    height: 66
    activeFocusOnTab: true
    Accessible.role: Accessible.RadioButton
    Accessible.name: title
    Accessible.description: description
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: choose()
    Accessible.onToggleAction: choose()

    function choose() {
        var relays_off = option.key !== "auto"
        option.app.connection_mode = option.key
        option.app.no_relay_send = relays_off
        option.app.no_relay_receive = relays_off
        option.app.settings_changed()
    }

    Rectangle {
        objectName: "option_frame"
        width: option.width
        height: 66
        radius: 10
        color: option.selected ? Theme.mode_selected_fill(option.dark) : option.hovered ? Theme.mode_hover_fill(option.dark) : "transparent"
        border.width: option.selected ? 1 : 0
        border.color: option.app.secondary_color
    }
    Rectangle {
        objectName: "ring"
        x: 14
        y: 12
        width: 20
        height: 20
        radius: 10
        color: "transparent"
        border.width: option.selected ? 2 : 1
        border.color: option.selected ? option.app.accent_color : Theme.secondary_text(option.dark)
        Loader {
            objectName: "mode_dot_slot"
            active: option.selected
            visible: active
            sourceComponent: ModeDot { window_root: option.app }
        }
    }
    SettingsLabel {
        id: title_text
        objectName: "option_title"
        dark: option.dark
        x: 48
        y: 12
        width: Math.max(implicitWidth, option.width - 62)
        font.pixelSize: 13
        font.weight: Font.DemiBold
        text: option.title
    }
    SettingsLabel {
        objectName: "option_description"
        dark: option.dark
        secondary: true
        x: 48
        y: 12 + title_text.implicitHeight + 2
        width: Math.max(implicitWidth, option.width - 62)
        font.pixelSize: 11
        text: option.description
    }
    MouseArea {
        id: area
        objectName: "area"
        width: option.width
        height: 66
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: option.choose()
    }
}
