import QtQuick
import QtQuick.Controls

// The multi-line field for the text to send. Every paste, by shortcut or by its own context menu,
// is offered to the host first, which takes clipboard images itself; only when the host declines
// does the field paste the clipboard text. It paints no background or frame of its own.
Rectangle {
    id: widget
    property alias text: edit.text
    property string placeholder_text: ""
    // What a screen reader calls the field: the caption its owner shows over it.
    property string accessible_name: placeholder_text
    property color text_color: "transparent"
    property color placeholder_color: "transparent"
    property color selection_background: "transparent"
    property color selection_foreground: "transparent"
    property real font_size: 14
    readonly property bool has_focus: edit.activeFocus
    // Host handlers: key_pressed(event) returns true to take the key, paste_requested() returns
    // true when the host took care of the paste.
    property var key_pressed: null
    property var paste_requested: null
    signal edited(string text)
    color: "transparent"
    border.width: 0

    // The menu's paste: the host first, then the text input.
    function paste_from_menu() {
        if (widget.paste_requested && widget.paste_requested())
            return
        edit.paste()
    }

    // Keeps the caret inside the view, with 20 px to spare below it when it moves down.
    function follow_caret() {
        var H = view.height
        var VH = view.contentHeight
        var cy = edit.cursorRectangle.y
        var vy = -view.contentY
        if (cy + vy < 0)
            vy = Math.min(0, Math.max(H - VH, -cy))
        else if (cy + vy > H - 20)
            vy = Math.min(0, Math.max(H - VH, H - cy - 20))
        view.contentY = -vy
    }

    Flickable {
        id: view
        objectName: "text_view"
        x: 10
        y: 8
        width: Math.max(0, widget.width - 20)
        height: Math.max(0, widget.height - 16)
        contentWidth: width
        contentHeight: Math.max(height, edit.implicitHeight)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick
        ScrollBar.vertical: ScrollBar { objectName: "text_scroll_bar"; policy: ScrollBar.AsNeeded }

        TextArea {
            id: edit
            objectName: "text_input"
            x: 0
            y: 0
            width: view.contentWidth
            height: view.contentHeight
            padding: 0
            leftPadding: 0
            rightPadding: 0
            topPadding: 0
            bottomPadding: 0
            background: null
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            horizontalAlignment: TextEdit.AlignLeft
            verticalAlignment: TextEdit.AlignTop
            readOnly: false
            enabled: true
            selectByMouse: true
            font.pixelSize: widget.font_size
            color: widget.text_color
            selectionColor: widget.selection_background
            selectedTextColor: widget.selection_foreground
            Accessible.role: Accessible.EditableText
            Accessible.name: widget.accessible_name
            Accessible.description: widget.placeholder_text
            // Tab and Shift+Tab leave the field as they leave every other control; Ctrl+Tab
            // types the tab character in their place.
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Tab && event.modifiers === Qt.ControlModifier) {
                    edit.remove(edit.selectionStart, edit.selectionEnd)
                    edit.insert(edit.cursorPosition, "\t")
                    event.accepted = true
                } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                    var next = edit.nextItemInFocusChain(event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier))
                    if (next)
                        next.forceActiveFocus(event.key === Qt.Key_Tab ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                    event.accepted = true
                } else if (widget.key_pressed && widget.key_pressed(event)) {
                    event.accepted = true
                }
            }
            onTextChanged: widget.edited(text)
            onCursorRectangleChanged: widget.follow_caret()
        }
    }

    Text {
        objectName: "placeholder"
        x: 10
        y: 8
        width: Math.max(0, widget.width - 20)
        text: edit.text.length === 0 && edit.preeditText.length === 0 ? widget.placeholder_text : ""
        textFormat: Text.PlainText
        color: widget.placeholder_color
        font: edit.font
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignTop
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    // The secondary button anywhere over the field opens the menu at the pointer; other buttons
    // go on to the text input below.
    MouseArea {
        objectName: "context_menu_area"
        x: 0
        y: 0
        width: widget.width
        height: widget.height
        acceptedButtons: Qt.RightButton
        onPressed: mouse => {
            edit.forceActiveFocus()
            menu.popup(mouse.x, mouse.y)
        }
    }

    Menu {
        id: menu
        objectName: "context_menu"
        MenuItem {
            objectName: "menu_cut"
            text: qsTr("剪切")
            enabled: true
            onTriggered: edit.cut()
        }
        MenuItem {
            objectName: "menu_copy"
            text: qsTr("复制")
            enabled: widget.text.length > 0
            onTriggered: edit.copy()
        }
        MenuItem {
            objectName: "menu_paste"
            text: qsTr("粘贴")
            enabled: true
            onTriggered: widget.paste_from_menu()
        }
        MenuItem {
            objectName: "menu_select_all"
            text: qsTr("全选")
            enabled: widget.text.length > 0
            onTriggered: edit.selectAll()
        }
    }
}
