import QtQuick

// A dialog or overlay slot of the main window; its component exists only while it is open.
Loader {
    id: slot
    property string name
    objectName: name + "_slot"
    sourceComponent: Item { objectName: slot.name }
}
