import QtQuick
import QtQuick.Layouts
import Kavri

// The single-field input dialog: title, explanation, one line edit, an optional status line and
// Cancel beside an accent primary button. The value and its validity live in the main window; the
// dialog's user filters each edit (edited), confirms and cancels. Escape cancels and Return
// confirms before the focused control sees them, each only when allowed; while busy the field and
// Cancel are disabled and neither key acts. A confirm is raised at most once until the main window
// has had the chance to answer it.
Item {
    id: dialog
    property var window_root
    property real card_height: 225
    property real primary_width: 90
    // The primary button keeps its width unless a translation of either of its labels needs more:
    // then it grows to the longer one, so that neither is cut and the button does not jump.
    readonly property real primary_shown_width: Math.max(primary_width,
        Math.ceil(Math.max(primary_metrics.advanceWidth, busy_metrics.advanceWidth)) + 16)
    property string title_text: ""
    property string message_text: ""
    property string placeholder: ""
    property string field_tooltip: ""
    property string cancel_tooltip: ""
    property string primary_label: ""
    property string primary_busy_label: primary_label
    property string primary_tooltip: ""
    property string value: ""
    property bool valid: false
    property bool busy: false
    property string status_text: ""
    property color status_color: Theme.danger
    property bool awaiting_answer: false
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property alias field: field
    readonly property alias card: card
    signal edited(string text)
    signal confirmed()
    signal cancelled()

    function confirm() {
        if (!valid || busy || awaiting_answer)
            return
        awaiting_answer = true
        answer_window.restart()
        confirmed()
    }
    function cancel() {
        if (!busy)
            cancelled()
    }
    // One handler for the key scope, the field and Cancel, seen before the control itself.
    function handle_key(event, on_cancel_button) {
        if (event.key === Qt.Key_Escape) {
            if (!busy) {
                event.accepted = true
                cancel()
            }
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            if (valid && !busy) {
                event.accepted = true
                confirm()
            } else if (on_cancel_button && !busy) {
                event.accepted = true
                cancel()
            }
        }
    }

    objectName: "input_dialog"
    width: window_root ? window_root.width : 0
    height: window_root ? window_root.height : 0

    // Callbacks reach the glue queued: its answer has arrived once the events before this
    // zero-length timer have been handled.
    Timer {
        id: answer_window
        interval: 0
        onTriggered: dialog.awaiting_answer = false
    }

    DialogCard {
        id: card
        window_root: dialog.window_root
        card_width: 430
        card_height: dialog.card_height
        key_scope: true
        onScope_key: event => dialog.handle_key(event, false)
        onScope_pressed: {
            field.focus = false
            cancel_button.focus = false
            card.scope.forceActiveFocus()
        }

        DialogTitle { dark: dialog.dark; text: dialog.title_text }
        DialogMessage { dark: dialog.dark; text: dialog.message_text; font.pixelSize: 11 }
        LineEdit {
            id: field
            objectName: "field"
            Layout.fillWidth: true
            Layout.minimumWidth: 390
            Layout.minimumHeight: 32
            Layout.fillHeight: false
            focus: true
            enabled: !dialog.busy
            value: dialog.value
            placeholderText: dialog.placeholder
            tooltip_text: dialog.field_tooltip
            Keys.priority: Keys.BeforeItem
            Keys.onPressed: event => dialog.handle_key(event, false)
            onUser_edited: text => {
                dialog.edited(text)
                settle()
            }
        }
        Loader {
            objectName: "status_slot"
            active: dialog.status_text.length > 0
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: Text {
                objectName: "status"
                width: 390
                text: dialog.status_text
                textFormat: Text.PlainText
                font.pixelSize: 11
                wrapMode: Text.WordWrap
                color: dialog.status_color
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        DialogButtonRow {
            DialogCancelButton {
                id: cancel_button
                enabled: !dialog.busy
                tooltip_text: dialog.cancel_tooltip
                Keys.priority: Keys.BeforeItem
                Keys.onPressed: event => dialog.handle_key(event, true)
                onClicked: dialog.cancel()
            }
            DialogButton {
                objectName: "primary_button"
                window_root: dialog.window_root
                Layout.preferredWidth: dialog.primary_shown_width
                Layout.minimumWidth: dialog.primary_shown_width
                Layout.maximumWidth: dialog.primary_shown_width
                Layout.preferredHeight: 36
                look: "accent"
                active: dialog.valid && !dialog.busy
                label: dialog.busy ? dialog.primary_busy_label : dialog.primary_label
                tooltip_text: dialog.primary_tooltip
                onClicked: dialog.confirm()
            }
        }
    }

    DialogFocus { first: field }

    TextMetrics { id: primary_metrics; font.pixelSize: 13; font.weight: 600; text: dialog.primary_label }
    TextMetrics { id: busy_metrics; font.pixelSize: 13; font.weight: 600; text: dialog.primary_busy_label }

    // A disabled field loses the keyboard; once the glue has answered, typing goes on there.
    onBusyChanged: {
        if (!busy)
            field.forceActiveFocus()
    }

    Component.onCompleted: field.forceActiveFocus()
}
