import QtQuick
import Kavri
import "../help/Site.js" as Site

// The About box: logo, product name, version, slogan, the product web page and the copyright, over
// a transparent layer that keeps clicks from the window beneath. It closes itself.
Item {
    id: about
    property var window_root
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property color accent: window_root ? window_root.accent_color : Theme.default_accent
    readonly property color accent_dark: window_root ? window_root.accent_color_dark : Theme.default_accent_dark
    readonly property string site: Site.page
    objectName: "AboutDialog"
    width: window_root ? window_root.width : 0
    height: window_root ? window_root.height : 0

    function close() {
        window_root.show_about_dialog = false
    }
    Keys.onEscapePressed: close()

    DialogFocus {}

    MouseArea {
        objectName: "backdrop"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        id: card
        objectName: "card"
        x: handle.dialog_x
        y: handle.dialog_y
        width: 420
        height: 360
        radius: 12
        border.width: 2
        color: Theme.panel(about.dark)
        border.color: Theme.hairline(about.dark)
        clip: true

        Image {
            objectName: "logo"
            x: 180
            y: 30
            width: 60
            height: 60
            sourceSize: Qt.size(120, 120)
            fillMode: Image.PreserveAspectFit
            source: "image://glyph/app_icon"
            Accessible.role: Accessible.Graphic
            Accessible.name: ""
        }
        Row {
            objectName: "name_row"
            x: (420 - width) / 2
            y: 109
            height: 30
            Text {
                objectName: "name_first"
                height: 30
                text: "Kavri"
                textFormat: Text.PlainText
                font.pixelSize: 22
                font.weight: 700
                color: Theme.brand_text(about.dark)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "name_second"
                height: 30
                text: "Zori"
                textFormat: Text.PlainText
                font.pixelSize: 22
                font.weight: 700
                color: about.window_root && about.window_root.accent_theme === "teal" ? Theme.logo_on_teal : about.accent
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Text {
            objectName: "version"
            x: 20
            y: 144
            width: 380
            height: 19
            text: Kz.format(qsTr("版本 {0}"), [about.window_root ? about.window_root.app_version : ""])
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.strong_text(about.dark)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "slogan"
            x: 20
            y: 162
            width: 380
            height: 19
            text: qsTr("做最快的文件传输工具")
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.secondary_text(about.dark)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Rectangle {
            objectName: "divider"
            x: 28
            y: 197
            width: 364
            height: 1
            color: Theme.hairline(about.dark)
        }
        Item {
            objectName: "website_row"
            x: 0
            y: 212
            width: 420
            height: 22
            readonly property color text_color: site_area.containsMouse ? about.accent_dark : about.accent
            Row {
                x: (420 - width) / 2
                height: 22
                spacing: 4
                Text {
                    objectName: "website_label"
                    height: 22
                    text: qsTr("官网")
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    verticalAlignment: Text.AlignVCenter
                    color: parent.parent.text_color
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    objectName: "website_address"
                    height: 22
                    text: about.site
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    verticalAlignment: Text.AlignVCenter
                    color: parent.parent.text_color
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            MouseArea {
                id: site_area
                objectName: "website_area"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: about.window_root.open_download_url("https://" + about.site)
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("官网")
            }
        }
        Text {
            objectName: "copyright"
            x: 20
            y: 245
            width: 380
            height: 20
            text: qsTr("© 2025 RarorUvud")
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.disabled_text(about.dark)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        DialogButton {
            objectName: "close_button"
            window_root: about.window_root
            x: 165
            y: 275
            width: 90
            height: 37
            look: "secondary"
            outline_color: Theme.outline
            font_size: 12
            label: qsTr("关闭")
            tooltip_text: qsTr("关闭关于窗口。")
            onClicked: about.close()
        }
        ModalDragHandle {
            id: handle
            objectName: "drag_handle"
            area_width: about.width
            area_height: about.height
            dialog_width: 420
            dialog_height: 360
            dialog_x: (area_width - dialog_width) / 2
            dialog_y: (area_height - dialog_height) / 2
        }
        GlyphButton {
            objectName: "close_glyph_button"
            x: 380
            y: 10
            dark: about.dark
            hover_fill: Theme.dialog_hover_fill(about.dark)
            accessible_label: qsTr("关闭关于窗口。")
            onClicked: about.close()
        }
    }
}
