import QtQuick
import Kavri

// Adding a favourite device by its identity code: the code is cleaned as it is typed, the glue
// verifies it with the identity service and answers in the status line; while it verifies the
// dialog cannot be changed or closed.
InputDialog {
    id: dialog
    objectName: "add_paired_device_dialog"
    card_height: 235
    primary_width: 130
    title_text: qsTr("添加常用设备")
    message_text: qsTr("输入对方在设置中分享的 10 位身份码；验证后命名即可加入常用设备。")
    placeholder: qsTr("10 位身份码")
    field_tooltip: qsTr("输入对方在设置页分享的 10 位身份码。")
    cancel_tooltip: qsTr("取消添加远程设备。")
    primary_label: qsTr("验证并继续")
    primary_busy_label: qsTr("正在添加…")
    primary_tooltip: qsTr("验证设备身份后继续设置名称并加入常用设备。")
    value: window_root.add_device_code
    valid: window_root.add_device_pending
    busy: window_root.add_device_verifying
    status_text: window_root.add_device_status
    status_color: window_root.add_device_verifying ? window_root.accent_color : Theme.danger

    onEdited: text => {
        window_root.add_device_code = window_root.normalize_identity_code(text)
        window_root.add_device_pending = window_root.identity_code_valid(window_root.add_device_code)
        window_root.add_device_status = ""
    }
    onConfirmed: window_root.add_paired_device(window_root.add_device_code)
    onCancelled: {
        var window = window_root
        window.show_add_device_dialog = false
        window.add_device_code = ""
        window.add_device_pending = false
        window.add_device_status = ""
    }
}
