import QtQuick
import Kavri
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Templates as T
import "../js/Colors.js" as Colors

// The toolkit's drop-down dressed like the program's own chooser (the accent picker): a 5 px
// rounded field in the control colour with an outline that turns to the accent under the pointer
// or with keyboard focus, the chosen text and a chevron; its list opens in a bordered card with
// the rows tinted in the accent's tint where the pointer or the keys are. It keeps the standard
// drop-down's keys and accessibility.
ComboBox {
    id: control
    readonly property var window_root: Window.window
    readonly property bool dark: window_root && window_root.dark_mode !== undefined ? window_root.dark_mode === true
                                                                                   : Universal.theme === Universal.Dark
    readonly property color accent: window_root && window_root.accent_color !== undefined ? window_root.accent_color : Theme.default_accent
    readonly property color tint: window_root && window_root.accent_color_tint !== undefined ? window_root.accent_color_tint
                                                                                            : Theme.combo_selected_fill(dark)
    readonly property color primary: Theme.primary_text(dark)
    readonly property color secondary: Theme.secondary_text(dark)
    readonly property color outline: Theme.control_outline(dark)

    hoverEnabled: true
    Accessible.description: displayText
    font.pixelSize: 13
    leftPadding: 10
    rightPadding: 32

    // The chosen entry in a field as the style's own drop-down has it, in the program's colours.
    contentItem: T.TextField {
        objectName: "shown_text"
        // The drop-down itself tells a screen reader its chosen text.
        Accessible.ignored: !control.editable
        leftPadding: 0
        rightPadding: 1
        topPadding: 5 - control.topPadding
        bottomPadding: 7 - control.bottomPadding
        text: control.editable ? control.editText : control.displayText
        enabled: control.editable
        autoScroll: control.editable
        readOnly: control.down
        inputMethodHints: control.inputMethodHints
        validator: control.validator
        selectByMouse: control.selectTextByMouse
        font: control.font
        color: control.enabled ? control.primary : control.secondary
        selectionColor: control.accent
        selectedTextColor: Theme.label_on_accent
        verticalAlignment: Text.AlignVCenter
    }
    indicator: Image {
        objectName: "chevron"
        x: control.width - 24
        y: (control.height - 14) / 2
        width: 14
        height: 14
        sourceSize: Qt.size(14, 14)
        source: Colors.glyph("task_chevron", control.hovered || control.popup.visible ? control.accent : control.secondary)
    }
    background: Rectangle {
        objectName: "frame"
        implicitWidth: 120
        implicitHeight: 32
        radius: 5
        color: Theme.field(control.dark)
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus || control.hovered || control.popup.visible ? control.accent : control.outline
        Behavior on border.color { ColorAnimation { duration: 140; easing.type: Easing.Linear } }
    }
    delegate: ItemDelegate {
        id: row
        width: ListView.view ? ListView.view.width : control.width
        height: 34
        text: control.textRole ? (Array.isArray(control.model) ? modelData[control.textRole] : model[control.textRole]) : modelData
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled
        contentItem: Text {
            text: row.text
            textFormat: Text.PlainText
            font: control.font
            color: control.primary
            verticalAlignment: Text.AlignVCenter
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        background: Rectangle {
            x: 4
            width: row.width - 8
            height: row.height
            radius: 5
            color: row.highlighted || row.hovered || control.currentIndex === index ? control.tint : "transparent"
            border.width: control.currentIndex === index ? 1 : 0
            border.color: control.accent
        }
    }
    popup: Popup {
        objectName: "options_popup"
        y: control.height + 2
        width: control.width
        // Kept inside the window: moved up where it would cross the bottom edge, and no taller
        // than the window.
        topMargin: 8
        bottomMargin: 8
        height: Math.min(contentItem.implicitHeight + 8, control.Window.height - topMargin - bottomMargin)
        padding: 4
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0
            ScrollIndicator.vertical: ScrollIndicator {}
        }
        background: Rectangle {
            radius: 7
            color: Theme.panel(control.dark)
            border.width: 1
            border.color: Theme.hairline(control.dark)
        }
    }
}
