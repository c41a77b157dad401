import QtQuick
import Kavri

// The strip under the Send page: what will be sent to whom (or what is missing) and the send
// button, split into a direct part and the send-mode arrow while both ways are open.
Item {
    id: bar
    objectName: "SendBar"
    property var window_root
    readonly property bool dark: window_root.dark_mode
    readonly property bool split: window_root.staging_choice_available
    readonly property bool enabled_send: window_root.send_enabled
    readonly property real area_width: split ? 166 : 100
    readonly property real button_width: split ? 126 : 100
    // A text of blanks alone is nothing to send, as the send state itself counts it.
    readonly property bool has_content: window_root.send_item_count > 0 || window_root.send_text.trim().length > 0
    readonly property bool lan_notice: window_root.server_unavailable && window_root.lan_peer_reachable
    readonly property string label_text: window_root.staging_in_progress ? qsTr("正在暂存")
        : window_root.staging_required ? qsTr("暂存发送")
        : qsTr("发送")
    readonly property string summary_text: window_root.staging_in_progress ? window_root.staging_work_status
        : lan_notice ? qsTr("互联网不可用，但附近设备仍可通过局域网发送。")
        : !has_content ? qsTr("请先添加要发送的内容。")
        : window_root.staging_required ? qsTr("加密保存到服务器，对方上线后取件")
        : enabled_send ? Kz.format(qsTr("将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4}"),
                                   [String(window_root.send_text_bytes), String(window_root.clipboard_image_count),
                                    String(window_root.send_file_count), String(window_root.send_folder_count),
                                    window_root.selected_device_name],
                                   {
                                     "1": qsTr("将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1"),
                                     "2": qsTr("将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:2"),
                                     "3": qsTr("将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:3"),
                                     "1,2": qsTr("将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,2"),
                                     "1,3": qsTr("将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,3"),
                                     "2,3": qsTr("将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:2,3"),
                                     "1,2,3": qsTr("将文本 {0} B，图片 {1} 张，文件 {2} 个，文件夹 {3} 个，发送到 {4} #one:1,2,3")
                                   })
        : qsTr("请选择设备")
    readonly property bool hint_shown: !window_root.staging_quick_guide_dismissed && split && !window_root.staging_menu_open

    function press_send() {
        if (!window_root.send_enabled)
            return
        if (window_root.staging_required)
            window_root.start_staging()
        else
            window_root.start_send()
    }

    implicitHeight: 56
    height: 56

    Rectangle {
        id: card
        objectName: "send_bar_card"
        x: 0
        y: 0
        width: Math.max(0, bar.width - 28)
        height: 56
        radius: 10
        border.width: 1
        border.color: Theme.hairline(bar.dark)
        color: Theme.panel(bar.dark)

        Item {
            objectName: "send_bar_text_column"
            x: 12
            y: 10
            width: Math.max(0, card.width - 24 - 9 - bar.area_width)
            height: 36

            Text {
                objectName: "send_bar_title"
                x: 0
                y: 0
                width: parent.width
                height: 18
                text: qsTr("操作")
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: 600
                color: Theme.primary_text(bar.dark)
                verticalAlignment: Text.AlignVCenter
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "send_bar_summary"
                x: 0
                y: 18
                width: parent.width
                height: 18
                text: bar.summary_text
                textFormat: Text.PlainText
                font.pixelSize: 10
                color: bar.lan_notice ? bar.window_root.accent_color : Theme.secondary_text(bar.dark)
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.NoWrap
                maximumLineCount: 1
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        // How much of a running staging upload has gone out, along the card's lower edge.
        Rectangle {
            objectName: "staging_progress"
            visible: bar.window_root.staging_in_progress
            x: 10
            y: 52
            width: Math.max(0, card.width - 20) * Math.min(100, Math.max(0, bar.window_root.staging_sent_percent)) / 100
            height: 2
            radius: 1
            color: bar.window_root.accent_color
            Accessible.role: Accessible.ProgressBar
            Accessible.name: String(bar.window_root.staging_sent_percent) + "%"
        }

        Item {
            id: button_area
            objectName: "send_button_area"
            x: card.width - 12 - bar.area_width
            y: 10
            width: bar.area_width
            height: 36

            Rectangle {
                id: send_button
                objectName: "send_button"
                x: 0
                y: 0
                width: bar.button_width
                height: 36
                radius: 8
                border.width: 0
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: bar.label_text
                Accessible.description: bar.summary_text
                Accessible.onPressAction: bar.press_send()
                color: bar.enabled_send ? (send_area.containsMouse ? bar.window_root.accent_color_dark : bar.window_root.accent_color)
                    : Theme.send_button_disabled(bar.dark)
                Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }

                Image {
                    objectName: "send_glyph"
                    x: 12
                    y: 10.5
                    width: 15
                    height: 15
                    sourceSize: Qt.size(15, 15)
                    source: "image://glyph/send/ffffff"
                    Accessible.role: Accessible.Graphic
                }
                Text {
                    objectName: "send_label"
                    x: 33
                    y: 0
                    width: send_button.width - 41
                    height: 36
                    text: bar.label_text
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: 600
                    color: Theme.label_on_accent
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                MouseArea {
                    id: send_area
                    objectName: "send_area"
                    x: 0
                    y: 0
                    width: send_button.width
                    height: 36
                    hoverEnabled: true
                    cursorShape: bar.enabled_send ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: bar.press_send()
                }
            }
            Loader {
                objectName: "send_mode_arrow_slot"
                active: bar.split
                visible: active
                x: 126
                y: 0
                width: 40
                height: 36
                sourceComponent: SendModeArrow { window_root: bar.window_root }
            }
            Loader {
                objectName: "staging_hint_slot"
                active: bar.hint_shown
                visible: active
                x: -108
                y: -43
                width: 258
                height: 34
                sourceComponent: StagingHintBubble { window_root: bar.window_root }
            }
        }
    }
    Rectangle {
        objectName: "send_bar_spacer"
        x: Math.max(0, bar.width - 28)
        y: 0
        width: 28
        height: 56
        color: "transparent"
        border.width: 0
    }
}
