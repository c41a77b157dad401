import QtQuick

// The line under a file row that separates it from the next detail.
Rectangle {
    objectName: "HistoryDetailDivider"
    property bool dark: false
    color: dark ? "#33434b" : "#eef0f3"
}
