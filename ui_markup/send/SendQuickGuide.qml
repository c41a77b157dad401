import QtQuick
import Kavri
import "../js/Colors.js" as Colors

// The first-use card above the content panel: sending in three steps, and a button that hides
// the card for good (the glue stores the dismissal in the settings).
Rectangle {
    id: guide
    objectName: "SendQuickGuide"
    property var window_root
    property string button_label: qsTr("知道了")
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property color text_color: Theme.primary_text(dark)
    readonly property color accent: window_root ? window_root.accent_color : "transparent"

    // Icon, five texts, spacer and button, 8 px apart from 12 px in; the spacer takes the rest.
    // A translation too long for one row goes on below the title's row, 18 px a row, and the
    // card grows by as much.
    readonly property var text_items: [title, lead_in, step_one, step_two, step_three]
    // 58 px, or wider where the translation of its label needs it.
    readonly property real button_width: Math.max(58, Math.ceil(dismiss_label.implicitWidth) + 16)
    readonly property real button_x: width - 8 - button_width
    readonly property var text_places: {
        var places = []
        var at = 36, row = 0
        for (var i = 0; i < text_items.length; ++i) {
            var w = text_items[i].implicitWidth
            if (i > 0 && at + w > button_x - 8) {
                at = 36
                row += 1
            }
            places.push({ x: at, row: row })
            at += w + 8
        }
        return places
    }
    readonly property int extra_rows: text_places.length ? text_places[text_places.length - 1].row : 0
    function text_x(k) { return k < text_places.length ? text_places[k].x : 36 }
    function text_y(k, h) { return (42 - h) / 2 + (k < text_places.length ? text_places[k].row : 0) * 18 }
    readonly property real spacer_x: extra_rows > 0 ? button_x - 8 : text_x(4) + step_three.implicitWidth + 8

    function activate() { window_root.dismiss_send_quick_guide() }

    width: window_root ? window_root.width - 236 : 0
    height: 42 + extra_rows * 18
    radius: 8
    color: window_root ? window_root.accent_color_tint : "transparent"
    border.width: 1
    border.color: window_root ? window_root.secondary_color : "transparent"

    Image {
        objectName: "bulb_icon"
        x: 12
        y: 13
        width: 16
        height: 16
        sourceSize: Qt.size(16, 16)
        source: Colors.glyph("bulb", guide.text_color)
        Accessible.role: Accessible.Graphic
    }

    component GuideText: Text {
        property int place: 0
        x: guide.text_x(place)
        y: guide.text_y(place, implicitHeight)
        width: implicitWidth
        height: implicitHeight
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: guide.text_color
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.NoWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    GuideText {
        id: title
        objectName: "guide_title"
        place: 0
        text: qsTr("第一次用？")
        font.pixelSize: 12
        font.weight: 600
        color: guide.accent
    }
    GuideText { id: lead_in; objectName: "guide_lead_in"; place: 1; text: qsTr("跟着 3 步就能传文件：") }
    GuideText { id: step_one; objectName: "guide_step_one"; place: 2; text: qsTr("① 选要传的东西") }
    GuideText { id: step_two; objectName: "guide_step_two"; place: 3; text: qsTr("② 选传给谁") }
    GuideText { id: step_three; objectName: "guide_step_three"; place: 4; text: qsTr("③ 点发送") }
    GuideText {
        objectName: "guide_spacer"
        place: 4
        x: guide.spacer_x
        width: Math.max(0, guide.button_x - 8 - guide.spacer_x)
        text: ""
    }

    Rectangle {
        objectName: "dismiss_button"
        x: guide.button_x
        y: 6 + guide.extra_rows * 9
        width: guide.button_width
        height: 30
        radius: 7
        border.width: 0
        color: dismiss_touch.containsMouse ? guide.window_root.accent_color_dark : guide.accent
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
        Accessible.role: Accessible.Button
        Accessible.name: guide.button_label
        activeFocusOnTab: true
        Accessible.onPressAction: guide.activate()

        Text {
            id: dismiss_label
            objectName: "dismiss_label"
            x: 8
            y: 0
            width: guide.button_width - 16
            height: 30
            text: guide.button_label
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: 600
            color: Theme.on_accent(guide.accent)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            maximumLineCount: 1
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        MouseArea {
            id: dismiss_touch
            objectName: "dismiss_area"
            x: 0
            y: 0
            width: guide.button_width
            height: 30
            enabled: true
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: guide.activate()
        }
    }
}
