import QtQuick
import QtQuick.Controls
import Kavri

// The toolkit's push button on a request card (decline, cancel-receive). It answers for the
// row value it shows at the press, and acts on a Space, Return or Enter press whatever the
// modifiers, consuming it (the standard button would wait for the Space release and ignore
// Return).
ThemedButton {
    id: button
    property string key: ""
    property string tooltip_text: ""
    property string pressed_key: ""
    property bool press_live: false
    signal activated(string key)

    implicitHeight: 36
    height: 36
    implicitWidth: Math.max(32, implicitContentWidth + leftPadding + rightPadding)
    Accessible.name: text
    activeFocusOnTab: true
    Accessible.onPressAction: button.activated(button.key)

    onPressed: {
        pressed_key = key
        press_live = true
    }
    onCanceled: press_live = false
    onClicked: {
        if (press_live && pressed_key === key)
            activated(key)
        press_live = false
    }
    // Another request moved into this card: nothing begun on the previous one carries over.
    onKeyChanged: {
        press_live = false
        focus = false
    }
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            activated(key)
        }
    }

    MouseArea {
        id: hover_area
        objectName: "hover_area"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }
    Loader {
        objectName: "tooltip_area"
        active: button.tooltip_text.length > 0
        visible: active
        sourceComponent: DelayedToolTip {
            area: hover_area
            text: button.tooltip_text
            restart_on_move: true
        }
    }
}
