import QtQuick
import QtQuick.Controls

// The incoming-request window's root: one pending request at a time.
ApplicationWindow {
    id: root
    objectName: "IncomingRequestWindow"
    property QtObject glue: null
    property color accent_color: "#0f766e"
    property color accent_color_dark: "#0b5e55"
    property bool dark_mode: false
    property string peer_name: ""
    property string request_id: ""
    property string summary: ""

    signal approve_request(string request_id)
    signal decline_request(string request_id)

    title: qsTr("接收请求")
    color: dark_mode ? "#182229" : "#ffffff"
    background: null
    width: 420
    height: 260
}
