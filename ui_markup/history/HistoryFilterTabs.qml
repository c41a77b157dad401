import QtQuick
import Kavri

// The three-segment direction filter at the start of the toolbar row.
Rectangle {
    id: frame
    objectName: "HistoryFilterTabs"
    property var window_root: null
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property color border_color: Theme.hairline(dark)
    // Each segment keeps its width unless its label needs more in the chosen language.
    readonly property real all_width: Math.max(72, tab_all.label_width + 20)
    readonly property real sent_width: Math.max(92, tab_sent.label_width + 20)
    readonly property real received_width: Math.max(110, tab_received.label_width + 20)
    width: all_width + sent_width + received_width + 4
    height: 36
    radius: 7
    color: Theme.field(dark)
    border.width: 1
    border.color: border_color

    HistoryFilterTab {
        id: tab_all
        objectName: "tab_all"
        window_root: frame.window_root
        x: 1
        y: 1
        width: frame.all_width
        label: qsTr("全部")
        key: "all"
        tooltip_text: qsTr("显示所有历史记录。")
        rounded_side: "left"
    }
    Rectangle { objectName: "separator_1"; x: 1 + frame.all_width; y: 1; width: 1; height: 34; color: frame.border_color }
    HistoryFilterTab {
        id: tab_sent
        objectName: "tab_sent"
        window_root: frame.window_root
        x: 2 + frame.all_width
        y: 1
        width: frame.sent_width
        label: qsTr("我发送的")
        key: "sent"
        tooltip_text: qsTr("只显示发送记录。")
    }
    Rectangle { objectName: "separator_2"; x: 2 + frame.all_width + frame.sent_width; y: 1; width: 1; height: 34; color: frame.border_color }
    HistoryFilterTab {
        id: tab_received
        objectName: "tab_received"
        window_root: frame.window_root
        x: 3 + frame.all_width + frame.sent_width
        y: 1
        width: frame.received_width
        label: qsTr("我接收的")
        key: "received"
        tooltip_text: qsTr("只显示接收记录。")
        rounded_side: "right"
    }
}
