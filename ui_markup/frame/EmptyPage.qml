import QtQuick

// The content of a page slot whose page has no elements yet: it asks for no height of its own
// and takes the height the column gives it.
Item {
    property real maximum_height: Infinity
    implicitHeight: 0
}
