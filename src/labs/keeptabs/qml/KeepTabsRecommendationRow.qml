import QtQuick
import Zarvo.Design
import Zarvo.KeepTabs

// One recommended person: name, the engine's reason, a cadence choice, Add and Dismiss.
Rectangle {
    id: row
    property var recommendation: ({})
    property var paneModel
    property int frequencyDays: recommendation.startFrequencyDays || 7
    signal addRequested(int days)
    signal cadencePicked(int days)
    signal dismissRequested()

    objectName: "recommendationRow_" + (recommendation.id || "")
    // The reason wraps onto as many lines as it needs; the row grows with it.
    implicitHeight: Math.max(56, texts.implicitHeight + 24)
    radius: 8
    color: Arcade.panel
    border.width: 1
    border.color: Arcade.vectorFaint

    ArcadeStatusGlyph {
        id: glyph
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        status: "candidate"
        shape: 1
    }
    Column {
        id: texts
        anchors.left: glyph.right
        anchors.leftMargin: 12
        anchors.right: actions.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            width: parent.width
            text: row.recommendation.name || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: DS.font.settingsLabel
            color: Arcade.text
        }
        Text {
            objectName: "recommendationReason"
            width: parent.width
            text: row.recommendation.why || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: DS.font.settingsCaption
            color: Arcade.text3
        }
    }
    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        ArcadeCadenceMenu {
            objectName: "recommendationCadence"
            anchors.verticalCenter: parent.verticalCenter
            picker: true
            frequencies: row.paneModel ? row.paneModel.frequencies : []
            text: row.paneModel ? row.paneModel.frequencyLabel(row.frequencyDays) : ""
            onChosen: (days) => {
                row.frequencyDays = days
                row.cadencePicked(days)
            }
        }
        ArcadeButton {
            objectName: "addButton"
            size: "small"
            variant: "primary"
            text: "Add"
            enabled: (row.recommendation.bestHandle || "") !== ""
            onClicked: row.addRequested(row.frequencyDays)
        }
        ArcadeButton {
            objectName: "dismissButton"
            size: "small"
            text: "Dismiss"
            tooltip: "Do not add " + (row.recommendation.name || "") + " to Didov"
            onClicked: row.dismissRequested()
        }
    }
}
