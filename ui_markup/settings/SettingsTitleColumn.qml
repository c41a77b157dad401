import QtQuick

// A setting row's title over its description, 3 px apart; any extra height is shared equally.
Item {
    id: column
    property bool dark: false
    property alias title: title_text.text
    property alias description: description_text.text
    property int title_weight: Font.Medium
    property int title_size: 13
    // A column of fixed width wraps texts longer than it, and the row grows to hold their lines.
    property bool wrap: false
    readonly property real natural_height: title_text.implicitHeight + 3 + description_text.implicitHeight
    readonly property real natural_width: Math.max(title_text.implicitWidth, description_text.implicitWidth)
    readonly property real extra: Math.max(0, height - natural_height) / 2
    implicitWidth: natural_width
    implicitHeight: natural_height

    SettingsLabel {
        id: title_text
        objectName: "title"
        dark: column.dark
        width: column.width
        height: implicitHeight + column.extra
        font.pixelSize: column.title_size
        wrapMode: column.wrap ? Text.Wrap : Text.NoWrap
        font.weight: column.title_weight
    }
    SettingsLabel {
        id: description_text
        objectName: "description"
        dark: column.dark
        secondary: true
        y: title_text.height + 3
        width: column.width
        height: implicitHeight + column.extra
        font.pixelSize: 11
        wrapMode: column.wrap ? Text.Wrap : Text.NoWrap
    }
}
