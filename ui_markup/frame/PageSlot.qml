import QtQuick
import Kavri

// One page of the content column: it exists only while its page is the one shown.
Loader {
    id: slot
    property string name
    property var arrangement
    objectName: name + "_slot"
    x: 18
    y: active && arrangement.page ? arrangement.page.y : 0
    width: parent ? parent.width - 36 : 0
    height: active && arrangement.page ? arrangement.page.height : 0
    sourceComponent: EmptyPage { objectName: slot.name }
}
