import QtQuick
import Kavri
import "../js/BoxLayout.js" as BoxLayout

// The lower card of the Send page: the chosen recipient, the three group tabs with the group's
// action button, and below them the group's notice, hint, cards or empty state. The hosted
// components read the main window themselves; the panel only places them.
Rectangle {
    id: panel
    objectName: "device_panel"
    property var window_root
    readonly property var w: window_root
    readonly property bool dark: w.dark_mode
    readonly property color hairline: Theme.hairline(dark)
    readonly property real inner_width: w.width - 256
    readonly property string group: w.device_group
    readonly property int favorite_count: favorite_rows.count
    readonly property int nearby_count: nearby_rows.count
    readonly property int code_count: code_rows.count

    // Slot conditions: the group first, the list's row count only when the group matches.
    readonly property bool favorites: group === "favorites"
    readonly property bool nearby: group === "nearby"
    readonly property bool pairing: group === "pairing"
    readonly property bool limit_shown: pairing && w.pairing_codes_active >= w.pairing_code_limit
    readonly property bool favorites_hint_shown: favorites && favorite_count === 0
    readonly property bool favorite_cards_shown: favorites && favorite_count > 0
    readonly property bool nearby_empty_shown: nearby && nearby_count === 0
    readonly property bool nearby_cards_shown: nearby && nearby_count > 0
    readonly property bool pairing_empty_shown: pairing && code_count === 0
    readonly property bool pairing_cards_shown: pairing && code_count > 0

    readonly property real header_height: Math.max(header_text.implicitHeight, header_spacer.implicitHeight, selected_text.implicitHeight)
    readonly property real group_bar_y: 10 + header_height + 8
    // The body slots in their order: shown ones take their height and 8 px of spacing.
    readonly property var body: {
        var heights = [limit_shown ? (limit_slot.item ? limit_slot.item.implicitHeight : 0) : -1,
                       favorites_hint_shown ? 40 : -1,
                       favorite_cards_shown ? 110 : -1,
                       nearby_empty_shown ? 110 : -1,
                       nearby_cards_shown ? 110 : -1,
                       pairing_empty_shown ? 110 : -1,
                       pairing_cards_shown ? 110 : -1]
        var at = group_bar_y + 32 + 8
        var ys = []
        for (var i = 0; i < heights.length; ++i) {
            ys.push(at)
            if (heights[i] >= 0)
                at += heights[i] + 8
        }
        return { ys: ys, end: at - 8 }
    }

    width: w.width - 236
    height: body.end + 10
    color: Theme.panel(dark)
    border.width: 1
    border.color: hairline
    radius: 10

    ModelRowCount { id: favorite_rows; model: panel.w.favorite_devices }
    ModelRowCount { id: nearby_rows; model: panel.w.other_devices }
    ModelRowCount { id: code_rows; model: panel.w.devices_via_code }

    // Only a tab of another group switches; the Pairing code tab always clears the recipient.
    function choose_group(key, always) {
        if (!always && w.device_group === key)
            return
        w.device_group = key
        w.select_device("")
    }

    component PanelText: Text {
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Item {
        id: header
        objectName: "device_header"
        x: 10
        y: 10
        width: panel.inner_width
        height: panel.header_height
        readonly property var widths: BoxLayout.sizes(width, [
            BoxLayout.cell(0, header_text.implicitWidth, Infinity, 0),
            BoxLayout.cell(0, 0, Infinity, 1),
            BoxLayout.cell(0, selected_text.implicitWidth, selected_text.implicitWidth, 0)], 8)
        readonly property real selected_width: Math.max(0, Math.min(selected_text.implicitWidth, width - widths[0] - 16))
        readonly property real spacer_width: Math.max(0, width - widths[0] - selected_width - 16)

        PanelText {
            id: header_text
            objectName: "device_header_text"
            x: 0
            y: 0
            width: header.widths[0]
            height: header.height
            text: qsTr("设备")
            font.pixelSize: 14
            font.weight: 600
            color: Theme.primary_text(panel.dark)
        }
        PanelText {
            id: header_spacer
            objectName: "device_header_spacer"
            x: header.widths[0] + 8
            y: 0
            width: header.spacer_width
            height: header.height
            text: ""
        }
        PanelText {
            id: selected_text
            objectName: "selected_device_text"
            x: header.width - header.selected_width
            y: 0
            width: header.selected_width
            height: header.height
            text: panel.w.selected_device_name.length > 0 ? panel.w.selected_device_name : qsTr("还没选择设备")
            font.pixelSize: 11
            elide: Text.ElideRight
            color: panel.w.selected_device_name.length > 0 ? panel.w.accent_color : Theme.secondary_text(panel.dark)
        }
    }

    Item {
        id: group_bar
        objectName: "group_bar"
        x: 10
        y: panel.group_bar_y
        width: panel.inner_width
        height: 32
        // Each tab keeps its 96 px unless its label needs more (the pairing-code tab in every
        // language, the others where a translation is longer): no label is cut.
        readonly property real pairing_tab_width: Math.max(pairing_tab.label_width + 24, 96)
        readonly property real favorites_tab_width: Math.max(favorites_tab.label_width + 24, 96)
        readonly property real nearby_tab_width: Math.max(nearby_tab.label_width + 24, 96)
        readonly property var action_slot: [add_device_slot, refresh_slot, create_code_slot].find(slot => slot.active) || null
        readonly property real action_width: action_slot && action_slot.item ? action_slot.item.width : 0

        Rectangle {
            id: strip
            objectName: "group_tab_strip"
            x: 0
            y: 0
            width: group_bar.favorites_tab_width + group_bar.nearby_tab_width + group_bar.pairing_tab_width + 4
            height: 32
            radius: 7
            border.width: 0
            color: Theme.field(panel.dark)

            Item {
                objectName: "group_tab_clip"
                x: 0
                y: 0
                width: strip.width
                height: 32
                clip: true

                GroupTab {
                    id: favorites_tab
                    objectName: "favorites_tab"
                    window_root: panel.w
                    x: 1
                    y: 1
                    width: group_bar.favorites_tab_width
                    rounded_side: "left"
                    label: qsTr("常用设备 {0}").replace("{0}", String(panel.favorite_count))
                    active: panel.favorites
                    onActivated: panel.choose_group("favorites", false)
                }
                Rectangle {
                    objectName: "tab_separator_1"
                    x: 1 + group_bar.favorites_tab_width
                    y: 1
                    width: 1
                    height: 30
                    border.width: 0
                    color: panel.hairline
                }
                GroupTab {
                    id: nearby_tab
                    objectName: "nearby_tab"
                    window_root: panel.w
                    x: 2 + group_bar.favorites_tab_width
                    y: 1
                    width: group_bar.nearby_tab_width
                    label: qsTr("附近设备 {0}").replace("{0}", String(panel.nearby_count))
                    active: panel.nearby
                    onActivated: panel.choose_group("nearby", false)
                }
                Rectangle {
                    objectName: "tab_separator_2"
                    x: 2 + group_bar.favorites_tab_width + group_bar.nearby_tab_width
                    y: 1
                    width: 1
                    height: 30
                    border.width: 0
                    color: panel.hairline
                }
                GroupTab {
                    id: pairing_tab
                    objectName: "pairing_tab"
                    window_root: panel.w
                    x: 3 + group_bar.favorites_tab_width + group_bar.nearby_tab_width
                    y: 1
                    width: group_bar.pairing_tab_width
                    rounded_side: "right"
                    label: qsTr("配对码")
                    active: panel.pairing
                    onActivated: panel.choose_group("pairing", true)
                }
            }
            Rectangle {
                objectName: "group_tab_frame"
                x: 0
                y: 0
                width: strip.width
                height: 32
                radius: 7
                color: "transparent"
                border.width: 1
                border.color: panel.hairline
            }
        }
        PanelText {
            objectName: "group_bar_spacer"
            x: strip.width + 8
            y: (32 - height) / 2
            width: Math.max(0, group_bar.width - strip.width - 16 - group_bar.action_width)
            text: ""
        }

        // The group's action button, at its own size at the right end of the bar.
        Loader {
            id: add_device_slot
            objectName: "add_device_slot"
            active: panel.favorites
            visible: active
            x: item ? group_bar.width - item.width : 0
            y: item ? (32 - item.height) / 2 : 0
            sourceComponent: AddDeviceButton { window_root: panel.w }
        }
        Loader {
            id: refresh_slot
            objectName: "refresh_slot"
            active: panel.nearby
            visible: active
            x: item ? group_bar.width - item.width : 0
            y: item ? (32 - item.height) / 2 : 0
            sourceComponent: RefreshDevicesButton { window_root: panel.w }
        }
        Loader {
            id: create_code_slot
            objectName: "create_code_slot"
            active: panel.pairing
            visible: active
            x: item ? group_bar.width - item.width : 0
            y: item ? (32 - item.height) / 2 : 0
            sourceComponent: CreatePairingCodeButton { window_root: panel.w }
        }
    }

    Loader {
        id: limit_slot
        objectName: "code_limit_slot"
        active: panel.limit_shown
        visible: active
        x: 10
        y: panel.body.ys[0]
        sourceComponent: PairingCodeLimitNotice { window_root: panel.w }
    }
    Loader {
        objectName: "favorites_hint_slot"
        active: panel.favorites_hint_shown
        visible: active
        x: 10
        y: panel.body.ys[1]
        sourceComponent: FavoritesIdentityHint { window_root: panel.w }
    }
    Loader {
        objectName: "favorite_cards_slot"
        active: panel.favorite_cards_shown
        visible: active
        x: 10
        y: panel.body.ys[2]
        sourceComponent: FavoriteDeviceList { window_root: panel.w }
    }
    Loader {
        objectName: "nearby_empty_slot"
        active: panel.nearby_empty_shown
        visible: active
        x: 10
        y: panel.body.ys[3]
        sourceComponent: NearbyEmptyState { window_root: panel.w }
    }
    Loader {
        objectName: "nearby_cards_slot"
        active: panel.nearby_cards_shown
        visible: active
        x: 10
        y: panel.body.ys[4]
        sourceComponent: DeviceCardStrip { window_root: panel.w; model: panel.w.other_devices }
    }
    Loader {
        objectName: "pairing_empty_slot"
        active: panel.pairing_empty_shown
        visible: active
        x: 10
        y: panel.body.ys[5]
        sourceComponent: PairingCodeEmptyState { window_root: panel.w }
    }
    Loader {
        objectName: "pairing_cards_slot"
        active: panel.pairing_cards_shown
        visible: active
        x: 10
        y: panel.body.ys[6]
        sourceComponent: DeviceCardStrip { window_root: panel.w; model: panel.w.devices_via_code }
    }
}
