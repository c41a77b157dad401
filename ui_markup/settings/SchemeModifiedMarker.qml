import QtQuick

// "Modified" beside the scheme chooser while the shown rules differ from the scheme's own.
SettingsLabel {
    objectName: "SchemeModifiedMarker"
    property var window_root
    font.pixelSize: 10
    color: window_root.accent_color
    text: qsTr("已修改")
}
