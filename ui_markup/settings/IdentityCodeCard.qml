import QtQuick
import QtQuick.Controls
import Kavri

// The own identity code: what it is for, and the one button that copies it once the receive
// service reports it online.
Item {
    id: card
    objectName: "IdentityCodeCard"
    property var window_root
    readonly property var app: window_root
    readonly property bool dark: app.dark_mode
    readonly property bool ready: app.remote_receive_ready
    readonly property real button_width: Math.max(32, copy_button.implicitWidth)
    readonly property real text_width: Math.max(0, width - 12 - button_width)
    implicitWidth: Math.max(title.implicitWidth, 0) + 12 + button_width
    implicitHeight: Math.max(title.implicitHeight + 3 + explanation.implicitHeight, 34)

    SettingsLabel {
        id: title
        objectName: "identity_title"
        dark: card.dark
        width: card.text_width
        font.pixelSize: 13
        font.weight: Font.Medium
        text: qsTr("我的身份码")
    }
    SettingsLabel {
        id: explanation
        objectName: "identity_explanation"
        dark: card.dark
        secondary: true
        y: title.implicitHeight + 3
        width: card.text_width
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        text: qsTr("分享此身份码，对方验证后会直接加入常用设备。")
    }
    ThemedButton {
        id: copy_button
        objectName: "copy_identity_button"
        x: card.width - width
        width: card.button_width
        height: 34
        // Copying needs a code: an empty one would only empty the clipboard.
        enabled: card.ready && card.app.remote_receive_code.length > 0
        focusPolicy: enabled ? Qt.StrongFocus : Qt.NoFocus
        text: card.ready ? qsTr("复制身份码") : qsTr("启动中")
        Accessible.name: text
        onClicked: card.app.copy_text(card.app.remote_receive_code)
        MouseArea {
            id: copy_hover
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            hoverEnabled: true
        }
        TooltipOverlayArea {
            area: copy_hover
            text: qsTr("复制此身份码，让对方直接添加本机。")
        }
    }
}
