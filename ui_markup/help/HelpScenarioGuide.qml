import QtQuick

// The three usage scenarios: stacked, each card the guide's width and its own height, or side by
// side, each card (W − 260) / 3 wide and as tall as the tallest. Widths come from the window alone.
Item {
    id: guide
    objectName: "scenario_guides"
    property var window_root
    property bool wide: false

    readonly property real guide_width: window_root.width - 236
    readonly property real card_width: wide ? (window_root.width - 260) / 3 : guide_width
    readonly property var card_needs: [own_devices.height_need, lan_coworker.height_need, remote.height_need]
    readonly property real height_need: wide ? Math.max(card_needs[0], card_needs[1], card_needs[2]) : card_needs[0] + card_needs[1] + card_needs[2] + 20

    width: guide_width

    HelpScenarioCard {
        id: own_devices
        objectName: "own_devices_card"
        window_root: guide.window_root
        x: 0
        y: 0
        width: guide.card_width
        height: guide.wide ? guide.height : height_need
        title: qsTr("自己的设备互传")
        chip_text: qsTr("手机与 PC")
        description: qsTr("同一局域网时直接选择设备；异地常用时添加为常用设备。")
        step_one: qsTr("两台设备都打开 RarorUvud。")
        step_two: qsTr("同一局域网：在“发送”页选择“附近设备”。")
        step_three: qsTr("常用设备：添加对方一次，之后直接选择。")
        note: qsTr("手机与 PC 的使用方式相同；接收方确认后开始传输。")
    }
    HelpScenarioCard {
        id: lan_coworker
        objectName: "lan_coworker_card"
        window_root: guide.window_root
        x: guide.wide ? guide.card_width + 10 : 0
        y: guide.wide ? 0 : own_devices.height_need + 10
        width: guide.card_width
        height: guide.wide ? guide.height : height_need
        title: qsTr("与局域网同事互传")
        chip_text: qsTr("附近设备")
        description: qsTr("适合办公室同一局域网内的临时传输。")
        step_one: qsTr("双方连接到同一局域网。")
        step_two: qsTr("接收方在“设置”中开启“允许周围的人发现我”。")
        step_three: qsTr("发送方刷新列表，选择同事设备并发送。")
        note: qsTr("对方会看到请求摘要，并可确认或拒绝。")
    }
    HelpScenarioCard {
        id: remote
        objectName: "remote_card"
        window_root: guide.window_root
        x: guide.wide ? 2 * guide.card_width + 20 : 0
        y: guide.wide ? 0 : own_devices.height_need + lan_coworker.height_need + 20
        width: guide.card_width
        height: guide.wide ? guide.height : height_need
        title: qsTr("与远程用户互传")
        chip_text: qsTr("常用设备")
        description: qsTr("临时连接可用配对码；频繁互传可添加为常用设备。")
        step_one: qsTr("临时传输：发送方创建配对码，对方在“接收”页输入。")
        step_two: qsTr("经常互传：双方分享“设置”页的身份码。")
        step_three: qsTr("在“发送”页添加并验证对方为常用设备。")
        note: qsTr("添加后直接选择常用设备；双向互传时双方各添加一次。")
    }
}
