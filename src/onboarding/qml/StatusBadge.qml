import QtQuick
import Zarvo.Design

// The three-way mark of a check: a green check mark (true), a red cross (false) or a dotted
// circle (not known yet). Hidden from accessibility; the row reads out its state.
Item {
    id: badge
    property var passing: undefined
    readonly property bool known: passing === true || passing === false
    readonly property var pal: Appearance.palette

    objectName: "statusBadge"
    implicitWidth: 22
    implicitHeight: 22
    Accessible.ignored: true

    DSSymbol {
        anchors.centerIn: parent
        size: 16
        symbol: !badge.known ? "circle.dotted" : (badge.passing ? "checkmark.circle.fill" : "xmark.circle.fill")
        color: !badge.known ? badge.pal.ink3 : (badge.passing ? badge.pal.green : DS.red)
    }
}
