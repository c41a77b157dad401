import QtQuick
import QtQuick.Controls
import Kavri

// Drops the own changes of the built-in scheme shown in the editor; the glue reports the outcome.
ThemedButton {
    objectName: "RestoreDefaultsButton"
    property var window_root
    text: qsTr("恢复内置默认")
    Accessible.name: text
    onClicked: window_root.folder_filter_restore_profile()
}
