import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Kavri
import "../js/Colors.js" as Colors

// The right-hand segment of the split send button: it opens a drop-down that sends directly or
// to staging. The drop-down is built anew for every opening and dies with the segment.
Rectangle {
    id: segment
    objectName: "SendModeArrow"
    property var window_root
    readonly property bool dark: window_root.dark_mode
    // The drop-down this segment opened last, while it is open.
    property var popup_handle: null

    function open_menu() {
        if (popup_handle) {
            var earlier = popup_handle
            popup_handle = null
            earlier.close()
        }
        window_root.staging_menu_open = true
        var menu = popup_component.createObject(segment, { focus_before: segment.Window.activeFocusItem })
        menu.open()
        popup_handle = menu
        if (!window_root.staging_quick_guide_dismissed)
            window_root.dismiss_staging_quick_guide()
    }

    function choose(direct) {
        window_root.staging_menu_open = false
        if (popup_handle) {
            var menu = popup_handle
            popup_handle = null
            menu.close()
        }
        if (direct)
            window_root.start_send()
        else
            window_root.start_staging()
    }

    width: 40
    height: 36
    radius: 8
    border.width: 0
    color: arrow_area.containsMouse ? window_root.accent_color_dark : window_root.accent_color
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("选择发送方式")
    Accessible.onPressAction: segment.open_menu()
    Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }

    // A drop-down that goes with its segment leaves the open flag as if it had been closed.
    Component.onDestruction: {
        if (popup_handle && window_root)
            window_root.staging_menu_open = false
    }

    Rectangle {
        objectName: "send_mode_divider"
        x: 0
        y: 5
        width: 1
        height: 26
        border.width: 0
        color: Colors.qml(Theme.send_arrow_divider)
    }
    Image {
        objectName: "send_mode_chevron"
        x: 15
        y: 13
        width: 10
        height: 10
        sourceSize: Qt.size(10, 10)
        source: "image://glyph/task_chevron/ffffff"
        Accessible.role: Accessible.Graphic
    }
    MouseArea {
        id: arrow_area
        objectName: "send_mode_area"
        x: 0
        y: 0
        width: 40
        height: 36
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: segment.open_menu()
    }

    Component {
        id: popup_component

        Popup {
            id: menu
            objectName: "staging_send_popup"
            property Item focus_before: null
            parent: segment
            x: -246
            y: -226
            width: 286
            height: 218
            padding: 0
            modal: true
            dim: false
            focus: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            background: null
            // Every way of closing clears the open flag, except the close of an earlier drop-down
            // that a new opening replaces.
            onClosed: {
                if (segment.popup_handle === menu) {
                    segment.popup_handle = null
                    segment.window_root.staging_menu_open = false
                }
                if (focus_before)
                    focus_before.forceActiveFocus()
                menu.destroy()
            }

            contentItem: Item {
                width: 286
                height: 218

                Rectangle {
                    id: shadow_shape
                    width: 286
                    height: 218
                    radius: 12
                    color: panel.color
                    visible: false
                }
                DropShadow {
                    objectName: "staging_send_shadow"
                    anchors.fill: shadow_shape
                    source: shadow_shape
                    transparentBorder: true
                    horizontalOffset: 0
                    verticalOffset: 0
                    radius: 22
                    samples: 45
                    color: Colors.qml(Theme.send_arrow_shadow)
                }
                Rectangle {
                    id: panel
                    objectName: "staging_send_panel"
                    width: 286
                    height: 218
                    radius: 12
                    border.width: 1
                    border.color: Theme.hairline(segment.dark)
                    color: Theme.panel(segment.dark)

                    SendModeRow {
                        objectName: "direct_row"
                        // The keyboard starts on the first row when the drop-down opens.
                        focus: true
                        y: 9
                        height: 66
                        window_root: segment.window_root
                        title: qsTr("直接发送")
                        subtitle: qsTr("点对点传输，对方立即收到")
                        wraps: false
                        row_enabled: segment.window_root.direct_send_enabled
                        onChosen: segment.choose(true)
                    }
                    Rectangle {
                        objectName: "staging_send_divider_1"
                        x: 9
                        y: 75
                        width: 268
                        height: 1
                        border.width: 0
                        color: Theme.divider(segment.dark)
                    }
                    SendModeRow {
                        objectName: "staging_row"
                        y: 76
                        height: 77
                        window_root: segment.window_root
                        title: qsTr("发送到暂存")
                        subtitle: qsTr("加密保存到服务器，对方上线后取件")
                        wraps: true
                        row_enabled: segment.window_root.staging_usable
                        onChosen: segment.choose(false)
                    }
                    Rectangle {
                        objectName: "staging_send_divider_2"
                        x: 9
                        y: 153
                        width: 268
                        height: 1
                        border.width: 0
                        color: Theme.divider(segment.dark)
                    }
                    Text {
                        objectName: "staging_terms_text"
                        x: 9
                        y: 154
                        width: 272
                        height: 48
                        text: segment.window_root.staging_terms
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        color: Theme.secondary_text(segment.dark)
                        wrapMode: Text.WordWrap
                        verticalAlignment: Text.AlignVCenter
                        clip: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }
}
