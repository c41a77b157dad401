import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import Kavri

// The standard single-line field with a clear button (while it has text, focus and is enabled)
// and a Cut / Copy / Paste / Undo / Redo / Select all menu. Its text follows `value`; every change
// the user makes (typing, the menu, the clear button, a value set through accessibility) emits
// user_edited with the new text. The owner then writes its filtered form back and calls settle(),
// which shows it even when the filter left the value unchanged and binds the text to it again.
TextField {
    id: field
    property string value: ""
    property string tooltip_text: ""
    readonly property bool clear_shown: text.length > 0 && enabled && activeFocus
    signal user_edited(string text)

    function settle() {
        if (text !== value)
            text = value
        text = Qt.binding(function () { return field.value })
    }

    text: value
    selectByMouse: true
    Accessible.name: placeholderText
    // The style's placeholder turns near-black while the field has focus: readable on the
    // program's field colour in both themes instead.
    placeholderTextColor: Theme.secondary_text(Universal.theme === Universal.Dark)
    rightPadding: clear_shown ? 30 : leftPadding
    // The binding keeps text and value equal, so a difference is the user's own change.
    onTextChanged: if (text !== value) user_edited(text)

    ToolTip.visible: tooltip_text.length > 0 && hover_area.containsMouse
    ToolTip.delay: 500
    ToolTip.text: tooltip_text

    MouseArea {
        id: hover_area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.RightButton
        cursorShape: Qt.IBeamCursor
        onPressed: mouse => {
            field.forceActiveFocus()
            menu.popup()
        }
    }

    Rectangle {
        objectName: "clear_button"
        visible: field.clear_shown
        width: 22
        height: 22
        radius: 11
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        color: clear_area.containsMouse ? Theme.hover_fill(field.Universal.theme === Universal.Dark) : "transparent"
        Image {
            anchors.centerIn: parent
            width: 12
            height: 12
            sourceSize: Qt.size(12, 12)
            source: "image://glyph/task_cross/" + (field.Universal.theme === Universal.Dark ? "a0b0b7" : "6b7280")
        }
        MouseArea {
            id: clear_area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.ArrowCursor
            onClicked: field.clear()
        }
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("清除")
        Accessible.onPressAction: field.clear()
    }

    Menu {
        id: menu
        objectName: "edit_menu"
        MenuItem { text: qsTr("剪切"); enabled: field.selectedText.length > 0; onTriggered: field.cut() }
        MenuItem { text: qsTr("复制"); enabled: field.selectedText.length > 0; onTriggered: field.copy() }
        MenuItem { text: qsTr("粘贴"); enabled: field.canPaste; onTriggered: field.paste() }
        MenuItem { text: qsTr("撤销"); enabled: field.canUndo; onTriggered: field.undo() }
        MenuItem { text: qsTr("重做"); enabled: field.canRedo; onTriggered: field.redo() }
        MenuItem { text: qsTr("全选"); enabled: field.text.length > 0; onTriggered: field.selectAll() }
    }
}
