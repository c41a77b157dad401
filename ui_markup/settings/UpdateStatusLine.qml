import QtQuick
import Kavri

// The update status the glue publishes, on one line, in the accent once an update is known.
SettingsLabel {
    objectName: "UpdateStatusLine"
    property var window_root
    dark: window_root.dark_mode
    secondary: true
    elide: Text.ElideRight
    maximumLineCount: 1
    font.pixelSize: 11
    text: window_root.update_status
    color: window_root.update_available ? window_root.accent_color : Theme.secondary_text(dark)
}
