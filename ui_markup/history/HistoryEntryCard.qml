import QtQuick
import Kavri

// One history entry: day heading when it opens a group, then the body with the badge or the
// selection box, the method icon and three text lines, the status pill (and Retry), the time
// (and the expand button), and the details while expanded. Its height animates; the list
// stacks the cards by their current heights.
Item {
    id: card
    objectName: "HistoryEntryCard"
    property var window_root: null
    property var row: null
    property int row_index: 0
    // The children take this item through a name of their own (their "card" would shadow the id).
    readonly property Item this_card: card
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property bool managing: window_root ? window_root.history_management : false
    readonly property real page_area_width: window_root ? window_root.width - 172 : 0
    readonly property real card_width: Math.max(page_area_width - 36, 50) - 12
    readonly property string group_label: row ? row.group_label : ""
    readonly property bool expanded: row ? row.expanded : false
    readonly property int details_height: row ? row.details_height : 0
    readonly property bool details_shown: expanded && details_height > 0
    readonly property real group_height: group_label.length > 0 ? 30 : 0
    readonly property real body_height: details_shown ? 84 + details_height : 84
    readonly property real target_height: group_height + body_height + 6
    readonly property string status: row ? row.status : ""
    readonly property color secondary_text: Theme.secondary_text(dark)
    readonly property real time_width: row && row.time_with_date ? 112 : 32
    readonly property real status_width: Math.max(status_label.implicitWidth + 20, 68)
    readonly property real time_x: card_width - 4 - time_width
    readonly property real status_x: time_x - 10 - status_width

    width: card_width
    height: target_height
    Behavior on height { NumberAnimation { duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] } }

    Loader {
        objectName: "group_label_slot"
        active: card.group_label.length > 0
        visible: active
        width: card.card_width
        height: 30
        sourceComponent: HistoryGroupLabel { card: this_card }
    }
    Rectangle {
        id: body
        objectName: "card_body"
        y: card.group_height
        width: card.card_width
        height: card.body_height
        radius: 12
        border.width: 1
        border.color: Theme.hairline(card.dark)
        color: body_area.containsMouse ? Theme.entry_hover_fill(card.dark) : Theme.panel(card.dark)
        clip: true

        MouseArea {
            id: body_area
            objectName: "body_area"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
        }
        Loader {
            objectName: "selection_box_slot"
            active: card.managing
            visible: active
            x: 12
            y: 4
            width: 42
            height: 42
            sourceComponent: HistorySelectionBox { card: this_card }
        }
        Loader {
            objectName: "direction_badge_slot"
            active: !card.managing
            visible: active
            x: 12
            y: 4
            width: 42
            height: 42
            sourceComponent: HistoryDirectionBadge { card: this_card }
        }
        Item {
            objectName: "text_column"
            x: 64
            y: 4
            width: Math.max(0, card.status_x - 10 - 64)
            height: 74

            TransferMethodIcon {
                objectName: "method_icon"
                x: 0
                y: 6
                route: card.row ? card.row.route : Route.Unknown
                Accessible.role: Accessible.Graphic
            }
            Text {
                objectName: "title_text"
                x: 24
                width: Math.max(0, parent.width - 24)
                height: 24
                text: card.row ? card.row.title : ""
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: 600
                color: Theme.primary_text(card.dark)
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "direction_text"
                y: 28
                width: parent.width
                height: 18
                text: card.row ? card.row.direction_text : ""
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: card.secondary_text
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "kind_text"
                y: 50
                width: parent.width
                height: 18
                text: card.row ? card.row.kind_label + " · " + card.row.summary : ""
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: card.secondary_text
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Item {
            objectName: "status_column"
            x: card.status_x
            y: 4
            width: card.status_width
            height: card.row && card.row.can_retry ? 54 : 50

            Rectangle {
                objectName: "status_pill"
                y: 4
                width: Math.max(status_label.implicitWidth + 16, 64)
                height: 20
                radius: 10
                color: card.status === "success" ? Theme.status_success_fill(card.dark)
                     : card.status === "failed" ? Theme.status_failed_fill(card.dark)
                     : Theme.status_other_fill(card.dark)
                Text {
                    id: status_label
                    objectName: "status_text"
                    anchors.fill: parent
                    text: card.row ? card.row.status_text : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: 500
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: card.status === "success" ? Theme.status_success_text(card.dark)
                         : card.status === "failed" ? Theme.status_failed_text(card.dark)
                         : card.secondary_text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Loader {
                objectName: "retry_slot"
                active: card.row ? card.row.can_retry : false
                visible: active
                y: 27
                width: 64
                height: 24
                sourceComponent: HistoryRetryButton { card: this_card }
            }
        }
        Item {
            objectName: "time_column"
            x: card.time_x
            y: 4
            width: card.time_width
            height: 74

            Text {
                objectName: "top_spacer"
                width: Math.max(0, parent.width - 32)
                height: 32
                text: ""
                Accessible.role: Accessible.StaticText
                Accessible.name: ""
            }
            Loader {
                objectName: "expand_slot"
                active: card.row ? card.row.can_expand : false
                visible: active
                x: parent.width - 32
                width: 32
                height: 32
                sourceComponent: HistoryExpandButton { card: this_card }
            }
            Text {
                objectName: "time_text"
                y: 50
                width: parent.width
                height: 18
                text: card.row ? card.row.time_text : ""
                textFormat: Text.PlainText
                font.pixelSize: 10
                color: card.secondary_text
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Loader {
            objectName: "detail_list_slot"
            active: card.details_shown
            visible: active
            x: 4
            y: 78
            width: card.card_width - 8
            height: card.details_height
            sourceComponent: HistoryDetailList { card: this_card }
        }
    }
    Rectangle {
        objectName: "bottom_spacer"
        y: card.group_height + card.body_height
        width: card.card_width
        height: 6
        color: "transparent"
    }
}
