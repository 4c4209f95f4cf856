import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// One selectable card of the tool chooser: symbol, title and caption, and a check mark while
// chosen. `tool` is { id, title, symbol, caption, chosen }.
Rectangle {
    id: card
    property var tool: ({})
    signal toggled()
    readonly property var pal: Appearance.palette
    readonly property bool chosen: tool.chosen === true

    objectName: "toolCard_" + (tool.id || "")
    implicitHeight: Math.max(58, layout.implicitHeight + 20)
    radius: 8
    color: chosen ? Qt.rgba(pal.accentTeal.r, pal.accentTeal.g, pal.accentTeal.b, 0.1)
                  : Qt.rgba(pal.g130.r, pal.g130.g, pal.g130.b, 0.4)
    border.width: 1
    border.color: chosen ? Qt.rgba(pal.accentTeal.r, pal.accentTeal.g, pal.accentTeal.b, 0.45) : "transparent"

    Accessible.role: Accessible.Button
    Accessible.name: tool.title || ""
    Accessible.description: chosen ? "selected" : "not selected"
    Accessible.selected: chosen
    Accessible.onPressAction: card.toggled()

    RowLayout {
        id: layout
        x: 10
        y: 10
        width: card.width - 20
        spacing: 10
        Item {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 18
            Layout.alignment: Qt.AlignTop
            DSSymbol {
                anchors.centerIn: parent
                symbol: card.tool.symbol || ""
                size: 15
                weight: Font.Medium
                color: card.chosen ? card.pal.accentTeal : card.pal.ink2
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: card.tool.title || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: DS.systemFont(12, Font.DemiBold)
                color: card.pal.ink
            }
            Text {
                Layout.fillWidth: true
                text: card.tool.caption || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: DS.font.settingsCaption
                color: card.pal.ink3
            }
        }
        DSSymbol {
            Layout.alignment: Qt.AlignTop
            Layout.leftMargin: 4
            symbol: card.chosen ? "checkmark.circle.fill" : "circle"
            size: 15
            color: card.chosen ? card.pal.accentTeal : card.pal.ink4
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.toggled()
    }
}
