import QtQuick
import QtQuick.Controls

// Removes the custom scheme shown in the editor; the glue reports the outcome.
Button {
    objectName: "DeleteSchemeButton"
    property var window_root
    text: qsTr("删除自定义方案")
    Accessible.name: text
    onClicked: window_root.folder_filter_delete_profile()
}
