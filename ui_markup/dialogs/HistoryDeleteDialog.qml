import QtQuick
import QtQuick.Layouts
import Kavri

// Confirms deleting the selected history entries or the whole history; transferred files stay.
ConfirmDialog {
    id: dialog
    cancel_button: cancel_button
    objectName: "history_delete_dialog"
    card_width: 480
    card_height: 190
    readonly property bool all: window_root.history_delete_all

    DialogTitle {
        dark: dialog.dark
        Layout.fillHeight: false
        text: dialog.all ? qsTr("清空全部历史记录？") : qsTr("删除所选历史记录？")
    }
    DialogMessage {
        dark: dialog.dark
        text: Kz.format(qsTr("即将从本机历史中删除 {} 条记录。已传输的文件不会被删除。"), [dialog.window_root.history_delete_count],
                        { "0": qsTr("即将从本机历史中删除 {} 条记录。已传输的文件不会被删除。 #one:0") })
    }
    DialogButtonRow {
        DialogButton {
            objectName: "secondary_button"
            id: cancel_button
            window_root: dialog.window_root
            Layout.preferredWidth: Math.max(90, fitted_width)
            Layout.preferredHeight: 36
            look: "secondary"
            outline_color: Theme.hairline(dialog.dark)
            font_size: 12
            label: qsTr("取消")
            tooltip_text: qsTr("取消删除历史记录。")
            onClicked: dialog.answer_once(function () { dialog.window_root.cancel_history_delete() })
        }
        DialogButton {
            objectName: "primary_button"
            window_root: dialog.window_root
            Layout.preferredWidth: Math.max(110, fitted_width)
            Layout.preferredHeight: 36
            look: "danger"
            font_size: 12
            label: dialog.all ? qsTr("清空全部") : qsTr("删除")
            tooltip_text: qsTr("确认删除本机历史记录。")
            onClicked: dialog.answer_once(function () { dialog.window_root.confirm_history_delete() })
        }
    }
}
