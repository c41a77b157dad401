import QtQuick
import Kavri
import QtQuick.Layouts

// Confirms unpinning a favourite device; both answers go to the glue, which closes the dialog.
ConfirmDialog {
    id: dialog
    cancel_button: cancel_button
    objectName: "delete_device_dialog"
    card_width: 430
    card_height: 178

    DialogTitle { dark: dialog.dark; text: qsTr("确认取消固定") }
    DialogMessage { dark: dialog.dark; text: dialog.window_root.delete_device_name }
    DialogButtonRow {
        DialogCancelButton {
            id: cancel_button
            tooltip_text: qsTr("保留此常用设备。")
            // The toolkit's button answers Space only; this dialog has no key handler of its own
            // to pass Return on, so the focused Cancel takes it itself.
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.answer_once(function () { dialog.window_root.cancel_delete_device() })
        }
        DialogButton {
            objectName: "primary_button"
            window_root: dialog.window_root
            Layout.preferredWidth: Math.max(90, fitted_width)
            Layout.preferredHeight: 36
            look: "danger"
            font_size: 13
            label: qsTr("删除")
            tooltip_text: qsTr("确认从常用设备中移除。")
            onClicked: dialog.answer_once(function () { dialog.window_root.confirm_delete_device() })
        }
    }
}
