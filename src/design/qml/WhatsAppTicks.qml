import QtQuick
import Zarvo.Design

// The double tick of a WhatsApp message. One look only: it does not tell sent, delivered and
// read apart. The caller gives the colour.
Item {
    id: root
    property color color: Appearance.palette.waTick

    implicitWidth: 13
    implicitHeight: 9
    Accessible.role: Accessible.Graphic
    Accessible.name: "Read"

    DSSymbol {
        anchors.centerIn: parent
        anchors.horizontalCenterOffset: -2
        symbol: "checkmark"
        size: 8.5
        weight: Font.Bold
        color: root.color
    }
    DSSymbol {
        anchors.centerIn: parent
        anchors.horizontalCenterOffset: 2
        symbol: "checkmark"
        size: 8.5
        weight: Font.Bold
        color: root.color
    }
}
