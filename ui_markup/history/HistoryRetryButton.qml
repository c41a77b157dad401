import QtQuick
import Kavri

// Sends the entry's content again: raises the retry with the record id shown at the press.
Rectangle {
    id: button
    objectName: "HistoryRetryButton"
    property Item card: null
    readonly property var window_root: card ? card.window_root : null
    readonly property bool dark: card ? card.dark : false
    readonly property string caption: qsTr("重试")
    width: 64
    height: 24
    radius: 7
    border.width: 1
    border.color: Theme.outline
    color: pointer_area.containsMouse ? Theme.hover_fill(dark) : "transparent"
    Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
    Accessible.role: Accessible.Button
    Accessible.name: caption
    activeFocusOnTab: true
    Accessible.onPressAction: button.retry(pointer_area.key)

    function retry(id) {
        if (window_root)
            window_root.retry_history_record(id)
    }

    Text {
        objectName: "caption"
        x: 8
        width: 48
        height: 24
        text: button.caption
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: 600
        color: button.window_root ? button.window_root.accent_color : Theme.default_accent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    KeyedMouseArea {
        id: pointer_area
        objectName: "pointer_area"
        width: 64
        height: 24
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        key: button.card && button.card.row ? button.card.row.id : ""
        onActivated: id => button.retry(id)
    }
    Loader {
        objectName: "tooltip_area"
        active: true
        sourceComponent: DelayedToolTip {
            area: pointer_area
            text: qsTr("重试这次传输。")
            restart_on_move: true
        }
    }
}
