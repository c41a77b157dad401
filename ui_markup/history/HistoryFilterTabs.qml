import QtQuick
import Kavri

// The three-segment direction filter at the start of the toolbar row.
Rectangle {
    id: frame
    objectName: "HistoryFilterTabs"
    property var window_root: null
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property color border_color: dark ? "#3b4a53" : "#e7e9ed"
    width: 278
    height: 36
    radius: 7
    color: dark ? "#293840" : "#ffffff"
    border.width: 1
    border.color: border_color

    HistoryFilterTab {
        objectName: "tab_all"
        window_root: frame.window_root
        x: 1
        y: 1
        width: 72
        label: qsTr("全部")
        key: "all"
        tooltip_text: qsTr("显示所有历史记录。")
        rounded_side: "left"
    }
    Rectangle { objectName: "separator_1"; x: 73; y: 1; width: 1; height: 34; color: frame.border_color }
    HistoryFilterTab {
        objectName: "tab_sent"
        window_root: frame.window_root
        x: 74
        y: 1
        width: 92
        label: qsTr("我发送的")
        key: "sent"
        tooltip_text: qsTr("只显示发送记录。")
    }
    Rectangle { objectName: "separator_2"; x: 166; y: 1; width: 1; height: 34; color: frame.border_color }
    HistoryFilterTab {
        objectName: "tab_received"
        window_root: frame.window_root
        x: 167
        y: 1
        width: 110
        label: qsTr("我接收的")
        key: "received"
        tooltip_text: qsTr("只显示接收记录。")
        rounded_side: "right"
    }
}
