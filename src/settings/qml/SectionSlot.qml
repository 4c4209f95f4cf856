import QtQuick

// A card's place in the Settings pane: draws its card once every object it `needs` is among the
// view's sections, and takes no room otherwise (the place stays, so a scroll to it still works).
Item {
    id: slot
    property var needs: []
    property alias sourceComponent: loader.sourceComponent
    readonly property alias card: loader.item
    readonly property var sections: {
        let item = slot.parent
        while (item && item.sections === undefined)
            item = item.parent
        return item ? item.sections : null
    }

    width: parent ? parent.width : 0
    height: loader.item ? loader.item.implicitHeight : 0

    Loader {
        id: loader
        width: slot.width
        active: {
            if (!slot.sections)
                return false
            for (let i = 0; i < slot.needs.length; ++i) {
                if (!slot.sections[slot.needs[i]])
                    return false
            }
            return true
        }
        onLoaded: item.width = Qt.binding(function () { return slot.width })
    }
}
