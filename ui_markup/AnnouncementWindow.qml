import QtQml
import QtQuick
import Kavri
import QtQuick.Controls
import QtQuick.Controls.Universal

// An announcement window's root, filled once before it is shown: the header with the title and
// the priority, the body in a scroll view, the related links and, when the announcement may be
// dismissed, the close button. The window's size never depends on what it shows.
ApplicationWindow {
    id: root
    objectName: "AnnouncementWindow"
    property QtObject glue: null
    property color accent_color: Theme.default_accent
    property color accent_color_dark: Theme.default_accent_dark
    property bool dark_mode: false
    property string priority_label: ""
    property bool dismissible: true
    property string announcement_title: ""
    property string content: ""
    property var links: null

    signal dismiss()
    signal open_link(string url)

    readonly property color heading_color: Theme.primary_text(dark_mode)
    readonly property bool has_links: link_rows.count > 0

    title: qsTr("公告")
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    font.family: "Segoe UI"
    color: "transparent"
    background: null
    width: 520
    height: 460
    minimumWidth: 440
    minimumHeight: 300
    Universal.theme: dark_mode ? Universal.Dark : Universal.Light

    // Counts the rows of the links, whatever kind of list they come in.
    Instantiator {
        id: link_rows
        model: root.links
        delegate: QtObject {}
    }

    // The card holds the keyboard until Tab reaches a control; Escape closes a notice that may
    // be closed, as its close button does.
    SmallWindowCard {
        id: card_frame
        dark_mode: root.dark_mode
        focus: true
        Keys.onEscapePressed: if (root.dismissible) root.dismiss()

        Item {
            id: column
            objectName: "column"
            x: 20
            y: 20
            width: card_frame.card.width - 40
            // The header, the divider, the links and the footer keep their heights; the body
            // takes the rest but never less than 50 px, and what then does not fit is clipped
            // by the window.
            readonly property real fixed_height: header.height + 10 + 1 + 10 + 10 + 38
                                                 + (root.has_links ? 58 + 10 : 0)
            readonly property real body_height: Math.max(50, card_frame.card.height - 40 - fixed_height)

            WindowMoveArea {
                id: header
                objectName: "header"
                width: column.width
                height: header_stack.height

                Column {
                    id: header_stack
                    width: parent.width
                    spacing: 10

                    WindowText {
                        objectName: "heading"
                        width: parent.width
                        height: 28
                        text: root.title
                        font.pixelSize: 17
                        font.weight: 600
                        color: root.heading_color
                        maximumLineCount: 1
                        verticalAlignment: Text.AlignVCenter
                    }
                    WindowText {
                        objectName: "announcement_title"
                        width: parent.width
                        text: root.announcement_title
                        font.pixelSize: 18
                        font.weight: 600
                        color: root.heading_color
                        wrapMode: Text.Wrap
                    }
                    WindowText {
                        objectName: "priority_label"
                        width: parent.width
                        text: root.priority_label
                        font.pixelSize: 11
                        color: Theme.secondary_text(root.dark_mode)
                        maximumLineCount: 1
                    }
                }
            }

            Rectangle {
                id: divider
                objectName: "divider"
                y: header.height + 10
                width: column.width
                height: 1
                color: Theme.hairline(root.dark_mode)
            }

            ScrollView {
                id: body
                objectName: "body"
                y: divider.y + 1 + 10
                width: column.width
                height: column.body_height
                clip: true
                contentWidth: availableWidth
                contentHeight: body_text.height
                ScrollBar.vertical.policy: ScrollBar.AlwaysOn
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                WindowText {
                    id: body_text
                    objectName: "body_text"
                    width: body.width - 16
                    text: root.content
                    font.pixelSize: 13
                    color: Theme.strong_text(root.dark_mode)
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignTop
                }
            }

            Loader {
                objectName: "links_slot"
                active: root.has_links
                y: body.y + body.height + 10
                width: column.width
                height: 58
                sourceComponent: AnnouncementLinks {
                    width: column.width
                    links: root.links
                    dark_mode: root.dark_mode
                    accent_color: root.accent_color
                    onOpen_link: url => root.open_link(url)
                }
            }

            Item {
                id: footer
                objectName: "footer"
                y: body.y + body.height + 10 + (root.has_links ? 58 + 10 : 0)
                width: column.width
                height: 38

                Loader {
                    objectName: "close_slot"
                    active: root.dismissible
                    // As wide as its button, which grows for a longer translation.
                    x: footer.width - width
                    height: 38
                    sourceComponent: SmallWindowButton {
                        objectName: "close_button"
                        width: Math.max(90, fitted_width)
                        height: 38
                        radius: 8
                        border.width: 1
                        border.color: Theme.hairline(root.dark_mode)
                        fill: Theme.notice_button_fill(root.dark_mode)
                        hover_fill: Theme.hover_fill(root.dark_mode)
                        animated: false
                        press_action: false
                        label: qsTr("关闭")
                        label_color: root.heading_color
                        font_size: 13
                        label_inset: 12
                        onClicked: root.dismiss()
                    }
                }
            }
        }
    }
    FocusRing {
        area: root.contentItem
        dark: root.dark_mode
        light_color: root.accent_color
    }
}
