import QtQuick
import QtQuick.Layouts
import Kavri

// A notice of the glue (a failure or refusal) under the title "Notice" until OK is pressed. Not
// modal: only the drag strip and the OK button take the pointer, everything else passes through.
// OK holds the keyboard focus when it opens; Escape dismisses as OK does.
Item {
    id: box
    property var window_root
    property bool awaiting_answer: false
    readonly property bool dark: window_root ? window_root.dark_mode : false
    objectName: "NoticeBox"
    width: window_root ? window_root.width : 0
    height: window_root ? window_root.height : 0
    Keys.onEscapePressed: dismiss()

    DialogFocus { first: ok_button; modal: false }

    function dismiss() {
        if (awaiting_answer)
            return
        awaiting_answer = true
        answer_window.restart()
        window_root.dismiss_error()
    }

    // Callbacks reach the glue queued: its answer has arrived once the events before this
    // zero-length timer have been handled.
    Timer {
        id: answer_window
        interval: 0
        onTriggered: box.awaiting_answer = false
    }

    Rectangle {
        id: card
        objectName: "card"
        x: handle.dialog_x
        y: handle.dialog_y
        width: 430
        height: 220
        radius: 10
        border.width: 1
        color: Theme.dialog_surface(box.dark)
        border.color: Theme.hairline(box.dark)

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 20
            spacing: 14
            Text {
                objectName: "title"
                Layout.fillWidth: true
                text: qsTr("提示")
                textFormat: Text.PlainText
                font.pixelSize: 17
                font.weight: 600
                maximumLineCount: 1
                color: Theme.primary_text(box.dark)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "message"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: implicitHeight
                text: box.window_root ? box.window_root.error_message : ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                verticalAlignment: Text.AlignTop
                color: Theme.primary_text(box.dark)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            RowLayout {
                objectName: "button_row"
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                Layout.maximumHeight: 36
                spacing: 0
                Text {
                    Layout.fillWidth: true
                    text: ""
                    Accessible.role: Accessible.StaticText
                    Accessible.name: ""
                }
                DialogButton {
                    id: ok_button
                    objectName: "ok_button"
                    window_root: box.window_root
                    Layout.preferredWidth: 90
                    Layout.preferredHeight: 36
                    look: "accent"
                    label: qsTr("确定")
                    tooltip_text: qsTr("关闭提示。")
                    onClicked: box.dismiss()
                }
            }
        }
        ModalDragHandle {
            id: handle
            objectName: "drag_handle"
            area_width: box.width
            area_height: box.height
            dialog_width: 430
            dialog_height: 220
            dialog_x: (area_width - dialog_width) / 2
            dialog_y: (area_height - dialog_height) / 2
        }
    }
}
