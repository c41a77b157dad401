import QtQuick
import QtQuick.Controls
import Kavri
import "../js/Colors.js" as Colors

// The enlarged image on a floating card: fitted to the window by the main window's image_* sizes,
// paged with the round buttons or Left / Right, copied or saved from its context menu, dragged
// anywhere on the card. A left press beside the card or the close button closes it.
Item {
    id: viewer
    property var window_root
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property bool paged: window_root ? window_root.image_count > 1 : false
    readonly property real image_width: window_root ? window_root.image_width : 0
    readonly property real image_height: window_root ? window_root.image_height : 0
    // The frame the image asks for, or wider where a longer translation of the title needs it
    // beside the close button.
    readonly property real card_width: Math.max(window_root ? window_root.image_frame_width : 160, Math.ceil(viewer_title.implicitWidth) + 16 + 48)
    readonly property real card_height: Math.max(image_height + 56, 112)
    property real card_x: (width - card_width) / 2
    property real card_y: (height - card_height) / 2
    property bool dragging: false
    property real start_card_x: 0
    property real start_card_y: 0
    property real start_pointer_x: 0
    property real start_pointer_y: 0
    objectName: "ImageViewer"
    width: window_root ? window_root.width : 0
    height: window_root ? window_root.height : 0

    function close() {
        window_root.show_image_viewer = false
    }
    Keys.onEscapePressed: close()

    // Left and Right page from the card's own key scope, where the keyboard starts.
    DialogFocus { first: key_scope }
    function step(by) {
        window_root.navigate_image_preview(by)
    }

    MouseArea {
        objectName: "backdrop"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: mouse => {
            if (mouse.button === Qt.LeftButton)
                viewer.close()
        }
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        id: card
        objectName: "card"
        x: viewer.card_x
        y: viewer.card_y
        width: viewer.card_width
        height: viewer.card_height
        radius: 8
        border.width: 1
        border.color: viewer.window_root ? viewer.window_root.accent_color : Theme.default_accent
        color: Theme.dialog_surface(viewer.dark)
        clip: true

        FocusScope {
            id: key_scope
            objectName: "key_scope"
            anchors.fill: parent
            focus: true
            Keys.priority: Keys.BeforeItem
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Left || event.key === Qt.Key_Right) {
                    event.accepted = true
                    if (viewer.paged)
                        viewer.step(event.key === Qt.Key_Left ? -1 : 1)
                }
            }
        }
        Rectangle {
            objectName: "title_band"
            x: 0
            y: (card.height - 40) / 2
            width: card.width
            height: 40
            color: Theme.thumbnail_backdrop(viewer.dark)
            Text {
                id: viewer_title
                objectName: "title"
                x: 16
                y: 10
                text: qsTr("图片预览")
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: 500
                color: Theme.primary_text(viewer.dark)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Image {
            objectName: "image"
            x: (card.width - width) / 2
            y: 48
            width: viewer.image_width
            height: viewer.image_height
            fillMode: Image.PreserveAspectFit
            source: viewer.window_root ? viewer.window_root.enlarged_image : ""
            Accessible.role: Accessible.Graphic
            Accessible.name: ""
        }
        MouseArea {
            objectName: "drag_area"
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            cursorShape: Qt.SizeAllCursor
            onPressed: mouse => {
                if (mouse.button !== Qt.LeftButton)
                    return
                var at = mapToItem(null, mouse.x, mouse.y)
                viewer.dragging = true
                viewer.start_card_x = viewer.card_x
                viewer.start_card_y = viewer.card_y
                viewer.start_pointer_x = at.x
                viewer.start_pointer_y = at.y
            }
            onPositionChanged: mouse => {
                if (!viewer.dragging)
                    return
                var at = mapToItem(null, mouse.x, mouse.y)
                viewer.card_x = Math.max(Math.min(viewer.start_card_x + at.x - viewer.start_pointer_x, viewer.width - viewer.card_width), 0)
                viewer.card_y = Math.max(Math.min(viewer.start_card_y + at.y - viewer.start_pointer_y, viewer.height - viewer.card_height), 0)
            }
            onReleased: viewer.dragging = false
            onCanceled: viewer.dragging = false
        }
        MouseArea {
            objectName: "menu_area"
            x: (card.width - width) / 2
            y: 48
            width: viewer.image_width
            height: viewer.image_height
            acceptedButtons: Qt.RightButton
            onPressed: mouse => menu.popup()
        }
        Loader {
            objectName: "previous_slot"
            active: viewer.paged
            visible: active
            x: 4
            y: 48 + Math.max((viewer.image_height - 36) / 2, 0)
            sourceComponent: ViewerStepButton {
                objectName: "previous_button"
                dark: viewer.dark
                glyph: "chevron_left"
                label: qsTr("上一张图片")
                onClicked: viewer.step(-1)
            }
        }
        Loader {
            objectName: "next_slot"
            active: viewer.paged
            visible: active
            x: card.width - 40
            y: 48 + Math.max((viewer.image_height - 36) / 2, 0)
            sourceComponent: ViewerStepButton {
                objectName: "next_button"
                dark: viewer.dark
                glyph: "chevron_right"
                label: qsTr("下一张图片")
                onClicked: viewer.step(1)
            }
        }
        Rectangle {
            id: close_button
            objectName: "close_button"
            x: card.width - 40
            y: 4
            width: 32
            height: 32
            radius: 16
            color: close_area.containsMouse ? Theme.viewer_close_hover(viewer.dark) : Theme.viewer_button(viewer.dark)
            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
            property color glyph_color: close_area.containsMouse ? Theme.viewer_close_glyph_hover : Theme.primary_text(viewer.dark)
            Image {
                x: 9
                y: 9
                width: 14
                height: 14
                sourceSize: Qt.size(14, 14)
                source: Colors.glyph("task_cross", close_button.glyph_color)
                Accessible.role: Accessible.Graphic
                Accessible.name: ""
            }
            MouseArea {
                id: close_area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: viewer.close()
            }
            DelayedToolTip { area: close_area; text: qsTr("关闭图片预览。") }
        }
    }

    Menu {
        id: menu
        objectName: "image_menu"
        MenuItem { text: qsTr("复制到剪贴板"); onTriggered: viewer.window_root.copy_preview_image() }
        MenuItem { text: qsTr("保存到文件"); onTriggered: viewer.window_root.save_preview_image() }
    }

    Component.onCompleted: key_scope.forceActiveFocus()
}
