import QtQuick
import Kavri

// A dashed outline along the four edges: 4 px dashes on a 6 px pitch from 5 px past each corner,
// at most 18 per edge. It paints no fill and takes no input.
Rectangle {
    id: border_root
    property color dash_color: Theme.dashed_border
    readonly property var steps: [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17]
    color: "transparent"
    border.width: 0
    radius: 0

    component Dash: Rectangle {
        required property real modelData
        readonly property real offset: modelData * 6 + 5
        color: border_root.dash_color
        border.width: 0
        radius: 0
        Behavior on color {
            ColorAnimation {
                duration: 600
                easing.type: Easing.Bezier
                easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
            }
        }
    }

    Repeater {
        model: border_root.steps
        Dash { objectName: "dash_top"; x: offset; y: 0; width: 4; height: 1; visible: offset < border_root.width - 5 }
    }
    Repeater {
        model: border_root.steps
        Dash { objectName: "dash_bottom"; x: offset; y: border_root.height - 1; width: 4; height: 1; visible: offset < border_root.width - 5 }
    }
    Repeater {
        model: border_root.steps
        Dash { objectName: "dash_left"; x: 0; y: offset; width: 1; height: 4; visible: offset < border_root.height - 5 }
    }
    Repeater {
        model: border_root.steps
        Dash { objectName: "dash_right"; x: border_root.width - 1; y: offset; width: 1; height: 4; visible: offset < border_root.height - 5 }
    }
}
