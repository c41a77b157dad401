import QtQuick
import Kavri

// Check for updates, or, once one is known, open the update dialog. Inert while a check or a
// download runs.
Item {
    id: button
    objectName: "UpdateButton"
    property var window_root
    readonly property var app: window_root
    readonly property bool highlighted: area.containsMouse || app.update_available
    readonly property bool acts: !app.update_checking && !app.update_downloading
    readonly property string label: app.update_checking ? qsTr("正在检查更新…") : app.update_available ? qsTr("立即更新") : qsTr("检查更新")
    // 132 px, or as wide as the longest of its labels in this language needs: the button keeps one
    // width while its label changes, and no label is cut.
    readonly property real face_width: Math.max(132, Math.ceil(Math.max(checking_metrics.advanceWidth,
        update_metrics.advanceWidth, check_metrics.advanceWidth)) + 16)
    width: face_width
    height: 38
    implicitWidth: face_width
    implicitHeight: 38
    opacity: app.update_checking ? 0.72 : 1.0

    function activate() {
        if (app.update_available)
            app.show_update_dialog = true
        else
            app.check_updates()
    }

    TextMetrics { id: checking_metrics; font: label_text.font; text: qsTr("正在检查更新…") }
    TextMetrics { id: update_metrics; font: label_text.font; text: qsTr("立即更新") }
    TextMetrics { id: check_metrics; font: label_text.font; text: qsTr("检查更新") }

    Rectangle {
        objectName: "body"
        width: button.face_width
        height: 38
        radius: 8
        border.width: 1
        color: button.highlighted ? button.app.accent_color_tint : Theme.panel(button.app.dark_mode)
        border.color: button.highlighted ? button.app.accent_color : Theme.hairline(button.app.dark_mode)
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
        Behavior on border.color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
        Accessible.role: Accessible.Button
        Accessible.name: button.label
        activeFocusOnTab: true
        Accessible.onPressAction: button.activate()
    }
    SettingsLabel {
        id: label_text
        objectName: "label"
        x: 8
        width: button.face_width - 16
        height: 38
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: button.app.accent_color
        text: button.label
    }
    MouseArea {
        id: area
        objectName: "area"
        width: button.face_width
        height: 38
        hoverEnabled: true
        enabled: button.acts
        cursorShape: button.acts ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: button.activate()
    }
    TooltipOverlayArea {
        area: area
        text: button.app.update_available ? qsTr("查看并安装可用更新。") : qsTr("检查是否有可用更新。")
    }
}
