import QtQuick

// A separator line of the advanced card, present while its condition holds.
SettingsSeparator {
    objectName: "AdvancedSeparator"
    implicitHeight: 1
}
