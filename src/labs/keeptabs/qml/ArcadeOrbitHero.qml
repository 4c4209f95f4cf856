import QtQuick
import Zarvo.Design
import Zarvo.KeepTabs

// The hero card of the Didov screen: the "ORBIT" title and tagline, the three counters, Refresh,
// and the 286 pt play field where the game runs among the watchlist markers.
Rectangle {
    id: hero
    objectName: "arcadeOrbitHero"
    property var markers: []
    property int dueCount: 0
    property int orbitCount: 0
    property int recommendedCount: 0
    property bool reduceMotion: false
    property ArcadeAsteroidsModel game
    signal refresh()

    implicitHeight: column.implicitHeight + 36
    radius: 12
    color: Arcade.panelRaised
    border.width: 1
    border.color: Arcade.vectorDim

    component Counter: Rectangle {
        id: chip
        property string label: ""
        property int count: 0
        property color tint: Arcade.teal
        implicitWidth: chipColumn.implicitWidth + 18
        implicitHeight: chipColumn.implicitHeight + 14
        radius: 6
        color: Arcade.control
        border.width: 1
        border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.42)
        Column {
            id: chipColumn
            x: 9
            y: 7
            spacing: 2
            Text {
                objectName: "counterValue"
                text: String(chip.count)
                textFormat: Text.PlainText
                font: DS.systemFont(18, Font.DemiBold, true)
                color: chip.tint
            }
            Text {
                text: chip.label
                textFormat: Text.PlainText
                font: DS.font.monoMicro
                color: Arcade.text3
            }
        }
    }

    Column {
        id: column
        x: 18
        y: 18
        width: parent.width - 36
        spacing: 14

        Item {
            width: parent.width
            height: Math.max(titleColumn.implicitHeight, counters.implicitHeight)
            Column {
                id: titleColumn
                spacing: 7
                Text {
                    text: "ORBIT"
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.Heading
                    Accessible.name: "Orbit"
                    font.family: DS.systemFont(34, Font.DemiBold, true).family
                    font.pixelSize: 34
                    font.weight: Font.DemiBold
                    font.letterSpacing: 2.5
                    color: Arcade.vector
                }
                Text {
                    text: "Follow up on the cadence you choose."
                    textFormat: Text.PlainText
                    font: DS.font.settingsCaption
                    color: Arcade.text3
                }
            }
            Row {
                id: counters
                anchors.right: parent.right
                spacing: 10
                Counter { objectName: "dueCounter"; label: "DUE"; count: hero.dueCount; tint: hero.dueCount >= 1 ? Arcade.coral : Arcade.teal; anchors.verticalCenter: parent.verticalCenter }
                Counter { objectName: "orbitCounter"; label: "IN ORBIT"; count: hero.orbitCount; tint: Arcade.teal; anchors.verticalCenter: parent.verticalCenter }
                Counter { objectName: "recommendedCounter"; label: "RECOMMENDED"; count: hero.recommendedCount; tint: Arcade.amber; anchors.verticalCenter: parent.verticalCenter }
                ArcadeButton {
                    objectName: "refreshButton"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Refresh"
                    symbol: "arrow.clockwise"
                    variant: "secondary"
                    size: "small"
                    tooltip: "Rescan for who's gone quiet"
                    onClicked: hero.refresh()
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 286
            radius: 10
            color: "transparent"
            border.width: 1
            border.color: Arcade.vectorDim
            clip: true
            ArcadePlayField {
                anchors.fill: parent
                anchors.margins: 1
                game: hero.game
                markers: hero.markers
                reduceMotion: hero.reduceMotion
            }
        }
    }
}
