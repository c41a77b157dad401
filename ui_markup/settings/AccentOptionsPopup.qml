import QtQuick
import QtQuick.Controls
import Kavri

// The accent picker: ten rows in a 230 × 212 list below the chooser. A click applies an accent and
// closes; Up and Down apply the previous or next accent and stay open; Return and Escape close.
// Every choice goes through the page's accent_chosen; the picker keeps no accent of its own.
Popup {
    id: picker
    objectName: "options_popup"
    property var window_root
    // The page that opened it, which holds the open-picker handle and applies the choices.
    property var page
    readonly property var app: window_root
    readonly property bool dark: app ? app.dark_mode : false
    readonly property bool page_alive: page !== null && page !== undefined
    x: 0
    y: 34
    width: 230
    height: 212
    padding: 0
    closePolicy: Popup.CloseOnPressOutside
    focus: true

    AccentNames { id: names }

    // Closing through the page's handle: take it, clear the page's copy, close what it named.
    function close_through_page() {
        if (!page_alive)
            return
        var handle = page.open_accent_popup
        page.open_accent_popup = null
        if (handle)
            handle.close()
    }

    background: Item {
        Rectangle {
            x: 0
            y: 2
            width: 230
            height: 212
            radius: 9
            color: picker.dark ? "transparent" : Theme.popup_shadow
        }
        Rectangle {
            objectName: "frame"
            width: 230
            height: 212
            radius: 7
            color: Theme.panel(picker.dark)
            border.width: 1
            border.color: Theme.hairline(picker.dark)
        }
    }

    contentItem: FocusScope {
        id: keys_scope
        objectName: "accent_keys"
        focus: true
        Keys.onPressed: function (event) {
            if (event.key === Qt.Key_Down || event.key === Qt.Key_Up) {
                event.accepted = true
                if (!picker.page_alive)
                    return
                var next = names.step(picker.app.accent_theme, event.key === Qt.Key_Down ? 1 : -1)
                if (next.length > 0)
                    picker.page.accent_chosen(next)
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Escape) {
                event.accepted = true
                picker.close_through_page()
            }
        }

        ScrollView {
            id: list_view
            objectName: "accent_list"
            width: 230
            height: 212
            clip: true
            contentWidth: 230
            contentHeight: 410
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            Item {
                width: 230
                height: 410
                Repeater {
                    model: names.keys.length
                    Rectangle {
                        id: option
                        objectName: "accent_option_" + names.keys[index]
                        readonly property string key: names.keys[index]
                        readonly property bool current: picker.app.accent_theme === key
                        readonly property bool hovered: option_area.containsMouse
                        x: 6
                        y: 6 + 40 * index
                        width: 218
                        height: 38
                        radius: 6
                        color: current || hovered ? picker.app.accent_color_tint : "transparent"
                        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
                        border.width: current ? 1 : 0
                        border.color: names.swatches[index]
                        Accessible.role: Accessible.Button
                        Accessible.name: name_text.text
                        activeFocusOnTab: true
                        Accessible.onPressAction: option.choose()

                        function choose() {
                            if (!picker.page_alive)
                                return
                            picker.page.accent_chosen(key)
                            picker.close_through_page()
                        }

                        Rectangle {
                            objectName: "swatch"
                            x: 10
                            y: 6.5
                            width: 25
                            height: 25
                            radius: 5
                            color: names.swatches[index]
                            border.width: 1
                            border.color: Theme.swatch_border(picker.dark)
                        }
                        SettingsLabel {
                            id: name_text
                            objectName: "name"
                            dark: picker.dark
                            x: 46
                            width: 162
                            height: 38
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 13
                            font.weight: option.current ? Font.DemiBold : Font.Medium
                            text: { picker.app.language; return names.name(option.key) }
                        }
                        MouseArea {
                            id: option_area
                            width: 218
                            height: 38
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: option.choose()
                        }
                    }
                }
            }
        }
    }
}
