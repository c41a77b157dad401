import QtQuick
import QtQuick.Controls
import Kavri
import "SettingsStyle.js" as Style

// Card 2: the receive folder with its choose and open buttons, and the auto-accept switch.
SettingsCard {
    id: card
    objectName: "receive_card"
    property var window_root
    readonly property var app: window_root
    readonly property real inner_width: width - 36
    dark: app.dark_mode

    readonly property real folder_row_height: Math.max(40, folder_titles.natural_height)
    readonly property real accept_row_height: Math.max(26, accept_titles.natural_height)
    readonly property var layout: Style.stack(18, [title.implicitHeight, folder_row_height, 1, accept_row_height], 14)
    implicitHeight: layout.end + 18

    SettingsLabel {
        id: title
        objectName: "receive_title"
        dark: card.dark
        x: 18
        y: card.layout.tops[0]
        font.pixelSize: 15
        font.weight: Font.DemiBold
        text: qsTr("接收")
    }

    Item {
        objectName: "receive_folder_row"
        x: 18
        y: card.layout.tops[1]
        width: card.inner_width
        height: card.folder_row_height
        SettingsTitleColumn {
            id: folder_titles
            dark: card.dark
            wrap: true
            width: 150
            height: parent.height
            title: qsTr("接收目录")
            description: qsTr("收到的文件保存在这里")
        }
        Item {
            id: path_frame
            objectName: "receive_path_frame"
            x: 162
            width: Math.max(160, parent.width - 162 - 12 - 72)
            height: 40
            TextField {
                Accessible.name: qsTr("接收目录")
                objectName: "receive_folder_edit"
                width: path_frame.width
                height: 40
                readOnly: true
                text: card.app.recv_out_dir
            }
            Rectangle {
                objectName: "choose_folder_backdrop"
                x: path_frame.width - 38
                y: 2
                width: 36
                height: 36
                color: Theme.panel(card.dark)
            }
            SettingsIconButton {
                objectName: "choose_receive_folder_button"
                x: path_frame.width - 38
                y: 2
                width: 36
                height: 36
                dark: card.dark
                glyph: "folder"
                glyph_color: card.app.accent_color
                tooltip: qsTr("选择接收文件保存目录。")
                onClicked: {
                    card.app.settings_feedback = qsTr("选择接收文件的保存目录。")
                    card.app.choose_receive_directory()
                }
            }
        }
        ThemedButton {
            objectName: "open_receive_folder_button"
            x: path_frame.x + path_frame.width + 12
            width: 72
            height: 40
            text: qsTr("打开")
            onClicked: {
                card.app.settings_feedback = qsTr("在文件资源管理器中打开当前接收目录。")
                card.app.open_receive_directory()
            }
            MouseArea {
                id: open_hover
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                hoverEnabled: true
            }
            TooltipOverlayArea {
                area: open_hover
                text: qsTr("打开当前接收目录。")
            }
        }
    }

    SettingsSeparator { dark: card.dark; x: 18; y: card.layout.tops[2]; width: card.inner_width }

    Item {
        objectName: "auto_accept_row"
        x: 18
        y: card.layout.tops[3]
        width: card.inner_width
        height: card.accept_row_height
        SettingsTitleColumn {
            id: accept_titles
            dark: card.dark
            // A translation longer than the room beside the control wraps; the control keeps its place.
            width: parent.width - 62
            wrap: true
            height: parent.height
            title: qsTr("自动接收")
            description: qsTr("收到传输请求时直接接受，无需手动确认")
        }
        SettingsSwitch {
            label: accept_titles.title
            objectName: "auto_accept_switch"
            x: accept_titles.width + 16
            dark: card.dark
            accent_color: card.app.accent_color
            accent_color_dark: card.app.accent_color_dark
            checked: card.app.auto_accept_requests
            tooltip: qsTr("开启后，新收到的传输请求会自动接受。")
            onToggled: card.app.auto_accept_requests = !checked
        }
    }

    Connections {
        target: card.app
        function onAuto_accept_requestsChanged() {
            card.app.settings_feedback = card.app.auto_accept_requests ? qsTr("自动接受已开启。") : qsTr("自动接受已关闭。")
            card.app.settings_changed()
        }
    }
}
