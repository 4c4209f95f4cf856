import QtQuick
import Zarvo.Design

// A round avatar: the contact's photo when there is one (never for groups), else a grey circle
// with the group symbol or the initials of the title; WhatsApp avatars carry a small phone badge
// in the bottom-right corner. Hidden from screen readers: the row's text already names the person.
Item {
    id: root
    property string handle
    property string title
    property bool isGroup: false
    property string platform: "imessage"
    property real size: 40
    // The contact's photo (a QImage) once the avatar store has one; empty until then. Groups
    // never ask for one.
    property var photo: isGroup ? undefined : ContactPhotos.photo(handle, ContactPhotos.revision)
    readonly property bool showsPhoto: !isGroup && photoItem.hasImage
    readonly property string monogram: TranscriptWidgets.monogram(title)
    readonly property bool dark: Appearance.dark

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    Accessible.ignored: true

    Rectangle {
        id: monogramCircle
        objectName: "avatarMonogramCircle"
        anchors.fill: parent
        radius: width / 2
        visible: !root.showsPhoto
        gradient: Gradient {
            GradientStop { position: 0; color: TranscriptWidgets.monogramTop(root.dark) }
            GradientStop { position: 1; color: TranscriptWidgets.monogramBottom(root.dark) }
        }
        DSSymbol {
            anchors.centerIn: parent
            visible: root.isGroup
            symbol: "person.2.fill"
            size: root.size * 0.38
            weight: Font.Medium
            color: "white"
        }
        Text {
            objectName: "avatarMonogram"
            anchors.centerIn: parent
            visible: !root.isGroup
            text: root.monogram
            textFormat: Text.PlainText
            font: DS.systemFont(root.size * 0.36, Font.Medium)
            color: "white"
        }
    }

    TranscriptImage {
        id: photoItem
        objectName: "avatarPhoto"
        anchors.fill: parent
        visible: root.showsPhoto
        picture: root.isGroup ? undefined : root.photo
        radius: width / 2
        crop: true
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 0.5
        border.color: Appearance.palette.line
    }

    Rectangle {
        objectName: "avatarPlatformBadge"
        visible: root.platform === "whatsapp"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: root.size * 0.34
        height: width
        radius: width / 2
        color: Appearance.palette.green
        border.width: 1.5
        border.color: Appearance.palette.g080
        DSSymbol {
            anchors.centerIn: parent
            symbol: "phone.fill"
            size: root.size * 0.17
            weight: Font.Bold
            color: "white"
        }
    }
}
