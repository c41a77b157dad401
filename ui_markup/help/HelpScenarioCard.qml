import QtQuick
import Kavri
import "../js/BoxLayout.js" as BoxLayout

// One usage scenario: icon, title, chip, description, divider, three numbered steps and a note,
// laid out in the width and height its guide gives it. Only shows; raises nothing.
Item {
    id: card
    property var window_root
    property string title
    property string chip_text
    property string description
    property string step_one
    property string step_two
    property string step_three
    property string note

    readonly property bool dark: window_root.dark_mode
    readonly property color accent: window_root.accent_color
    readonly property color tint: window_root.accent_color_tint
    readonly property color primary: Theme.primary_text(dark)
    readonly property color secondary: Theme.secondary_text(dark)

    // The drawing follows the title, compared with the titles of the first two scenarios.
    readonly property string glyph: title === qsTr("自己的设备互传") ? "help_devices" : title === qsTr("与局域网同事互传") ? "help_network" : "help_cloud"

    // Wrapped heights at the card's width, and the height the card needs for them.
    readonly property real title_need: title_text.need
    readonly property real description_need: description_text.need
    readonly property var step_needs: [Math.max(20, step_1.text_need), Math.max(20, step_2.text_need), Math.max(20, step_3.text_need)]
    readonly property real note_need: note_text.need
    readonly property real height_need: 212 + title_need + description_need + step_needs[0] + step_needs[1] + step_needs[2] + note_need

    // The nine parts top down; only the title, the description and the note box take a surplus.
    readonly property var part_heights: BoxLayout.sizes(height - 32, [
        BoxLayout.fixed(42),
        BoxLayout.cell(title_need, title_need, Infinity, 1),
        BoxLayout.fixed(25),
        BoxLayout.cell(description_need, description_need, Infinity, 1),
        BoxLayout.fixed(1),
        BoxLayout.fixed(step_needs[0]),
        BoxLayout.fixed(step_needs[1]),
        BoxLayout.fixed(step_needs[2]),
        BoxLayout.cell(note_need + 16, note_need + 16, Infinity, 1)
    ], 12)
    readonly property var part_tops: BoxLayout.starts(16, part_heights, 12)

    CardShadow {
        objectName: "card_shadow"
        width: card.width
        height: card.height
        color: Theme.help_card_shadow(card.dark)
    }

    Rectangle {
        objectName: "card_frame"
        width: card.width
        height: card.height
        radius: 12
        color: Theme.panel(card.dark)
        border.width: 1
        border.color: Theme.hairline(card.dark)

        HelpIcon {
            objectName: "card_icon"
            x: 16
            y: card.part_tops[0]
            width: 42
            height: 42
            glyph: card.glyph
            tint: card.accent
        }
        HelpText {
            id: title_text
            objectName: "card_title"
            x: 16
            y: card.part_tops[1]
            width: card.width - 32
            height: card.part_heights[1]
            text: card.title
            font.pixelSize: 16
            font.weight: 600
            color: card.primary
        }
        Rectangle {
            objectName: "card_badge"
            x: 16
            y: card.part_tops[2]
            width: 116
            height: 25
            radius: 13
            color: card.tint
            Text {
                objectName: "card_badge_text"
                x: (116 - width) / 2
                y: (25 - height) / 2
                width: implicitWidth
                height: implicitHeight
                text: card.chip_text
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: 600
                color: card.accent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        HelpText {
            id: description_text
            objectName: "card_summary"
            x: 16
            y: card.part_tops[3]
            width: card.width - 32
            height: card.part_heights[3]
            text: card.description
            font.pixelSize: 12
            color: card.secondary
        }
        Rectangle {
            objectName: "card_divider"
            x: 16
            y: card.part_tops[4]
            width: card.width - 32
            height: 1
            color: Theme.hairline(card.dark)
        }
        HelpScenarioStep {
            id: step_1
            objectName: "card_step_row_1"
            x: 16
            y: card.part_tops[5]
            width: card.width - 32
            height: card.part_heights[5]
            number: "1"
            text: card.step_one
            accent: card.accent
            text_color: card.primary
        }
        HelpScenarioStep {
            id: step_2
            objectName: "card_step_row_2"
            x: 16
            y: card.part_tops[6]
            width: card.width - 32
            height: card.part_heights[6]
            number: "2"
            text: card.step_two
            accent: card.accent
            text_color: card.primary
        }
        HelpScenarioStep {
            id: step_3
            objectName: "card_step_row_3"
            x: 16
            y: card.part_tops[7]
            width: card.width - 32
            height: card.part_heights[7]
            number: "3"
            text: card.step_three
            accent: card.accent
            text_color: card.primary
        }
        Rectangle {
            objectName: "card_tip"
            x: 16
            y: card.part_tops[8]
            width: card.width - 32
            height: card.part_heights[8]
            radius: 8
            color: card.dark ? Theme.raised_dark : card.tint
            HelpText {
                id: note_text
                objectName: "card_tip_text"
                x: 8
                y: 8
                width: card.width - 48
                height: parent.height - 16
                text: card.note
                font.pixelSize: 11
                color: card.secondary
            }
        }
    }
}
