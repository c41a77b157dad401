import QtQuick
import Kavri
import QtQuick.Controls
import QtQuick.Controls.Universal
import "js/BoxLayout.js" as BoxLayout

// The incoming-request window's root: who offers a transfer, what it holds, and the two answers.
// It shows one pending request at a time and never grows.
ApplicationWindow {
    id: root
    objectName: "IncomingRequestWindow"
    property QtObject glue: null
    property color accent_color: Theme.default_accent
    property color accent_color_dark: Theme.default_accent_dark
    property bool dark_mode: false
    property string peer_name: ""
    property string request_id: ""
    property string summary: ""

    signal approve_request(string request_id)
    signal decline_request(string request_id)

    readonly property color heading_color: Theme.primary_text(dark_mode)
    readonly property color secondary_color: Theme.secondary_text(dark_mode)

    title: qsTr("收到传输请求")
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    font.family: "Segoe UI"
    color: "transparent"
    background: null
    width: 480
    height: 240
    minimumWidth: 480
    maximumWidth: 480
    minimumHeight: 240
    maximumHeight: 240
    Universal.theme: dark_mode ? Universal.Dark : Universal.Light

    // Closing the window is a decline of the request it shows; the window then hides.
    onClosing: {
        if (request_id.length > 0)
            decline_request(request_id)
    }

    // Each request shown, and the window each time it gets the keyboard, starts on Cancel: keys
    // typed for another window when this one pops up decline at worst, and only Tab to Accept
    // and Return accept. Escape declines from anywhere in the window.
    function focus_decline() {
        if (visible && request_id.length > 0)
            decline_button.forceActiveFocus(Qt.OtherFocusReason)
    }
    onRequest_idChanged: focus_decline()
    // Once the show or the activation has settled: the toolkit gives the keyboard back to the
    // control that had it before the window was hidden.
    onVisibleChanged: Qt.callLater(focus_decline)
    onActiveChanged: if (active) Qt.callLater(focus_decline)

    SmallWindowCard {
        id: card_frame
        dark_mode: root.dark_mode
        // Assistive tools see a dialog named by the window's title, whose default button is the
        // one Return presses when the window opens.
        Accessible.role: Accessible.Dialog
        Accessible.name: root.title
        Accessible.description: message.text
        Keys.onEscapePressed: {
            if (root.request_id.length > 0)
                root.decline_request(root.request_id)
        }

        Item {
            id: content
            objectName: "content"
            x: 20
            y: 20
            width: card_frame.card.width - 40
            height: card_frame.card.height - 40

            // The message and the summary share what the header, the button row and the gaps
            // leave; each keeps at least one line when long texts have to give way.
            readonly property real shared_height: height - 24 - 36 - 3 * 12
            readonly property real message_height: Math.round(BoxLayout.sizes(shared_height + 12, [
                BoxLayout.cell(message_extent.first_line_height, message_extent.natural_height, 1e9, 1),
                BoxLayout.cell(caption.height + 5 + summary_extent.first_line_height,
                               caption.height + 5 + summary_extent.natural_height, 1e9, 1)
            ], 12)[0])

            TextExtent {
                id: message_extent
                text: message.text
                font: message.font
                text_width: content.width
            }
            TextExtent {
                id: summary_extent
                text: summary_text.text
                font: summary_text.font
                text_width: content.width
            }

            WindowMoveArea {
                objectName: "header"
                width: content.width
                height: 24
                WindowText {
                    objectName: "title"
                    anchors.centerIn: parent
                    text: root.title
                    font.pixelSize: 17
                    font.weight: 600
                    color: root.heading_color
                }
            }

            WindowText {
                id: message
                objectName: "message"
                y: 24 + 12
                width: content.width
                height: content.message_height
                text: Kz.format(qsTr("来自 {} 的设备想向你发送内容，是否接受？"), [root.peer_name])
                font.pixelSize: 13
                color: Theme.strong_text(root.dark_mode)
                wrapMode: Text.Wrap
                // What does not fit is cut at the row's edge, not replaced by an ellipsis.
                clip: true
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignTop
            }

            Item {
                objectName: "summary_block"
                y: message.y + message.height + 12
                width: content.width
                height: content.shared_height - content.message_height

                WindowText {
                    id: caption
                    objectName: "summary_caption"
                    width: parent.width
                    text: qsTr("请求摘要")
                    font.pixelSize: 12
                    font.weight: 600
                    color: root.secondary_color
                    maximumLineCount: 1
                }
                WindowText {
                    id: summary_text
                    objectName: "summary_text"
                    y: caption.height + 5
                    width: parent.width
                    height: parent.height - y
                    text: root.summary
                    font.pixelSize: 12
                    color: root.secondary_color
                    wrapMode: Text.Wrap
                    clip: true
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignTop
                }
            }

            Item {
                objectName: "button_row"
                y: content.height - 36
                width: content.width
                height: 36

                SmallWindowButton {
                    id: decline_button
                    objectName: "decline_button"
                    x: accept_button.x - 8 - width
                    width: Math.max(92, fitted_width)
                    height: 36
                    radius: 7
                    border.width: 1
                    border.color: Theme.outline
                    fill: "transparent"
                    hover_fill: Theme.hover_fill(root.dark_mode)
                    label: qsTr("取消")
                    Accessible.defaultButton: true
                    label_color: root.heading_color
                    tooltip_text: qsTr("取消或拒绝这次接收请求。")
                    onClicked: root.decline_request(root.request_id)
                }
                SmallWindowButton {
                    id: accept_button
                    objectName: "accept_button"
                    x: parent.width - width
                    width: Math.max(100, fitted_width)
                    height: 36
                    radius: 7
                    border.width: 0
                    fill: root.accent_color
                    hover_fill: root.accent_color_dark
                    label: qsTr("接受")
                    label_color: Theme.on_accent(root.accent_color)
                    tooltip_text: qsTr("接受请求并开始接收文件。")
                    onClicked: root.approve_request(root.request_id)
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
