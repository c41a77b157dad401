import QtQuick
import Kavri

// A confirmation dialog over the full window: a card with title, message and two buttons. Cancel
// holds the keyboard focus when it opens and Escape answers as Cancel does. Its primary action is
// raised at most once until the main window has had the chance to answer.
Item {
    id: dialog
    property var window_root
    property real card_width: 430
    property real card_height: 178
    property bool awaiting_answer: false
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property alias card: card
    default property alias rows: card.rows
    property Item cancel_button: null

    // Runs the action unless an earlier one is still on its way to the glue.
    function answer_once(action) {
        if (awaiting_answer)
            return
        awaiting_answer = true
        answer_window.restart()
        action()
    }

    width: window_root ? window_root.width : 0
    height: window_root ? window_root.height : 0
    Keys.onEscapePressed: if (cancel_button) cancel_button.clicked()

    DialogFocus { first: dialog.cancel_button }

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
        card_width: dialog.card_width
        card_height: dialog.card_height
    }
}
