import QtQuick
import QtQuick.Controls
import Kavri

// The send list's folder-filter strip: the scheme for the folders about to be sent, a way to the
// schemes' management, and what the filter does to those folders.
Rectangle {
    id: chooser
    objectName: "FolderFilterChooser"
    property var window_root
    readonly property bool dark: window_root.dark_mode
    readonly property var profiles: window_root.folder_filter_profiles || []
    x: 12
    width: window_root.width - 260
    height: 64
    implicitWidth: width
    implicitHeight: 64
    radius: 8
    border.width: 1
    border.color: Theme.filter_chooser_border(dark)
    color: Theme.filter_chooser_fill(dark)

    Item {
        objectName: "filter_control_row"
        x: 10
        y: 3
        width: chooser.width - 20
        height: 34

        Text {
            objectName: "filter_label"
            x: 0
            y: (34 - height) / 2
            width: Math.max(0, parent.width - 190 - 88 - 6)
            height: implicitHeight
            text: qsTr("过滤")
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: 600
            color: Theme.primary_text(chooser.dark)
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.NoWrap
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ThemedComboBox {
            id: scheme_box
            objectName: "filter_scheme_box"
            Accessible.name: qsTr("过滤")
            x: parent.width - 190 - 3 - 88
            y: 2
            width: 190
            height: 30
            model: chooser.profiles
            currentIndex: chooser.profiles.indexOf(chooser.window_root.folder_filter_profile)
            // The chosen scheme shows even when the list does not hold it.
            displayText: chooser.window_root.folder_filter_profile
            onActivated: index => chooser.window_root.folder_filter_profile_selected(textAt(index))
        }
        ThemedButton {
            id: manage_button
            objectName: "filter_manage_button"
            x: parent.width - 88
            y: (34 - height) / 2
            width: 88
            text: qsTr("管理")
            highlighted: false
            Accessible.name: text
            // The standard button of this toolkit version announces the action but does not run it.
            Accessible.onPressAction: clicked()
            onClicked: chooser.window_root.select_page("settings")
        }
    }
    Text {
        objectName: "filter_summary"
        x: 10
        y: 39
        width: chooser.width - 20
        height: 22
        text: chooser.window_root.folder_filter_summary
        textFormat: Text.PlainText
        font.pixelSize: 10
        color: Theme.secondary_text(chooser.dark)
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
