import QtQuick
import Zarvo.Design
import Zarvo.Babysitter

// The Babysitter screen: the roster on the left, the request on the right. It makes its own
// screen state (store and controller included) when built and lets it go with itself.
Rectangle {
    id: view
    objectName: "babysitterView"
    // The BabysitterPane of the run.
    property QtObject model
    // The address-book card, given by the application; may be absent.
    property QtObject contactsBanner: null
    readonly property QtObject screen: model ? model.createScreen(view) : null
    color: Appearance.palette.g100

    Component.onCompleted: if (screen) screen.appeared()

    BabysitterRosterPane {
        id: roster
        width: Math.max(300, Math.min(390, view.width * 0.32))
        height: parent.height
        screen: view.screen
        contactsBanner: view.contactsBanner
    }
    Rectangle {
        id: rule
        anchors.left: roster.right
        width: 1
        height: parent.height
        color: Appearance.palette.line
    }
    BabysitterRequestPane {
        anchors.left: rule.right
        anchors.right: parent.right
        height: parent.height
        screen: view.screen
    }
}
