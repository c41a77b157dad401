import QtQuick
import Kavri

// The 1 px line between groups of a card.
Rectangle {
    property bool dark: false
    height: 1
    color: Theme.divider(dark)
}
