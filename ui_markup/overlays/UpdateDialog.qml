import QtQuick
import Kavri
import "../js/Colors.js" as Colors
import "../js/UpdateLayout.js" as UpdateLayout

// The update dialog: the running and the latest version, the package's size and SHA-256, and one
// primary button that downloads, or installs once a verified package is ready. A copy that only the
// package manager may replace gets no such button: the dialog says to update with the package
// manager. It shows what the glue publishes and only raises download_update / install_update or
// closes itself.
Item {
    id: dialog
    property var window_root
    property bool awaiting_answer: false
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property color accent: window_root ? window_root.accent_color : Theme.default_accent
    readonly property color accent_dark: window_root ? window_root.accent_color_dark : Theme.default_accent_dark
    readonly property color tint: window_root ? window_root.accent_color_tint : Theme.default_accent_tint
    readonly property bool ready: window_root ? window_root.update_ready : false
    readonly property bool downloading: window_root ? window_root.update_downloading : false
    readonly property bool by_package: window_root ? window_root.update_by_package : false
    readonly property string error_text: window_root ? window_root.update_error : ""
    // "ready", "downloading", "failed" or "available".
    readonly property string state_name: ready ? "ready" : downloading ? "downloading" : error_text.length > 0 ? "failed" : "available"
    readonly property string primary_label: ready ? qsTr("立即重启安装") : downloading ? qsTr("正在下载…") : error_text.length > 0 ? qsTr("重新下载") : qsTr("立即更新")
    readonly property color secondary_text: Theme.secondary_text(dark)
    readonly property color strong_text: Theme.primary_text(dark)
    readonly property color detail_text: Theme.strong_text(dark)
    readonly property var rows: UpdateLayout.card_rows(error_text.length > 0
        ? [description.implicitHeight, heading.implicitHeight, note.implicitHeight, error_probe.implicitHeight]
        : [description.implicitHeight, heading.implicitHeight, note.implicitHeight])
    objectName: "UpdateDialog"
    width: window_root ? window_root.width : 0
    height: window_root ? window_root.height : 0

    function close() {
        window_root.show_update_dialog = false
    }
    Keys.onEscapePressed: close()

    DialogFocus {}
    function primary_action() {
        if (by_package || downloading || awaiting_answer)
            return
        awaiting_answer = true
        answer_window.restart()
        if (ready)
            window_root.install_update()
        else
            window_root.download_update()
    }

    // Callbacks reach the glue queued: its answer has arrived once the events before this
    // zero-length timer have been handled.
    Timer {
        id: answer_window
        interval: 0
        onTriggered: dialog.awaiting_answer = false
    }

    MouseArea {
        objectName: "backdrop"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        id: card
        objectName: "card"
        x: handle.dialog_x
        y: handle.dialog_y
        width: 500
        height: 492
        // A window lower than the card shows it whole, smaller, about its centre.
        scale: Math.min(1, (dialog.height - 16) / 492)
        radius: 12
        border.width: 1
        color: Theme.panel(dialog.dark)
        border.color: Theme.hairline(dialog.dark)
        clip: true

        ModalDragHandle {
            id: handle
            objectName: "drag_handle"
            area_width: dialog.width
            area_height: dialog.height
            dialog_width: 500
            dialog_height: 492
            dialog_x: (area_width - dialog_width) / 2
            dialog_y: (area_height - dialog_height) / 2
        }

        Item {
            id: header
            objectName: "header_row"
            x: 20
            y: dialog.rows[0][0]
            width: 460
            height: 42
            readonly property real title_width: Math.ceil(Math.max(title.implicitWidth, subtitle.implicitWidth))
            readonly property var title_rows: UpdateLayout.share([title.implicitHeight, subtitle.implicitHeight], 42, 0, 1)
            Rectangle {
                objectName: "icon_badge"
                width: 38
                height: 38
                radius: 10
                color: dialog.tint
                Image {
                    x: 9
                    y: 9
                    width: 20
                    height: 20
                    sourceSize: Qt.size(20, 20)
                    source: Colors.glyph("update", dialog.accent)
                    Accessible.role: Accessible.Graphic
                    Accessible.name: ""
                }
            }
            Item {
                objectName: "title_column"
                x: 49
                width: header.title_width
                height: 42
                UpdateText {
                    id: title
                    objectName: "title"
                    y: header.title_rows[0][0]
                    height: header.title_rows[0][1]
                    text: dialog.ready ? qsTr("更新已准备就绪") : qsTr("发现新版本")
                    font.pixelSize: 17
                    font.weight: 600
                    color: dialog.strong_text
                }
                UpdateText {
                    id: subtitle
                    objectName: "subtitle"
                    y: header.title_rows[1][0]
                    height: header.title_rows[1][1]
                    text: qsTr("RarorUvud 有可用更新")
                    font.pixelSize: 11
                    color: dialog.secondary_text
                }
            }
            Rectangle {
                id: close_button
                objectName: "close_button"
                x: UpdateLayout.close_button_x(header.title_width)
                width: 30
                height: 30
                radius: 15
                readonly property color hover_fill: Theme.dialog_hover_fill(dialog.dark)
                color: close_area.containsMouse ? hover_fill : Qt.rgba(hover_fill.r, hover_fill.g, hover_fill.b, 0)
                Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }
                property color glyph_color: close_area.containsMouse ? Theme.strong_text(dialog.dark) : dialog.secondary_text
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("关闭更新窗口")
                Image {
                    x: 8
                    y: 8
                    width: 14
                    height: 14
                    sourceSize: Qt.size(14, 14)
                    source: Colors.glyph("task_cross", close_button.glyph_color)
                    Accessible.role: Accessible.Graphic
                    Accessible.name: ""
                }
                MouseArea {
                    id: close_area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: dialog.close()
                }
            }
        }

        UpdateText {
            id: description
            objectName: "description"
            x: 20
            y: dialog.rows[1][0]
            width: 460
            height: dialog.rows[1][1]
            text: dialog.by_package ? qsTr("此 RarorUvud 由软件包安装，无法在应用内更新。请使用系统的软件包管理器（例如 apt）安装新版本。")
                                    : qsTr("获取最新功能与修复。下载完成后，可选择立即重启安装。")
            font.pixelSize: 12
            wrapMode: Text.WordWrap
            color: dialog.secondary_text
        }

        Rectangle {
            id: versions
            objectName: "version_panel"
            x: 20
            y: dialog.rows[2][0]
            width: 460
            height: 70
            radius: 9
            border.width: 1
            border.color: card.border.color
            color: Theme.notes_fill(dialog.dark)
            readonly property var places: UpdateLayout.version_panel(
                Math.max(current_label.implicitWidth, current_value.implicitWidth),
                Math.max(latest_label.implicitWidth, latest_value.implicitWidth))
            Item {
                objectName: "current_column"
                x: versions.places.current
                width: Math.ceil(Math.max(current_label.implicitWidth, current_value.implicitWidth))
                height: 70
                UpdateText {
                    id: current_label
                    y: (70 - implicitHeight - current_value.implicitHeight) / 2
                    text: qsTr("当前版本")
                    font.pixelSize: 10
                    color: dialog.secondary_text
                }
                UpdateText {
                    id: current_value
                    objectName: "current_version"
                    y: current_label.y + current_label.implicitHeight
                    text: dialog.window_root ? dialog.window_root.app_version : ""
                    font.pixelSize: 14
                    font.weight: 600
                    color: dialog.strong_text
                }
            }
            UpdateText {
                objectName: "arrow"
                x: versions.places.arrow
                width: 38
                height: 70
                text: "→"
                font.pixelSize: 18
                color: dialog.secondary_text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            Item {
                objectName: "latest_column"
                x: versions.places.latest
                width: Math.ceil(Math.max(latest_label.implicitWidth, latest_value.implicitWidth))
                height: 70
                UpdateText {
                    id: latest_label
                    y: (70 - implicitHeight - latest_value.implicitHeight) / 2
                    text: qsTr("最新版本")
                    font.pixelSize: 10
                    color: dialog.accent
                }
                UpdateText {
                    id: latest_value
                    objectName: "latest_version"
                    y: latest_label.y + latest_label.implicitHeight
                    text: dialog.window_root ? dialog.window_root.update_version : ""
                    font.pixelSize: 14
                    font.weight: 600
                    color: dialog.accent
                }
            }
            Rectangle {
                objectName: "availability_badge"
                // 75 px, or wider for a longer translation, which then ends 16 px from the
                // panel's right edge.
                x: Math.min(versions.places.badge, versions.width - 16 - width)
                width: Math.max(75, dot_x + 11 + Math.ceil(availability.implicitWidth) + 8)
                height: 24
                radius: 12
                color: dialog.tint
                readonly property real dot_x: Math.max(6, (64 - Math.ceil(availability.implicitWidth)) / 2)
                Rectangle {
                    x: parent.dot_x
                    width: 6
                    height: 6
                    radius: 3
                    color: dialog.accent
                }
                UpdateText {
                    id: availability
                    x: parent.dot_x + 11
                    height: 24
                    text: qsTr("可更新")
                    font.pixelSize: 10
                    font.weight: 600
                    color: dialog.accent
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }

        UpdateText {
            id: heading
            objectName: "package_heading"
            x: 20
            y: dialog.rows[3][0]
            width: 460
            height: dialog.rows[3][1]
            text: qsTr("更新文件信息")
            font.pixelSize: 13
            font.weight: 600
            color: dialog.strong_text
        }

        Rectangle {
            id: package_panel
            objectName: "package_panel"
            x: 20
            y: dialog.rows[4][0]
            width: 460
            height: 100
            radius: 9
            border.width: 1
            border.color: card.border.color
            color: Theme.download_row_fill(dialog.dark)
            readonly property var lines: UpdateLayout.share([size_line.implicitHeight, checksum_label.implicitHeight, checksum.implicitHeight], 100, 10, 7)
            UpdateText {
                id: size_line
                objectName: "size_line"
                x: 13
                y: package_panel.lines[0][0]
                width: 434
                height: package_panel.lines[0][1]
                text: Kz.format(qsTr("下载包大小：{}"), [dialog.window_root ? dialog.window_root.update_size : ""])
                font.pixelSize: 11
                color: dialog.detail_text
            }
            UpdateText {
                id: checksum_label
                x: 13
                y: package_panel.lines[1][0]
                width: 434
                height: package_panel.lines[1][1]
                text: qsTr("SHA-256 校验值")
                font.pixelSize: 10
                color: dialog.secondary_text
            }
            UpdateText {
                id: checksum
                objectName: "checksum"
                x: 13
                y: package_panel.lines[2][0]
                width: 434
                height: package_panel.lines[2][1]
                text: dialog.window_root ? dialog.window_root.update_sha256 : ""
                font.pixelSize: 9
                color: dialog.detail_text
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        UpdateText {
            id: note
            objectName: "note"
            x: 20
            y: dialog.rows[5][0]
            width: 460
            height: dialog.rows[5][1]
            text: dialog.by_package ? qsTr("用软件包管理器更新后，重新启动 RarorUvud 即可使用新版本。")
                                    : qsTr("下载后将校验文件大小与 SHA-256；安装更新需要重新启动应用。")
            font.pixelSize: 10
            wrapMode: Text.WordWrap
            color: dialog.secondary_text
        }

        // Measures the error text whether or not it is shown, so the rows can be laid out.
        UpdateText {
            id: error_probe
            visible: false
            width: 460
            text: dialog.error_text
            font.pixelSize: 11
            wrapMode: Text.WordWrap
        }
        Loader {
            objectName: "error_slot"
            active: dialog.error_text.length > 0
            visible: active
            x: 20
            y: active ? dialog.rows[6][0] : 0
            width: 460
            height: active ? dialog.rows[6][1] : 0
            sourceComponent: UpdateText {
                objectName: "error_text"
                width: 460
                text: dialog.error_text
                font.pixelSize: 11
                wrapMode: Text.WordWrap
                color: Theme.danger_text(dialog.dark)
            }
        }

        Item {
            objectName: "button_row"
            x: 20
            y: dialog.rows[dialog.rows.length - 1][0]
            width: 460
            height: 40
            UpdateText {
                x: 0
                width: Math.max(0, later_button.x - 9)
                height: 40
                text: ""
            }
            DialogButton {
                id: later_button
                objectName: "later_button"
                window_root: dialog.window_root
                x: dialog.by_package ? 460 - width : primary_button.x - 9 - width
                width: Math.max(96, fitted_width)
                height: 38
                look: "secondary"
                outline_color: Theme.outline
                font_size: 12
                label: dialog.by_package ? qsTr("知道了") : qsTr("稍后")
                tooltip_text: dialog.by_package ? qsTr("关闭更新窗口") : qsTr("稍后再安装更新。")
                onClicked: dialog.close()
            }
            DialogButton {
                id: primary_button
                objectName: "primary_button"
                window_root: dialog.window_root
                x: 460 - width
                visible: !dialog.by_package
                width: Math.max(142, fitted_width)
                height: 38
                look: "accent"
                active: !dialog.downloading
                font_size: 12
                label: dialog.primary_label
                tooltip_text: dialog.ready ? qsTr("关闭 RarorUvud 并重启以完成更新。") : qsTr("下载并校验适用于本平台的最新版本。")
                onClicked: dialog.primary_action()
            }
        }
    }
}
