import QtQuick
import Kavri
import QtQuick.Layouts

// Tells the user that the identity code is bound to another computer and this device's identity
// was reset; "Later" only closes, the primary button closes and registers a new code.
ConfirmDialog {
    id: dialog
    cancel_button: cancel_button
    objectName: "machine_identity_mismatch_dialog"
    card_width: 470
    card_height: 218

    DialogTitle { dark: dialog.dark; Layout.fillHeight: false; text: qsTr("远程接收身份已清除") }
    DialogMessage {
        dark: dialog.dark
        text: qsTr("检测到此身份码已绑定到其他电脑。已重置本机设备名、局域网设备 ID 和远程接收密钥，并清除旧身份码与令牌。请注册并分享新身份码；联系人可能需要重新确认本机。")
    }
    DialogButtonRow {
        DialogButton {
            id: cancel_button
            objectName: "secondary_button"
            window_root: dialog.window_root
            Layout.preferredWidth: Math.max(90, fitted_width)
            Layout.preferredHeight: 36
            look: "secondary"
            outline_color: Theme.outline
            font_size: 12
            label: qsTr("稍后")
            tooltip_text: qsTr("稍后再重新注册远程接收身份。")
            onClicked: dialog.window_root.show_mismatch_dialog = false
        }
        DialogButton {
            objectName: "primary_button"
            window_root: dialog.window_root
            Layout.preferredWidth: Math.max(145, fitted_width)
            Layout.preferredHeight: 36
            look: "accent"
            font_size: 12
            label: qsTr("重新注册新码")
            tooltip_text: qsTr("生成新身份码并重新启动远程接收服务。")
            onClicked: dialog.answer_once(function () {
                var window = dialog.window_root
                window.show_mismatch_dialog = false
                window.register_new_remote_identity()
            })
        }
    }
}
