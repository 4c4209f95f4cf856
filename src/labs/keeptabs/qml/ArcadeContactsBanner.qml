import QtQuick
import Zarvo.Design
import Zarvo.KeepTabs

// The arcade form of the address-book card: nothing while the address book is readable;
// otherwise what is wrong, with the action that can change it and "Recheck" while access is
// refused.
Rectangle {
    id: root
    // A ContactsPermissionBanner, or a stand-in with the same properties.
    property QtObject banner: null
    readonly property bool shown: banner !== null && banner.shown === true

    objectName: "arcadeContactsBanner"
    visible: shown
    implicitHeight: shown ? column.implicitHeight + 28 : 0
    radius: 8
    color: Qt.rgba(Arcade.amberDim.r, Arcade.amberDim.g, Arcade.amberDim.b, 0.72)
    border.width: 1
    border.color: Qt.rgba(Arcade.amber.r, Arcade.amber.g, Arcade.amber.b, 0.45)

    Column {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 6
        Text {
            objectName: "contactsHeadline"
            width: parent.width
            text: root.banner ? root.banner.headlineText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: DS.font.settingsLabel
            color: Arcade.text
        }
        Text {
            width: parent.width
            text: root.banner ? root.banner.bodyText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: DS.font.settingsCaption
            color: Arcade.text2
        }
        Row {
            spacing: 8
            topPadding: 2
            ArcadeButton {
                objectName: "contactsPrimary"
                visible: root.banner ? root.banner.primaryButtonText !== "" : false
                size: "small"
                text: root.banner ? root.banner.primaryButtonText : ""
                onClicked: root.banner.primaryAction()
            }
            ArcadeButton {
                objectName: "contactsRecheck"
                visible: root.banner ? root.banner.recheckShown === true : false
                size: "small"
                text: "Recheck"
                onClicked: root.banner.recheck()
            }
        }
    }
}
