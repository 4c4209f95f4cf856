import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// What the Drafts page shows in each column while no draft waits for review.
Item {
    id: root
    signal compose()
    // The store has not read its folders yet: nothing is known to wait, nor known not to.
    property bool loading: false
    readonly property var pal: Appearance.palette
    implicitHeight: Math.max(320, content.implicitHeight)

    ColumnLayout {
        id: content
        anchors.centerIn: parent
        width: parent.width
        spacing: 8
        DSSymbol {
            Layout.alignment: Qt.AlignHCenter
            symbol: "bubble.left.and.bubble.right"
            size: 34
            color: root.pal.ink3
        }
        Text {
            objectName: "emptyStateTitle"
            Layout.alignment: Qt.AlignHCenter
            text: root.loading ? "Loading drafts…" : "No drafts waiting"
            textFormat: Text.PlainText
            font: DS.font.settingsLabel
            color: root.pal.ink
        }
        Text {
            Layout.fillWidth: true
            visible: !root.loading
            horizontalAlignment: Text.AlignHCenter
            text: "When Claude stages an unscheduled message, it shows up here for your approval."
            wrapMode: Text.Wrap
            font: DS.font.settingsCaption
            color: root.pal.ink3
        }
        DSButton {
            objectName: "emptyStateCompose"
            Layout.alignment: Qt.AlignHCenter
            text: "Compose"
            symbol: "square.and.pencil"
            variant: "primary"
            size: "small"
            onClicked: root.compose()
        }
    }
}
