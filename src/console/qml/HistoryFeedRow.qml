import QtQuick
import Zarvo.Design

// One row of the History feed: the icon in its tint, the title with the platform badge and the
// relative time, the detail line, and the preview when there is one.
Item {
    id: row
    property var item: ({})
    // "5 min. ago", as the feed tells it (it ages while the pane stays open).
    property string relativeTime: ""
    readonly property var palette: Appearance.palette
    readonly property color tintColor: item.tint === "blue" ? DS.blue
                                     : item.tint === "green" ? palette.green
                                     : item.tint === "amber" ? palette.amber : palette.ink3
    readonly property bool hasPreview: item.preview !== undefined && item.preview.length > 0

    implicitHeight: content.implicitHeight + 28
    // Read as it shows: who or what, what happened, the message, and when.
    Accessible.role: Accessible.ListItem
    Accessible.name: [row.item.title || "", row.item.detail || "", row.hasPreview ? row.item.preview : "",
                      row.relativeTime].filter(part => part.length > 0).join(", ")

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: row.palette.g080
        antialiasing: true
    }
    DSHairline {
        anchors.fill: parent
        radius: 8
        lineColor: row.palette.line
    }

    Rectangle {
        id: iconBox
        x: 14
        y: 14
        width: 24
        height: 24
        radius: 6
        color: row.palette.g130
        DSSymbol {
            anchors.centerIn: parent
            symbol: row.item.systemImage || ""
            size: 14
            weight: Font.DemiBold
            color: row.tintColor
        }
    }

    Column {
        id: content
        anchors.left: iconBox.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 14
        y: 14
        spacing: 5

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, when.implicitHeight)
            Text {
                id: title
                objectName: "historyRowTitle"
                anchors.left: parent.left
                width: Math.min(implicitWidth, parent.width - when.implicitWidth - (badge.visible ? badge.width + 8 : 0) - 8)
                text: row.item.title || ""
                textFormat: Text.PlainText
                font: DS.font.settingsLabel
                color: row.palette.ink
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            PlatformTag {
                id: badge
                visible: (row.item.platform || "").length > 0
                platform: row.item.platform || ""
                anchors.left: title.right
                anchors.leftMargin: 8
                anchors.verticalCenter: title.verticalCenter
            }
            Text {
                id: when
                anchors.right: parent.right
                anchors.baseline: title.baseline
                objectName: "historyRowWhen"
                text: row.relativeTime
                textFormat: Text.PlainText
                font: DS.font.monoMicro
                color: row.palette.ink3
            }
        }
        Text {
            objectName: "historyRowDetail"
            width: parent.width
            text: row.item.detail || ""
            textFormat: Text.PlainText
            font: DS.font.monoValue
            color: row.palette.ink3
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
        Text {
            objectName: "historyRowPreview"
            visible: row.hasPreview
            width: parent.width
            text: row.hasPreview ? row.item.preview : ""
            textFormat: Text.PlainText
            font: DS.font.caption
            color: row.palette.ink2
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
    }
}
