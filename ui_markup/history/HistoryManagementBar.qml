import QtQuick
import Kavri

// Management mode's actions under the toolbar: select (or deselect) what the list shows, ask to
// delete the selection, ask to clear everything. The deletions wait for the dialog.
Item {
    id: bar
    objectName: "HistoryManagementBar"
    property var window_root: null
    readonly property bool dark: window_root ? window_root.dark_mode : false
    property int visible_count: 0
    readonly property bool all_selected: window_root ? window_root.all_visible_history_selected : false
    readonly property int selected_count: window_root ? window_root.selected_history_count : 0
    readonly property int total_count: window_root ? window_root.history_total_count : 0
    height: 36

    HistoryBarButton {
        id: select_all
        objectName: "select_all_button"
        window_root: bar.window_root
        x: 0
        width: Math.max(132, fitted_width)
        border.width: 1
        label: bar.all_selected ? qsTr("取消全选") : qsTr("全选当前结果")
        tooltip_text: bar.all_selected ? qsTr("取消选择当前结果中的记录。") : qsTr("选择当前筛选和搜索结果中的所有记录。")
        condition: bar.visible_count > 0
        hover_fill: Theme.hover_fill(bar.dark)
        label_color: Theme.primary_text(bar.dark)
        onActivated: bar.window_root.select_all_visible_history()
    }
    Text {
        objectName: "bar_spacer"
        x: select_all.width + 8
        width: Math.max(0, delete_selected.x - 8 - x)
        height: 36
        text: ""
        Accessible.role: Accessible.StaticText
        Accessible.name: ""
    }
    HistoryBarButton {
        id: delete_selected
        objectName: "delete_selected_button"
        window_root: bar.window_root
        x: clear_all.x - 8 - width
        width: Math.max(148, fitted_width)
        border.width: 0
        label: Kz.format(qsTr("删除所选 ({})"), [bar.selected_count])
        tooltip_text: qsTr("删除所选历史记录。")
        condition: bar.selected_count > 0
        idle_fill: Theme.danger
        hover_fill: Theme.danger_hover
        label_color: Theme.label_on_danger
        onActivated: bar.window_root.request_delete_selected_history()
    }
    HistoryBarButton {
        id: clear_all
        objectName: "clear_all_button"
        window_root: bar.window_root
        x: bar.width - width
        width: Math.max(90, fitted_width)
        border.width: 1
        label: qsTr("清空全部")
        tooltip_text: qsTr("清空本机的全部历史记录。")
        condition: bar.total_count > 0
        hover_fill: Theme.danger_hover_fill(bar.dark)
        label_color: Theme.danger
        onActivated: bar.window_root.request_clear_history()
    }
}
