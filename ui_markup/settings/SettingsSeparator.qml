import QtQuick

// The 1 px line between groups of a card.
Rectangle {
    property bool dark: false
    height: 1
    color: dark ? "#33434b" : "#eef0f3"
}
