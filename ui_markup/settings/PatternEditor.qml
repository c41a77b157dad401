import QtQuick
import Kavri
import QtQuick.Controls
import QtQuick.Controls.Universal

// The wildcard patterns of the shown scheme: every edit hands all three rule texts to the glue.
Item {
    id: editor
    objectName: "PatternEditor"
    property var window_root
    readonly property var app: window_root
    readonly property bool dark: app.dark_mode
    implicitWidth: 96 + 10 + 160
    implicitHeight: 34 + 6 + help.implicitHeight

    SettingsLabel {
        objectName: "pattern_label"
        dark: editor.dark
        clip: true
        width: 96
        height: 34
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 12
        // The column stays 96 px wide: a longer translation wraps between words and, where a
        // word still does not fit, takes a smaller size instead of being broken or cut off.
        wrapMode: Text.WordWrap
        fontSizeMode: Text.Fit
        minimumPixelSize: 9
        text: qsTr("通配模式")
    }
    TextField {
        Accessible.name: qsTr("通配模式")
        objectName: "pattern_field"
        x: 106
        width: Math.max(160, editor.width - 106)
        height: 34
        placeholderText: qsTr("例如 *.log, **/cache/**")

        placeholderTextColor: Theme.secondary_text(Universal.theme === Universal.Dark)
        text: editor.app.folder_filter_patterns
        onTextEdited: {
            editor.app.folder_filter_patterns = text
            editor.app.folder_filter_edited(editor.app.folder_filter_excluded_folders,
                                            editor.app.folder_filter_excluded_extensions, text)
        }
    }
    SettingsLabel {
        id: help
        objectName: "pattern_help"
        dark: editor.dark
        secondary: true
        y: 40
        width: editor.width
        wrapMode: Text.WordWrap
        font.pixelSize: 10
        text: qsTr("* 匹配一层名称，** 可以跨文件夹层级。")
    }
}
