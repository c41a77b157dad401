import QtQuick
import Kavri
import "../js/BoxLayout.js" as BoxLayout

// Why transfers are fast and secure: the direct-path card and the encryption card, stacked (each
// W − 236 wide and its own height) or side by side ((W − 264) / 2 wide, both as tall as the taller).
// Widths come from the window alone. Only shows; raises nothing.
Item {
    id: section
    objectName: "network_section"
    property var window_root
    property bool wide: false

    readonly property bool dark: window_root.dark_mode
    readonly property color accent: window_root.accent_color
    readonly property color tint: window_root.accent_color_tint
    readonly property color primary: Theme.primary_text(dark)
    readonly property color secondary: Theme.secondary_text(dark)

    readonly property real block_width: window_root.width - 236
    readonly property real card_width: wide ? (window_root.width - 264) / 2 : block_width
    readonly property real row_width: card_width - 32

    // Direct-path card: header H, diagram D = max(58, 37 + a), relay row, note row.
    readonly property real arrow_height: arrow.implicitHeight
    readonly property real diagram_height: Math.max(58, 37 + arrow_height)
    readonly property real relay_row_height: Math.max(32, relay_text.need)
    readonly property real note_row_height: Math.max(17, note_text.need)
    readonly property real direct_need: 16 + direct_header.height_need + 12 + 1 + 12 + diagram_height + 12 + relay_row_height + 12 + note_row_height + 16
    // Encryption card: header, 58 px diagram, body text b, note box q + 18.
    readonly property real body_need: body_text.need
    readonly property real note_box_need: note_box_text.need + 18
    readonly property real encryption_need: 16 + encryption_header.height_need + 12 + 1 + 12 + 58 + 12 + body_need + 12 + note_box_need + 16
    readonly property real height_need: wide ? Math.max(direct_need, encryption_need) : direct_need + 10 + encryption_need

    readonly property real direct_height: wide ? height : direct_need
    readonly property real encryption_height: wide ? height : encryption_need
    // Only the body text and the note box of the encryption card take a surplus, half each.
    readonly property var encryption_rows: BoxLayout.sizes(encryption_height - 32, [
        BoxLayout.fixed(encryption_header.height_need),
        BoxLayout.fixed(1),
        BoxLayout.fixed(58),
        BoxLayout.cell(body_need, body_need, Infinity, 1),
        BoxLayout.cell(note_box_need, note_box_need, Infinity, 1)
    ], 12)
    readonly property var encryption_tops: BoxLayout.starts(16, encryption_rows, 12)
    // The rows of the direct-path card cannot grow: a surplus stays empty at its bottom.
    readonly property var direct_tops: BoxLayout.starts(16, [direct_header.height_need, 1, diagram_height, relay_row_height, note_row_height], 12)

    readonly property real direct_x: 0
    readonly property real direct_y: 0
    readonly property real encryption_x: wide ? card_width + 12 : 0
    readonly property real encryption_y: wide ? 0 : direct_need + 10
    readonly property real link_width: (row_width - 182) / 2

    width: block_width

    CardShadow {
        objectName: "direct_card_shadow"
        x: section.direct_x
        y: section.direct_y
        width: section.card_width
        height: section.direct_height
        color: Theme.help_card_shadow(section.dark)
    }
    Rectangle {
        objectName: "direct_card"
        x: section.direct_x
        y: section.direct_y
        width: section.card_width
        height: section.direct_height
        radius: 12
        color: Theme.panel(section.dark)
        border.width: 1
        border.color: Theme.hairline(section.dark)

        HelpCardHeader {
            id: direct_header
            prefix: "direct"
            window_root: section.window_root
            x: 16
            y: section.direct_tops[0]
            width: section.row_width
            glyph: "help_devices"
            title: qsTr("P2P 优先，传输路径更短")
            description: qsTr("双方设备尽量直接连接，减少中转延迟。")
        }
        Rectangle {
            objectName: "direct_divider"
            x: 16
            y: section.direct_tops[1]
            width: section.row_width
            height: 1
            color: Theme.hairline(section.dark)
        }
        Item {
            objectName: "direct_diagram"
            x: 16
            y: section.direct_tops[2]
            width: section.row_width
            height: section.diagram_height
            HelpNetworkEndpoint {
                objectName: "direct_sender"
                x: 0
                y: 0
                width: 54
                height: 58
                icon: "help_devices"
                accent: section.accent
                label: qsTr("发送设备")
                label_color: section.secondary
            }
            Item {
                id: link
                objectName: "direct_link"
                readonly property real group_top: (height - 37 - section.arrow_height) / 2
                x: 62
                y: 0
                width: section.row_width - 124
                height: section.diagram_height
                Rectangle {
                    objectName: "direct_link_pill"
                    x: 0
                    y: link.group_top
                    width: 112
                    height: 24
                    radius: 12
                    color: section.tint
                    Text {
                        objectName: "direct_link_pill_text"
                        x: (112 - width) / 2
                        y: (24 - height) / 2
                        width: implicitWidth
                        height: implicitHeight
                        text: qsTr("P2P 直连优先")
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        font.weight: 600
                        color: section.accent
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                Rectangle {
                    objectName: "direct_link_line"
                    x: 0
                    y: link.group_top + 29
                    width: link.width
                    height: 3
                    radius: 2
                    color: section.accent
                }
                Text {
                    id: arrow
                    objectName: "direct_link_arrow"
                    x: 0
                    y: link.group_top + 37
                    width: link.width
                    height: implicitHeight
                    text: "→"
                    textFormat: Text.PlainText
                    font.pixelSize: 17
                    color: section.accent
                    horizontalAlignment: Text.AlignHCenter
                }
            }
            HelpNetworkEndpoint {
                objectName: "direct_receiver"
                x: section.row_width - 54
                y: 0
                width: 54
                height: 58
                icon: "help_cloud"
                accent: section.accent
                label: qsTr("接收设备")
                label_color: section.secondary
            }
        }
        Item {
            objectName: "relay_fallback_point"
            x: 16
            y: section.direct_tops[3]
            width: section.row_width
            height: section.relay_row_height
            Rectangle {
                objectName: "relay_fallback_badge"
                x: 0
                y: 0
                width: 32
                height: 32
                radius: 9
                color: Theme.relay_box(section.dark)
                HelpIcon {
                    objectName: "relay_fallback_icon"
                    x: 6
                    y: 6
                    width: 20
                    height: 20
                    glyph: "help_servers"
                    tint: section.secondary
                }
            }
            HelpText {
                id: relay_text
                objectName: "relay_fallback_text"
                x: 41
                y: 0
                width: section.row_width - 41
                height: parent.height
                text: qsTr("直连受限时，自动使用延迟较低的可用中继继续传输。")
                font.pixelSize: 11
                color: section.primary
            }
        }
        Item {
            objectName: "custom_relay_point"
            x: 16
            y: section.direct_tops[4]
            width: section.row_width
            height: section.note_row_height
            HelpIcon {
                objectName: "custom_relay_icon"
                x: 0
                y: 0
                width: 17
                height: 17
                glyph: "help_gear"
                tint: section.accent
            }
            HelpText {
                id: note_text
                objectName: "custom_relay_text"
                x: 25
                y: 0
                width: section.row_width - 25
                height: parent.height
                text: qsTr("可在设置中添加自定义中继，改善特定网络下的中转表现。")
                font.pixelSize: 10
                color: section.secondary
            }
        }
    }

    CardShadow {
        objectName: "encryption_card_shadow"
        x: section.encryption_x
        y: section.encryption_y
        width: section.card_width
        height: section.encryption_height
        color: Theme.help_card_shadow(section.dark)
    }
    Rectangle {
        objectName: "encryption_card"
        x: section.encryption_x
        y: section.encryption_y
        width: section.card_width
        height: section.encryption_height
        radius: 12
        color: Theme.panel(section.dark)
        border.width: 1
        border.color: Theme.hairline(section.dark)

        HelpCardHeader {
            id: encryption_header
            prefix: "encryption"
            window_root: section.window_root
            x: 16
            y: section.encryption_tops[0]
            width: section.row_width
            glyph: "help_shield"
            title: qsTr("文件内容端到端加密")
            description: qsTr("文件、文本和图片都通过端到端加密连接传输。")
        }
        Rectangle {
            objectName: "encryption_divider"
            x: 16
            y: section.encryption_tops[1]
            width: section.row_width
            height: 1
            color: Theme.hairline(section.dark)
        }
        Item {
            objectName: "encryption_diagram"
            x: 16
            y: section.encryption_tops[2]
            width: section.row_width
            height: 58
            HelpNetworkEndpoint {
                objectName: "encryption_sender"
                x: 0
                y: 0
                width: 54
                height: 58
                icon: "help_devices"
                accent: section.accent
                label: qsTr("发送设备")
                label_color: section.secondary
            }
            Rectangle {
                objectName: "encryption_line_left"
                x: 62
                y: 0
                width: section.link_width
                height: 2
                color: section.accent
            }
            Rectangle {
                objectName: "relay_badge"
                x: 70 + section.link_width
                y: 0
                width: 42
                height: 42
                radius: 12
                color: section.tint
                HelpIcon {
                    objectName: "relay_icon"
                    x: 8
                    y: 8
                    width: 26
                    height: 26
                    glyph: "help_shield"
                    tint: section.accent
                }
            }
            Rectangle {
                objectName: "encryption_line_right"
                x: 120 + section.link_width
                y: 0
                width: section.link_width
                height: 2
                color: section.accent
            }
            HelpNetworkEndpoint {
                objectName: "encryption_receiver"
                x: section.row_width - 54
                y: 0
                width: 54
                height: 58
                icon: "help_cloud"
                accent: section.accent
                label: qsTr("接收设备")
                label_color: section.secondary
            }
        }
        HelpText {
            id: body_text
            objectName: "encryption_detail"
            x: 16
            y: section.encryption_tops[3]
            width: section.row_width
            height: section.encryption_rows[3]
            text: qsTr("内容在发送设备加密，只能由接收设备解密。")
            font.pixelSize: 11
            color: section.primary
        }
        Rectangle {
            objectName: "relay_note"
            x: 16
            y: section.encryption_tops[4]
            width: section.row_width
            height: section.encryption_rows[4]
            radius: 8
            color: section.tint
            HelpText {
                id: note_box_text
                objectName: "relay_note_text"
                x: 9
                y: 9
                width: section.row_width - 18
                height: parent.height - 18
                text: qsTr("中继只转发加密数据，无法读取文件内容。")
                font.pixelSize: 11
                font.weight: 500
                color: section.accent
            }
        }
    }
}
