import QtQuick
import Kavri

// The line under a file row that separates it from the next detail.
Rectangle {
    objectName: "HistoryDetailDivider"
    property bool dark: false
    color: Theme.divider(dark)
}
