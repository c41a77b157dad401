import QtQuick

// A pointer area that answers for one row value: the value is taken when the button goes down
// and raised only if the area still shows that value when the click completes. Rows are
// rewritten in place by position, so without this a row leaving above could slide another
// request (or record) under a held button and the click would answer for it.
MouseArea {
    id: area
    // The value this area currently stands for (a request id, a record id, a path).
    property string key: ""
    property string pressed_key: ""
    property bool press_live: false
    signal activated(string key)
    signal double_activated(string key)

    onPressed: {
        pressed_key = key
        press_live = true
    }
    onCanceled: press_live = false
    onKeyChanged: press_live = false
    onClicked: {
        if (press_live && pressed_key === key)
            activated(key)
    }
    onDoubleClicked: {
        if (press_live && pressed_key === key)
            double_activated(key)
    }
}
