import QtQuick

// The number of rows of a list model, kept current as rows come and go. The windows' C++ models
// have no count property of their own; this asks the model itself after every change.
QtObject {
    id: counter
    property var model: null
    property int count: 0

    function update() {
        count = model && model.rowCount ? model.rowCount() : 0
    }

    onModelChanged: update()
    Component.onCompleted: update()

    // A rise is counted after the model's insertion has reached every view, never during it: a
    // view that a Loader creates because the count rose would otherwise take the same insertion a
    // second time and show its rows twice. Falls count at once, so emptied lists switch at once.
    property Connections watcher: Connections {
        target: counter.model
        ignoreUnknownSignals: true
        function onRowsInserted() { Qt.callLater(counter.update) }
        function onRowsRemoved() { counter.update() }
        function onModelReset() { counter.update() }
        function onLayoutChanged() { counter.update() }
    }
}
