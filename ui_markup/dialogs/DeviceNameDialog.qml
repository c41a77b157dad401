import QtQuick
import Kavri

// Naming a newly verified favourite or renaming one: the name is cut to 20 user-perceived
// characters as it is typed; the glue checks, saves and closes.
InputDialog {
    id: dialog
    objectName: "device_name_dialog"
    card_height: 205
    primary_width: 90
    title_text: window_root.device_name_dialog_title
    message_text: qsTr("给此设备设置一个容易识别的名称。")
    placeholder: qsTr("设备名称")
    field_tooltip: qsTr("请输入设备名称。")
    cancel_tooltip: qsTr("取消编辑设备名称。")
    primary_label: qsTr("确定")
    primary_tooltip: qsTr("保存设备名称。")
    value: window_root.device_name_dialog_value
    valid: window_root.device_name_dialog_valid

    onEdited: text => {
        window_root.device_name_dialog_value = window_root.limit_favorite_name(text)
        window_root.device_name_dialog_valid = window_root.validate_favorite_name(window_root.device_name_dialog_value)
    }
    onConfirmed: window_root.confirm_device_name(window_root.device_name_dialog_value)
    onCancelled: window_root.cancel_device_name()
}
