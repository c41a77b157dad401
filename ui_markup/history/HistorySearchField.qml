import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import Kavri
import "../js/Colors.js" as Colors

// The history search text, bound both ways to the window: every user edit (typing, deleting,
// pasting, the clear button, a value a screen reader sets) writes the property and raises the
// search callback with the whole text; a text the window publishes raises nothing.
TextField {
    id: field
    objectName: "HistorySearchField"
    property var window_root: null
    readonly property bool clear_shown: text.length > 0 && enabled && !readOnly && activeFocus

    placeholderText: qsTr("搜索记录")

    placeholderTextColor: Theme.secondary_text(Universal.theme === Universal.Dark)
    text: window_root ? window_root.history_search : ""
    implicitHeight: Math.max(36, implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
    rightPadding: clear_shown ? 34 : 8
    Accessible.role: Accessible.EditableText
    Accessible.name: placeholderText

    function report(value) {
        if (!window_root)
            return
        window_root.history_search = value
        window_root.history_search_changed(value)
    }

    // A text that differs from the window's came from the user, whether typed or set through the
    // accessibility interface, which writes the text without an edit signal.
    onTextChanged: {
        if (window_root && text !== window_root.history_search)
            report(text)
    }

    MouseArea {
        id: hover_area
        objectName: "hover_area"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }
    DelayedToolTip {
        objectName: "tooltip_area"
        area: hover_area
        text: qsTr("按名称、详情或设备名搜索历史记录。")
        restart_on_move: true
    }
    Loader {
        objectName: "clear_button_slot"
        active: field.clear_shown
        visible: active
        x: field.width - 32
        y: (field.height - 28) / 2
        width: 28
        height: 28
        sourceComponent: Rectangle {
            objectName: "clear_button"
            radius: 4
            color: clear_area.containsMouse ? Theme.hover_fill(field.window_root && field.window_root.dark_mode) : "transparent"
            Image {
                x: 7
                y: 7
                width: 14
                height: 14
                sourceSize: Qt.size(14, 14)
                source: Colors.glyph("task_cross", Qt.color(Theme.secondary_text(field.window_root && field.window_root.dark_mode)))
            }
            MouseArea {
                id: clear_area
                objectName: "clear_area"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.ArrowCursor
                onClicked: field.clear()
            }
        }
    }
}
