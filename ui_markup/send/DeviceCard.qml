import QtQuick
import Kavri
import "../js/Colors.js" as Colors

// The tile of one device row, for favourites, nearby devices and pairing codes alike: frame,
// device image, name and selection mark, and the children the row needs. The card and its
// children act on the main window only through the card's five callbacks.
Rectangle {
    id: tile
    objectName: "DeviceCard"
    property var window_root
    // The row of the model, read live: the list rewrites it in place.
    property var row: null
    property int index: 0
    readonly property bool dark: window_root.dark_mode
    readonly property string key: row ? row.key : ""
    readonly property bool is_remote: row ? row.is_remote : false
    readonly property bool online: row ? row.online : false
    readonly property bool reachable: row ? row.reachable : false
    readonly property bool selected: row ? row.selected : false
    readonly property bool waiting: row ? row.waiting : false
    readonly property bool pairing_code: row ? row.pairing_code_room : false
    readonly property bool hovered: touch_area.enabled && touch_area.containsMouse
    readonly property color idle_line: Theme.hairline(dark)
    readonly property color icon_tint: reachable ? window_root.accent_color : Theme.disabled_text(dark)
    readonly property string icon_glyph: pairing_code ? "link" : glyph_for(row ? row.icon_key : "")
    // The key the row held when the pointer went down on the tile.

    signal select_device(string key)
    signal copy_room(string key)
    signal close_room(string key)
    signal rename_device(string key)
    signal delete_device(string key)
    onSelect_device: key => window_root.select_device(key)
    onCopy_room: key => window_root.copy_room(key)
    onClose_room: key => window_root.close_room(key)
    onRename_device: key => window_root.rename_device(key)
    onDelete_device: key => window_root.delete_device(key)

    function glyph_for(icon_key) {
        switch (icon_key) {
        case "windows_pc": return "device_windows_pc"
        case "linux": return "device_linux"
        case "android": return "device_android"
        case "macos": return "device_macos"
        case "iphone": return "device_iphone"
        case "ipad": return "device_ipad"
        }
        return is_remote ? "device_windows_pc" : "device_other"
    }

    width: 120
    height: 110
    implicitWidth: 120
    implicitHeight: 110
    radius: 8
    border.width: online || (!is_remote && reachable) ? 1 : 0
    border.color: selected ? window_root.secondary_color : hovered ? window_root.accent_color : idle_line
    color: selected ? window_root.accent_color_tint : hovered ? Theme.device_hover_fill(dark) : window_root.surface_color
    Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
    Behavior on border.color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
    // One device among those the page offers: chosen as a radio choice is, by keys or a reader.
    activeFocusOnTab: reachable
    Accessible.role: Accessible.RadioButton
    Accessible.name: row ? row.nickname : ""
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: if (row && reachable) select_device(key)
    Accessible.onToggleAction: if (row && reachable) select_device(key)

    Loader {
        objectName: "offline_favorite_border_slot"
        active: tile.is_remote && !tile.online
        visible: active
        width: 120
        height: 110
        sourceComponent: DashedCardBorder {
            objectName: "OfflineFavoriteBorder"
            width: 120
            height: 110
            dash_color: tile.idle_line
        }
    }
    Loader {
        objectName: "offline_peer_border_slot"
        active: !tile.is_remote && !tile.online
        visible: active
        width: 120
        height: 110
        sourceComponent: DashedCardBorder {
            objectName: "OfflinePeerBorder"
            width: 120
            height: 110
            dash_color: tile.waiting ? tile.window_root.accent_color : tile.idle_line
        }
    }
    KeyedMouseArea {
        id: touch_area
        objectName: "card_touch_area"
        x: 0
        y: 0
        width: 120
        height: 110
        enabled: tile.reachable
        hoverEnabled: true
        cursorShape: tile.reachable ? Qt.PointingHandCursor : Qt.ArrowCursor
        // A row rewritten between press and release shows another device: that click selects nothing.
        key: tile.key
        onActivated: {
            if (tile.row && tile.reachable)
                tile.select_device(tile.key)
        }
    }
    Image {
        objectName: "DeviceTypeIcon"
        x: 51
        y: tile.pairing_code ? 23 : 31
        width: 18
        height: 18
        sourceSize: Qt.size(18, 18)
        source: Colors.glyph(tile.icon_glyph, tile.icon_tint)
        Accessible.role: Accessible.Graphic
    }
    Rectangle {
        objectName: "DeviceSelectionBadge"
        x: 7
        y: 7
        width: 14
        height: 14
        radius: 7
        border.width: 1
        border.color: tile.selected ? tile.window_root.accent_color : Theme.device_tile_border(tile.dark)
        color: tile.selected ? tile.window_root.accent_color : Theme.panel(tile.dark)

        Image {
            objectName: "selection_check"
            x: 3
            y: 3
            width: 8
            height: 8
            sourceSize: Qt.size(8, 8)
            source: "image://glyph/check/ffffff"
            visible: tile.selected
            Accessible.role: Accessible.Graphic
        }
    }
    Text {
        objectName: "DeviceNameText"
        x: 20
        y: tile.pairing_code ? 42 : 54
        width: 80
        height: 17
        text: tile.row ? tile.row.nickname : ""
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: 600
        color: tile.is_remote && !tile.online ? Theme.secondary_text(tile.dark) : Theme.primary_text(tile.dark)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Loader {
        objectName: "pairing_code_chip_slot"
        active: tile.pairing_code
        visible: active
        x: 10
        y: 85
        width: 100
        height: 20
        sourceComponent: PairingCodeChip { window_root: tile.window_root; card: tile }
    }
    Loader {
        objectName: "pairing_code_text_slot"
        active: tile.pairing_code
        visible: active
        x: 2
        y: 63
        width: 116
        height: 17
        sourceComponent: PairingCodeText { window_root: tile.window_root; card: tile }
    }
    Loader {
        objectName: "status_line_slot"
        active: !tile.pairing_code
        visible: active
        x: 18
        y: 79
        width: 84
        height: 16
        sourceComponent: DeviceStatusLine { window_root: tile.window_root; card: tile }
    }
    Loader {
        objectName: "more_button_slot"
        active: tile.is_remote
        visible: active
        x: 0
        y: 0
        width: 120
        height: 110
        sourceComponent: DeviceMoreButton { window_root: tile.window_root; card: tile }
    }
    Loader {
        objectName: "close_button_slot"
        active: tile.pairing_code
        visible: active
        x: 96
        y: 3
        width: 20
        height: 20
        sourceComponent: ClosePairingCodeButton { window_root: tile.window_root; card: tile }
    }
    Loader {
        objectName: "card_tooltip_slot"
        active: tile.is_remote
        visible: active
        x: 0
        y: 0
        width: 120
        height: 110
        sourceComponent: DeviceCardTooltipArea { window_root: tile.window_root; card: tile }
    }
}
