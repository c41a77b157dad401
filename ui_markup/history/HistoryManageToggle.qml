import QtQuick
import Kavri

// Enters or leaves history management; its label and tooltip follow the window's mode.
Rectangle {
    id: toggle
    objectName: "HistoryManageToggle"
    property var window_root: null
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property bool managing: window_root ? window_root.history_management : false
    readonly property string label: managing ? qsTr("完成") : qsTr("管理")
    readonly property string tooltip_text: managing ? qsTr("退出历史记录管理模式。") : qsTr("进入历史记录管理模式。")

    // 78 px unless the label needs more in the chosen language.
    width: Math.max(78, label_text.implicitWidth + 16)
    height: 36
    radius: 7
    border.width: 1
    border.color: Theme.hairline(dark)
    color: pointer_area.containsMouse ? Theme.hover_fill(dark) : "transparent"
    Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
    Accessible.role: Accessible.Button
    Accessible.name: label
    activeFocusOnTab: true
    Accessible.onPressAction: toggle.activate()

    function activate() {
        if (!window_root)
            return
        if (window_root.history_management)
            window_root.exit_history_management()
        else
            window_root.enter_history_management()
    }

    Text {
        id: label_text
        objectName: "label"
        x: 8
        width: toggle.width - 16
        height: 36
        text: toggle.label
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: 600
        color: Theme.primary_text(toggle.dark)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    MouseArea {
        id: pointer_area
        objectName: "pointer_area"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: toggle.activate()
    }
    Loader {
        objectName: "tooltip_area"
        active: toggle.tooltip_text.length > 0
        visible: active
        sourceComponent: DelayedToolTip {
            area: pointer_area
            text: toggle.tooltip_text
            restart_on_move: true
        }
    }
}
