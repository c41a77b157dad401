import QtQuick
import Kavri

// Opens the transfer-tasks window; its label counts the tasks.
Item {
    id: button
    objectName: "FooterTasksButton"
    property bool dark: false
    property int count: 0
    readonly property string label: count <= 0 ? qsTr("无任务") : Kz.format(qsTr("{0} 个任务"), [count], { "0": qsTr("{0} 个任务 #one:0") })
    readonly property string tooltip_text: qsTr("打开传输任务窗口。")
    signal clicked()
    width: 108
    height: 36
    Accessible.role: Accessible.Button
    Accessible.name: label
    activeFocusOnTab: true
    Accessible.onPressAction: button.clicked()

    Rectangle {
        objectName: "face"
        y: 4
        width: 108
        height: 32
        radius: 7
        border.width: 0.75
        border.color: Theme.footer_button_border(button.dark)
        color: click_area.containsMouse ? Theme.hover_fill(button.dark) : "transparent"
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }

        Text {
            objectName: "label"
            x: 8
            width: 92
            height: 32
            text: button.label
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: 400
            elide: Text.ElideRight
            maximumLineCount: 1
            verticalAlignment: Text.AlignVCenter
            color: Theme.primary_text(button.dark)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        MouseArea {
            id: click_area
            objectName: "click_area"
            width: 108
            height: 32
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.clicked()
        }
        Loader {
            objectName: "TasksTooltipArea"
            active: button.tooltip_text.length > 0
            width: 108
            height: 32
            sourceComponent: DelayedToolTip { area: click_area; text: button.tooltip_text }
        }
    }
}
