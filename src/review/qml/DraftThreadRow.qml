import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// One conversation in the Drafts page's list: its initials tile, name and handle, the counts of
// its waiting and sent drafts and, for WhatsApp, the platform badge, with hover and selection
// fills. `modelData` is a row of DraftsPaneModel's threads.
Rectangle {
    id: row
    objectName: "draftThreadRow"
    required property var modelData
    readonly property var pal: Appearance.palette
    // The user picked this conversation.
    signal chosen()
    implicitHeight: 54
    radius: 8
    color: modelData.selected ? row.pal.zarvoShellSelectedStrong
         : rowHover.hovered ? row.pal.zarvoShellHover : "transparent"
    border.color: modelData.selected ? row.pal.line : "transparent"
    Accessible.role: Accessible.ListItem
    Accessible.name: modelData.accessibleName
    Accessible.selected: modelData.selected
    HoverHandler { id: rowHover }
    TapHandler { onTapped: row.chosen() }
    RowLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 11
        Rectangle {
            implicitWidth: 34; implicitHeight: 34; radius: 8
            color: row.pal.g200
            border.color: modelData.whatsApp ? Qt.rgba(row.pal.green.r, row.pal.green.g, row.pal.green.b, 0.18) : row.pal.line2
            Text {
                anchors.centerIn: parent
                text: modelData.monogram
                textFormat: Text.PlainText
                font: DS.font.monoValue
                color: modelData.whatsApp ? row.pal.green : row.pal.ink2
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text { Layout.fillWidth: true; text: modelData.displayName; textFormat: Text.PlainText; elide: Text.ElideRight; font: DS.font.rowTitle; color: row.pal.ink }
            Text { Layout.fillWidth: true; visible: text.length > 0; text: modelData.subtitle; textFormat: Text.PlainText; elide: Text.ElideMiddle; font: DS.font.monoValue; color: row.pal.ink3 }
        }
        Item { Layout.minimumWidth: 8 }
        // The waiting and sent counts, and under them the platform of a
        // WhatsApp conversation.
        ColumnLayout {
            spacing: 5
            Row {
                Layout.alignment: Qt.AlignRight
                spacing: 5
                CountChip {
                    objectName: "draftCountChip"
                    visible: modelData.draftCount > 0
                    count: modelData.draftCount
                    systemImage: "pencil"
                    tone: "draft"
                }
                CountChip {
                    objectName: "sentCountChip"
                    visible: modelData.sentCount > 0
                    count: modelData.sentCount
                    systemImage: "checkmark"
                    tone: "sent"
                }
            }
            PlatformBadge {
                Layout.alignment: Qt.AlignRight
                visible: modelData.whatsApp
                platform: "whatsapp"
            }
        }
    }
}
