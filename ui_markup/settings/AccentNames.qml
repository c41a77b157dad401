import QtQuick
import Kavri

// The ten accents in the picker's order, their swatches and their translated names.
QtObject {
    readonly property var keys: Theme.accent_rows.map(function (row) { return row[0]; })
    readonly property var swatches: Theme.accent_swatches

    // Any key but the nine others, "teal" included, is named as teal.
    function name(key) {
        switch (key) {
        case "blue": return qsTr("雾蓝")
        case "purple": return qsTr("雾紫")
        case "orange": return qsTr("陶土橙")
        case "rose": return qsTr("雾玫")
        case "pine": return qsTr("松绿")
        case "mustard": return qsTr("芥末黄")
        case "coffee": return qsTr("咖啡棕")
        case "slate": return qsTr("石板灰")
        case "bean": return qsTr("豆沙粉")
        default: return qsTr("青色")
        }
    }

    // The key after (by 1) or before (by -1) the given one, wrapping; "" for an unknown key.
    function step(key, by) {
        var i = keys.indexOf(key)
        if (i < 0)
            return ""
        return keys[(i + by + keys.length) % keys.length]
    }
}
