import QtQuick
import Kavri

// Card 7, always 92 high: the name, version and maker, the update status and button; a click on
// the card (outside the update controls) opens the About box.
SettingsCard {
    id: card
    objectName: "about_card"
    property var window_root
    readonly property var app: window_root
    readonly property real inner_width: width - 28
    dark: app.dark_mode
    highlighted: card_area.containsMouse
    highlight_border: app.accent_color
    fade_duration: 120
    implicitHeight: 92

    readonly property bool status_shown: status_slot.active
    readonly property real update_button_width: button_slot.item ? button_slot.item.width : 132
    readonly property real column_natural: about_title.implicitHeight + 4 + version_line.implicitHeight
        + (status_shown ? 4 + status_slot.implicitHeight : 0)
    readonly property real row_preferred: Math.max(column_natural, button_slot.active ? 38 : 0)
    // The row's minimum is its preferred height here (texts do not shrink), so it is never cut to 64.
    readonly property real row_height: row_preferred
    // Spare row height is shared equally by the text column's cells.
    readonly property real cell_extra: Math.max(0, row_height - column_natural) / (status_shown ? 3 : 2)

    Item {
        id: about_row
        objectName: "about_row"
        x: 14
        y: 14 + Math.max(0, 64 - card.row_height) / 2
        width: card.inner_width
        height: card.row_height

        Item {
            id: text_column
            objectName: "about_text_column"
            width: Math.max(about_title.implicitWidth, version_line.implicitWidth,
                            about_row.width - (button_slot.active ? 12 + card.update_button_width : 0) - 12)
            height: about_row.height
            SettingsLabel {
                id: about_title
                objectName: "about_title"
                dark: card.dark
                width: text_column.width
                height: implicitHeight + card.cell_extra
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 14
                font.weight: Font.DemiBold
                text: qsTr("关于 RarorUvud")
            }
            SettingsLabel {
                id: version_line
                objectName: "version_line"
                dark: card.dark
                secondary: true
                y: about_title.height + 4
                width: text_column.width
                height: implicitHeight + card.cell_extra
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 12
                text: qsTr("版本 %1 · %2").arg(card.app.app_version).arg(Kz.maker_name)
            }
            Loader {
                id: status_slot
                objectName: "update_status_slot"
                active: card.app.update_status.length > 0
                visible: active
                y: version_line.y + version_line.height + 4
                width: text_column.width
                height: implicitHeight + card.cell_extra
                sourceComponent: UpdateStatusLine {
                    window_root: card.app
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
        SettingsLabel {
            objectName: "about_spacer"
            x: text_column.width + 12
            width: Math.max(0, about_row.width - x - (button_slot.active ? 12 + card.update_button_width : 0))
            height: about_row.height
            text: ""
        }
        Loader {
            id: button_slot
            objectName: "update_button_slot"
            active: card.app.update_supported
            visible: active
            x: about_row.width - card.update_button_width
            width: card.update_button_width
            height: 38
            sourceComponent: UpdateButton { window_root: card.app }
        }
    }

    MouseArea {
        id: card_area
        objectName: "about_card_area"
        width: card.width - (card.app.update_supported ? card.update_button_width + 28 : 0)
        height: 92
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.app.show_about_dialog = true
        Accessible.role: Accessible.Button
        Accessible.name: about_title.text
    }
}
