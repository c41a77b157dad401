import QtQuick
import Kavri
import QtQuick.Controls
import QtQuick.Layouts

// The toolkit's standard button as a dialog's Cancel: natural width, 36 px high, a tooltip after
// 500 ms. Space clicks it as the toolkit does; Return reaches it through the dialog's key handler.
ThemedButton {
    id: button
    property string tooltip_text: ""
    objectName: "cancel_button"
    text: qsTr("取消")
    Layout.preferredHeight: 36
    Layout.minimumWidth: 32
    ToolTip.visible: hovered && tooltip_text.length > 0
    ToolTip.delay: 500
    ToolTip.text: tooltip_text
}
