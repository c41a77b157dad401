import QtQuick
import Kavri
import "../js/BoxLayout.js" as BoxLayout

// The strip under the page: page summary, recipient (Send page only), tasks button, status line.
Rectangle {
    id: footer
    objectName: "MainFooter"
    property var window_root
    readonly property bool dark: window_root.dark_mode
    readonly property string page: window_root.current_page
    readonly property real tasks_face_x: row.x + tasks_button.x
    readonly property real tasks_face_y: row.y + tasks_button.y + 4
    color: page === "settings" ? "transparent" : Theme.window_background(dark)

    readonly property string summary: page === "send" ? window_root.footer_send_summary
        : page === "receive" ? window_root.footer_request_summary
        : page === "history" ? window_root.footer_history_summary
        : page === "help" ? qsTr("远程常用设备可免去重复输入临时配对码。")
        : window_root.settings_feedback
    readonly property string recipient: page !== "send" ? "" : window_root.selected_device_name.length > 0 ? window_root.selected_device_name : qsTr("请选择设备")

    Rectangle {
        objectName: "FooterDivider"
        width: footer.width
        height: 1
        color: Theme.hairline(footer.dark)
    }

    Item {
        id: row
        objectName: "FooterRow"
        y: 1
        width: footer.width
        height: 41
        readonly property var widths: BoxLayout.sizes(width, [
            BoxLayout.cell(0, summary_text.implicitWidth, Infinity, 1),
            BoxLayout.cell(0, device_text.implicitWidth, Infinity, footer.page === "send" ? 1 : 0),
            BoxLayout.fixed(108),
            BoxLayout.cell(row.status_least, status_text.implicitWidth, Infinity, 2)], 12)
        // The status line keeps at least the width its text needs on two lines, words being uneven.
        readonly property real status_least: Math.min(status_text.implicitWidth,
                                                      Math.max(96, Math.ceil(status_text.implicitWidth * 0.6) + 16))
        readonly property var starts: BoxLayout.starts(0, widths, 12)

        Text {
            id: summary_text
            objectName: "FooterSummaryText"
            x: row.starts[0]
            width: row.widths[0]
            y: 0
            height: row.height
            text: footer.summary
            textFormat: Text.PlainText
            font.pixelSize: 11
            // A long translation in a narrow window takes a second line, then a smaller size.
            wrapMode: Text.WordWrap
            fontSizeMode: Text.Fit
            minimumPixelSize: 9
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            color: Theme.secondary_text(footer.dark)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            id: device_text
            objectName: "FooterDeviceText"
            x: row.starts[1]
            width: row.widths[1]
            y: 0
            height: row.height
            visible: footer.page === "send"
            text: footer.recipient
            textFormat: Text.PlainText
            font.pixelSize: 11
            // Like the summary: a second line, then a smaller size, before anything is cut.
            wrapMode: Text.WordWrap
            fontSizeMode: Text.Fit
            minimumPixelSize: 9
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Theme.primary_text(footer.dark)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        FooterTasksButton {
            id: tasks_button
            x: row.starts[2]
            y: (row.height - height) / 2
            dark: footer.dark
            count: footer.window_root.transfer_task_count
            onClicked: footer.window_root.open_transfer_task_window()
        }
        Text {
            id: status_text
            objectName: "FooterStatusText"
            x: row.starts[3]
            width: row.widths[3]
            y: 0
            height: row.height
            text: footer.window_root.last_status
            textFormat: Text.PlainText
            font.pixelSize: 11
            wrapMode: Text.WordWrap
            fontSizeMode: Text.Fit
            minimumPixelSize: 9
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            color: Theme.secondary_text(footer.dark)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
