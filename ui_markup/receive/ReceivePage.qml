import QtQuick
import QtQuick.Controls
import Kavri
import "../js/Colors.js" as Colors

// The Receive page: whether LAN receiving runs, the pairing-code receive, and the requests that
// wait for an answer. Only its pairing-code button writes anything (it opens the dialog); the
// cards answer through the window's callbacks.
Item {
    id: page
    objectName: "ReceivePage"
    property var window_root: null
    // The page slot's size protocol: no height of its own, any height the column gives it.
    property real maximum_height: Infinity
    implicitHeight: 0

    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property color primary_text: Theme.primary_text(dark)
    readonly property color secondary_text: Theme.secondary_text(dark)
    readonly property color accent: window_root ? window_root.accent_color : Theme.default_accent
    readonly property color accent_tint: window_root ? window_root.accent_color_tint : Theme.default_accent_tint
    readonly property real column_width: window_root ? window_root.width - 224 : 0
    readonly property real section_width: column_width - 12
    readonly property var requests: window_root ? window_root.incoming_requests : null
    readonly property int request_count: request_repeater.count
    readonly property string pairing_tooltip: qsTr("输入发送方提供的配对码接收文件。")

    // Clears what a previous dialog left before it opens again, so it opens empty and invalid.
    function open_pairing_dialog() {
        if (!window_root)
            return
        window_root.recv_code = ""
        window_root.recv_code_valid = false
        window_root.show_receive_pairing_dialog = true
    }

    ScrollView {
        id: scroll
        objectName: "scroll_view"
        anchors.fill: parent
        contentWidth: page.column_width
        contentHeight: Math.max(page.height, content.implicitHeight)
        ScrollBar.horizontal.policy: ScrollBar.AsNeeded
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        Column {
            id: content
            objectName: "content_column"
            width: page.column_width
            spacing: 18

            Text {
                objectName: "page_title"
                width: page.section_width
                text: qsTr("接收")
                textFormat: Text.PlainText
                font.pixelSize: 22
                font.weight: 600
                color: page.primary_text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item {
                objectName: "lan_block"
                width: page.section_width
                height: Math.max(40, lan_texts.implicitHeight)

                Rectangle {
                    objectName: "lan_icon_box"
                    width: 40
                    height: 40
                    radius: 10
                    color: page.accent_tint
                    Image {
                        objectName: "lan_glyph"
                        x: 9
                        y: 9
                        width: 22
                        height: 22
                        sourceSize: Qt.size(22, 22)
                        source: Colors.glyph("receive", page.accent)
                        Accessible.role: Accessible.Graphic
                    }
                }
                Column {
                    id: lan_texts
                    x: 52
                    width: parent.width - 52
                    spacing: 4
                    Text {
                        objectName: "lan_title"
                        text: qsTr("局域网接收")
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        font.weight: 600
                        color: page.primary_text
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        objectName: "lan_status"
                        readonly property bool running: page.window_root ? page.window_root.recv_service_running : false
                        // Set while the service is down and about to be started again.
                        readonly property string note: page.window_root ? page.window_root.recv_service_note : ""
                        text: note !== "" ? note : running ? qsTr("本机局域网接收已经启动") : qsTr("本机局域网接收尚未启动")
                        width: parent.width
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: running ? Theme.service_running : page.secondary_text
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
            Rectangle {
                objectName: "divider"
                width: page.section_width
                height: 1
                color: Theme.divider(page.dark)
            }
            Column {
                objectName: "pairing_block"
                width: page.section_width
                spacing: 6

                Item {
                    objectName: "pairing_row"
                    width: parent.width
                    height: Math.max(40, pairing_texts.implicitHeight)
                    Rectangle {
                        objectName: "pairing_icon_box"
                        width: 40
                        height: 40
                        radius: 10
                        color: page.accent_tint
                        Image {
                            objectName: "pairing_glyph"
                            x: 9
                            y: 9
                            width: 22
                            height: 22
                            sourceSize: Qt.size(22, 22)
                            source: Colors.glyph("link", page.accent)
                            Accessible.role: Accessible.Graphic
                        }
                    }
                    Column {
                        id: pairing_texts
                        x: 52
                        width: parent.width - 52
                        spacing: 4
                        Text {
                            objectName: "pairing_title"
                            text: qsTr("使用配对码接收")
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            font.weight: 600
                            color: page.primary_text
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Text {
                            objectName: "pairing_hint"
                            width: pairing_texts.width
                            wrapMode: Text.WordWrap
                            text: qsTr("配对成功后等待发送方发起传输；收到请求摘要后再决定是否接收。")
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: page.secondary_text
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }
                AccentButton {
                    objectName: "pairing_button"
                    window_root: page.window_root
                    // 176 px, or wider where the translation needs it: the label is never cut.
                    width: Math.max(176, Math.ceil(label_width) + 16)
                    height: 36
                    label: qsTr("使用配对码接收")
                    tooltip_text: page.pairing_tooltip
                    onActivated: page.open_pairing_dialog()
                }
            }
            Column {
                objectName: "pending_block"
                width: page.section_width
                spacing: 6

                Text {
                    objectName: "pending_header"
                    text: Kz.format(qsTr("待确认任务 · {}"), [page.request_count])
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.weight: 600
                    color: page.primary_text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Loader {
                    objectName: "empty_hint_slot"
                    active: page.request_count === 0
                    visible: active
                    width: page.section_width
                    sourceComponent: Text {
                        objectName: "empty_hint"
                        width: page.section_width
                        // 32 px, or the lines a longer translation wraps onto; the slot follows.
                        height: Math.max(32, Math.ceil(implicitHeight))
                        text: qsTr("暂无任务，当有任务需要确认时将会在这里显示")
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font.pixelSize: 13
                        color: page.secondary_text
                        verticalAlignment: Text.AlignVCenter
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                Repeater {
                    id: request_repeater
                    objectName: "request_repeater"
                    model: page.requests
                    delegate: RequestCard {
                        required property var model
                        required property int index
                        window_root: page.window_root
                        row: model
                        row_index: index
                    }
                }
            }
            // The text message that arrived last, to read and copy without opening its file.
            Column {
                objectName: "received_text_block"
                readonly property string received: page.window_root ? page.window_root.recv_text : ""
                visible: received.length > 0
                width: page.section_width
                spacing: 6

                Text {
                    objectName: "received_text_header"
                    text: qsTr("最近收到的文本")
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.weight: 600
                    color: page.primary_text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                TextEdit {
                    objectName: "received_text"
                    width: page.section_width
                    text: parent.received
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: 13
                    color: page.primary_text
                    selectionColor: page.window_root ? page.window_root.accent_color : Theme.default_accent
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
