import QtQuick

// The Favorites group's body: one card per favourite device, in the order the glue keeps.
DeviceCardStrip {
    objectName: "FavoriteDeviceList"
    model: window_root.favorite_devices
}
