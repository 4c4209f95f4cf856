import QtQuick
import Zarvo.Design

// A titled group of settings sections: the title in capitals followed by a rule across the rest
// of the width, then the group's pieces 10 pt apart.
Column {
    id: group
    property string title
    default property alias content: body.data
    readonly property DSPalette pal: Appearance.palette

    width: parent ? parent.width : implicitWidth
    spacing: 10

    Row {
        id: header
        objectName: "groupHeader"
        width: group.width
        spacing: 10
        Text {
            id: label
            objectName: "groupTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: group.title.toUpperCase()
            textFormat: Text.PlainText
            font.family: DS.font.groupLabel.family
            font.pointSize: DS.font.groupLabel.pointSize
            font.weight: DS.font.groupLabel.weight
            font.letterSpacing: 2.2
            color: group.pal.zarvoShellMuted
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, group.width - label.width - header.spacing)
            height: 1
            color: group.pal.zarvoShellLine
        }
    }

    Column {
        id: body
        width: group.width
        spacing: 10
    }
}
