import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// The address-book card a pane places where names matter. Not there, and no space taken, while
// the address book is readable.
Item {
    id: root
    // A ContactsPermissionBanner, or a stand-in with the same properties.
    property QtObject banner: null
    readonly property var pal: Appearance.palette
    readonly property bool shown: banner !== null && banner.shown

    objectName: "contactsPermissionCard"
    visible: shown
    implicitHeight: shown ? card.implicitHeight : 0
    implicitWidth: card.implicitWidth

    DSCard {
        id: card
        fill: root.pal.g130
        anchors.fill: parent
        implicitHeight: column.implicitHeight + 24

        ColumnLayout {
            id: column
            x: 12
            y: 12
            width: card.width - 24
            spacing: 6

            RowLayout {
                spacing: 6
                DSSymbol {
                    symbol: "person.crop.circle.badge.exclamationmark"
                    color: root.pal.accentTeal
                    Accessible.ignored: true
                }
                Text {
                    objectName: "contactsHeadline"
                    Layout.fillWidth: true
                    text: root.banner ? root.banner.headlineText : ""
                    textFormat: Text.PlainText
                    font: DS.font.settingsLabel
                    color: root.pal.ink
                }
            }
            Text {
                objectName: "contactsBody"
                Layout.fillWidth: true
                text: root.banner ? root.banner.bodyText : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: DS.font.settingsCaption
                color: root.pal.ink3
            }
            RowLayout {
                spacing: 8
                DSButton {
                    objectName: "contactsPrimaryButton"
                    variant: "primary"
                    size: "small"
                    text: root.banner ? root.banner.primaryButtonText : ""
                    onClicked: if (typeof root.banner.primaryAction === "function") root.banner.primaryAction()
                }
                DSButton {
                    objectName: "contactsRecheckButton"
                    visible: root.banner !== null && root.banner.recheckShown
                    variant: "secondary"
                    size: "small"
                    text: "Recheck"
                    onClicked: if (typeof root.banner.recheck === "function") root.banner.recheck()
                }
            }
        }
    }
}
