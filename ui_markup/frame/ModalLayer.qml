import QtQuick

// Lies over the whole window while a dialog is open and swallows every press, click, hover and
// wheel aimed at the rail, the page and the footer. It dims nothing and closes nothing.
Rectangle {
    objectName: "ModalLayer"
    color: "transparent"
    MouseArea {
        anchors.fill: parent
        enabled: true
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }
}
