import QtQuick
import Zarvo.Design
import Zarvo.KeepTabs

// The arcade form of the address-book card: nothing while the address book is readable;
// otherwise its title in capitals beside the candidate glyph, what is wrong, the action that can
// change it and "Recheck" while access is refused.
Rectangle {
    id: root
    // A ContactsPermissionBanner, or a stand-in with the same properties.
    property QtObject banner: null
    readonly property bool shown: banner !== null && banner.shown === true

    objectName: "arcadeContactsBanner"
    visible: shown
    implicitHeight: shown ? column.implicitHeight + 24 : 0
    radius: 8
    color: Arcade.panel
    border.width: 1
    border.color: Qt.rgba(Arcade.amber.r, Arcade.amber.g, Arcade.amber.b, 0.45)

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8
        Row {
            width: parent.width
            spacing: 8
            ArcadeStatusGlyph { id: glyph; anchors.verticalCenter: parent.verticalCenter; status: "candidate"; shape: 1 }
            Text {
                objectName: "contactsHeadline"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - glyph.width - parent.spacing
                text: root.banner ? root.banner.headlineText.toUpperCase() : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: DS.font.sectionLabel.family
                font.pointSize: DS.font.sectionLabel.pointSize
                font.weight: DS.font.sectionLabel.weight
                font.letterSpacing: 1.1
                color: Arcade.amber
            }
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
            ArcadeButton {
                objectName: "contactsPrimary"
                visible: root.banner ? root.banner.primaryButtonText !== "" : false
                variant: "primary"
                size: "small"
                text: root.banner ? root.banner.primaryButtonText : ""
                onClicked: root.banner.primaryAction()
            }
            ArcadeButton {
                objectName: "contactsRecheck"
                visible: root.banner ? root.banner.recheckShown === true : false
                variant: "secondary"
                size: "small"
                text: "Recheck"
                onClicked: root.banner.recheck()
            }
        }
    }
}
