import QtQuick
import Kavri

// How the data travelled: direct, relayed, through staging, or not recorded.
Image {
    id: widget
    // A `Route` value.
    property int route: Route.Unknown
    readonly property string glyph: route === Route.Staging ? "method_staging"
        : route === Route.Direct ? "method_p2p"
        : route === Route.Relay ? "method_relay"
        : "method_unknown"
    readonly property string tooltip_text: route === Route.Staging ? qsTr("发送到暂存")
        : route === Route.Direct ? qsTr("P2P 直连：设备之间直接传输。")
        : route === Route.Relay ? qsTr("中继传输：通过中继节点转发。")
        : qsTr("传输方式未知：记录中没有保存连接方式。")
    width: 18
    height: 18
    sourceSize: Qt.size(18, 18)
    source: "image://glyph/" + glyph
    // Assistive tools read the image by what its tooltip says.
    Accessible.role: Accessible.Graphic
    Accessible.name: tooltip_text

    MouseArea {
        id: hover_area
        width: 18
        height: 18
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }
    DelayedToolTip {
        objectName: "tooltip"
        area: hover_area
        text: widget.tooltip_text
        restart_on_move: true
    }
}
