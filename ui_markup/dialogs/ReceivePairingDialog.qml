import QtQuick
import Kavri

// Receiving with a sender's pairing code: the code is cleaned as it is typed, and OK or Return
// closes the dialog and starts the receive with it.
InputDialog {
    id: dialog
    objectName: "receive_pairing_dialog"
    card_height: 225
    primary_width: 90
    title_text: qsTr("使用配对码接收")
    message_text: qsTr("输入发送方提供的 6–8 位配对码，仅支持 A–Z 和 0–9。")
    placeholder: qsTr("6–8 位配对码")
    field_tooltip: qsTr("输入 6–8 位 A–Z 字母或 0–9 数字；小写字母会自动转为大写。")
    cancel_tooltip: qsTr("取消使用配对码接收。")
    primary_label: qsTr("确定")
    primary_tooltip: qsTr("连接发送方并等待接收请求。")
    value: window_root.recv_code
    valid: window_root.recv_code_valid

    onEdited: text => {
        window_root.recv_code = window_root.normalize_pairing_code(text)
        window_root.recv_code_valid = window_root.pairing_code_valid(window_root.recv_code)
    }
    onConfirmed: {
        var window = window_root
        var code = window.recv_code
        window.show_receive_pairing_dialog = false
        window.start_receive(code)
    }
    onCancelled: {
        var window = window_root
        window.show_receive_pairing_dialog = false
        window.recv_code = ""
        window.recv_code_valid = false
    }
}
