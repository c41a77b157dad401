import QtQuick
import QtQuick.Controls
import Kavri

// Removes the custom scheme shown in the editor; the glue reports the outcome.
ThemedButton {
    objectName: "DeleteSchemeButton"
    property var window_root
    text: qsTr("删除自定义方案")
    Accessible.name: text
    onClicked: window_root.folder_filter_delete_profile()
}
