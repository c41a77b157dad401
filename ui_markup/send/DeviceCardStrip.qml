import QtQuick
import Kavri

// One sideways row of device cards, 110 px high, for whichever list of device rows it is given.
// It draws nothing of its own: it pans by dragging, and turns the wheel's vertical movement into
// sideways movement while there is more row than strip.
Item {
    id: strip
    objectName: "DeviceCardStrip"
    property var window_root
    property var model
    readonly property int count: repeater.count
    readonly property real visible_width: width
    readonly property real content_width: Math.max(visible_width, 126 * count - 6)
    // The row's offset: 0 at the first card, visible width minus content width at the last.
    readonly property real offset: -flick.contentX
    width: window_root.width - 256
    height: 110
    implicitHeight: 110

    function scroll_by(dy) {
        var lowest = Math.min(0, visible_width - content_width)
        var next = Math.max(lowest, Math.min(offset + dy, 0))
        flick.contentX = -next
    }

    Flickable {
        id: flick
        objectName: "device_strip_view"
        x: 0
        y: 0
        width: strip.width
        height: 110
        contentWidth: strip.content_width
        contentHeight: 110
        // Only a row wider than the strip moves, and only sideways.
        flickableDirection: Flickable.AutoFlickDirection
        boundsBehavior: Flickable.StopAtBounds
        interactive: true
        clip: true

        Row {
            objectName: "device_card_row"
            x: 0
            y: 0
            height: 110
            spacing: 6

            Repeater {
                id: repeater
                objectName: "device_card_repeater"
                model: strip.model
                delegate: DeviceCard {
                    required property var model
                    required property int index
                    window_root: strip.window_root
                    row: model
                }
            }
        }
    }
    // The one handler of every wheel event over the strip; what it declines goes to the page.
    MouseArea {
        objectName: "device_strip_wheel_area"
        x: 0
        y: 0
        width: strip.width
        height: 110
        acceptedButtons: Qt.NoButton
        hoverEnabled: false
        onWheel: wheel => {
            var dy = wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.angleDelta.y / 2
            if (Math.abs(dy) < 0.000001 || strip.content_width <= strip.visible_width) {
                wheel.accepted = false
                return
            }
            strip.scroll_by(dy)
            wheel.accepted = true
        }
    }
    // Fewer or narrower cards keep the row inside its bounds.
    onContent_widthChanged: scroll_by(0)
    onVisible_widthChanged: scroll_by(0)
}
