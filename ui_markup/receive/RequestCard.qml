import QtQuick
import Kavri

// One entry of the pending-request list: a sender's request (decline, accept) or a pairing-code
// receive that still waits for its sender (cancel). The card shows its row and changes nothing;
// its buttons answer with the row's id.
Rectangle {
    id: card
    objectName: "RequestCard"
    property var window_root: null
    property var row: null
    property int row_index: 0
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property string request_id: row ? row.id : ""
    readonly property bool approvable: row ? row.approvable : false
    readonly property bool pending_action: row ? row.pending_action : false
    readonly property string status_text: row ? row.status_text : ""
    readonly property string summary: row ? row.summary : ""
    readonly property bool answer_buttons: approvable && !pending_action
    readonly property real inner_width: width - 20

    width: window_root ? window_root.width - 236 : 0
    implicitHeight: content.implicitHeight + 20
    height: implicitHeight
    radius: 8
    border.width: 1
    color: Theme.panel(dark)
    border.color: Theme.hairline(dark)
    // One-line texts are not elided; whatever is wider than the card stops at its edge.
    clip: true

    Column {
        id: content
        objectName: "content"
        x: 10
        y: 10
        width: card.inner_width
        spacing: 5

        Text {
            objectName: "title_text"
            width: parent.width
            text: card.row ? (card.approvable ? card.row.peer_name + qsTr(" 想发给你") : card.row.peer_name) : ""
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: 500
            color: Theme.primary_text(card.dark)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Loader {
            objectName: "status_slot"
            active: card.status_text.length > 0
            visible: active
            width: parent.width
            sourceComponent: Text {
                objectName: "status_text"
                text: card.status_text
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: card.window_root ? card.window_root.accent_color : Theme.default_accent
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Loader {
            objectName: "summary_slot"
            active: card.summary.length > 0
            visible: active
            width: parent.width
            sourceComponent: Text {
                objectName: "summary_text"
                text: card.summary
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.secondary_text(card.dark)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        // Buttons packed at the right end, 16 px apart; an empty text holds the row's height
        // when no button is present.
        Item {
            id: button_row
            objectName: "button_row"
            width: parent.width
            height: buttons.count > 0 ? 36 : empty_line.implicitHeight

            Text {
                id: empty_line
                visible: false
                text: ""
            }
            Text {
                id: spacer
                objectName: "row_spacer"
                width: Math.max(0, button_row.width - (buttons.count > 0 ? buttons.width + 16 : 0))
                height: button_row.height
                text: ""
                Accessible.role: Accessible.StaticText
                Accessible.name: ""
            }
            Row {
                id: buttons
                objectName: "buttons"
                readonly property int count: (decline_slot.active ? 1 : 0) + (accept_slot.active ? 1 : 0) + (cancel_slot.active ? 1 : 0)
                x: button_row.width - width
                spacing: 16

                Loader {
                    id: decline_slot
                    objectName: "decline_slot"
                    active: card.answer_buttons
                    visible: active
                    sourceComponent: CardPushButton {
                        objectName: "decline_button"
                        text: card.row ? card.row.action_label : ""
                        tooltip_text: qsTr("取消或拒绝这次接收请求。")
                        key: card.request_id
                        onActivated: id => { if (card.window_root) card.window_root.decline_request(id) }
                    }
                }
                Loader {
                    id: accept_slot
                    objectName: "accept_slot"
                    active: card.answer_buttons
                    visible: active
                    sourceComponent: AccentButton {
                        objectName: "accept_button"
                        window_root: card.window_root
                        width: Math.max(100, Math.ceil(label_width) + 16)
                        height: 36
                        label: qsTr("接受")
                        tooltip_text: qsTr("接受请求并开始接收文件。")
                        key: card.request_id
                        onActivated: id => { if (card.window_root) card.window_root.approve_request(id) }
                    }
                }
                Loader {
                    id: cancel_slot
                    objectName: "cancel_slot"
                    active: !card.approvable
                    visible: active
                    sourceComponent: CardPushButton {
                        objectName: "cancel_button"
                        text: qsTr("取消")
                        tooltip_text: qsTr("取消当前配对码接收任务。")
                        key: card.request_id
                        onActivated: id => { if (card.window_root) card.window_root.cancel_pending_receive(id) }
                    }
                }
            }
        }
    }
}
