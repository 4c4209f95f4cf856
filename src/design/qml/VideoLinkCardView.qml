import QtQuick
import Zarvo.Design

// A card for one YouTube or Vimeo link: a poster with a play symbol and a footer naming the
// service. With embedded previews allowed it fetches its poster and may play inline; without
// them it contacts nothing and a tap opens the link in the browser. The inline player is a web
// view created only when a tap starts it; where the web engine is missing the tap opens the link
// in the browser instead, and the footer says so.
Rectangle {
    id: root
    property var link
    property bool embeddedPreviews: false
    readonly property alias controller: card
    readonly property var tokens: Appearance.palette
    readonly property bool showsPlayer: card.playing && player.status === Loader.Ready
    readonly property color providerColor: TranscriptWidgets.providerColor(card.provider, Appearance.dark)

    width: 240
    implicitWidth: 240
    implicitHeight: poster.height + footer.height
    height: implicitHeight
    radius: 18
    color: root.tokens.g160
    clip: true

    VideoLinkCardController {
        id: card
        link: root.link
        embeddedPreviews: root.embeddedPreviews
    }

    Item {
        id: poster
        objectName: "videoCardPoster"
        width: 240
        height: 135
        clip: true

        // Drawn taller than the poster so that only its top corners are rounded.
        Rectangle {
            width: parent.width
            height: parent.height + root.radius
            radius: root.radius
            visible: !posterImage.hasImage
            color: Qt.rgba(root.providerColor.r, root.providerColor.g, root.providerColor.b, 0.16)
        }
        TranscriptImage {
            id: posterImage
            visible: !root.showsPlayer
            objectName: "videoCardThumbnail"
            width: parent.width
            height: parent.height + root.radius
            radius: root.radius
            image: card.thumbnail
            crop: true
        }
        DSSymbol {
            anchors.centerIn: parent
            visible: !root.showsPlayer
            symbol: "play.circle.fill"
            size: 38
            weight: Font.Normal
            color: Qt.rgba(1, 1, 1, 0.92)
        }
        MouseArea {
            objectName: "videoCardTapTarget"
            anchors.fill: parent
            enabled: !card.playing
            cursorShape: Qt.PointingHandCursor
            onClicked: card.activate()
        }
        Accessible.role: Accessible.Button
        Accessible.name: card.accessibleName
        Accessible.description: card.showsExternalMark ? "Opens in your browser" : ""
        Accessible.onPressAction: card.activate()
        Component.onCompleted: card.loadThumbnailIfAllowed()
        Connections {
            target: card
            function onLinkChanged() { card.loadThumbnailIfAllowed() }
        }

        // The inline player, created by the tap that starts it and gone with previews.
        Loader {
            id: player
            objectName: "videoCardPlayer"
            anchors.fill: parent
            active: card.playing && root.embeddedPreviews
            source: active ? card.playerSource : ""
            onLoaded: {
                item.gate = card
                item.url = Qt.binding(function() { return card.embedUrl })
            }
            onStatusChanged: {
                if (status === Loader.Error)
                    card.webPlayerUnavailable()
            }
        }
    }

    Row {
        id: footer
        y: poster.height
        width: parent.width
        height: Math.max(footerName.implicitHeight, 14) + 14
        leftPadding: 10
        rightPadding: 10
        spacing: 6
        DSSymbol {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "play.rectangle.fill"
            size: 12
            weight: Font.DemiBold
            color: root.providerColor
        }
        Text {
            id: footerName
            objectName: "videoCardProvider"
            anchors.verticalCenter: parent.verticalCenter
            text: card.providerName
            font: DS.font.settingsCaption
            color: root.tokens.ink
        }
        Item {
            width: Math.max(4, footer.width - footer.leftPadding - footer.rightPadding - 12 * 1.2 - footerName.implicitWidth
                            - (externalMark.visible ? externalMark.width : 0) - 3 * footer.spacing)
            height: 1
        }
        DSSymbol {
            id: externalMark
            objectName: "videoCardExternalMark"
            anchors.verticalCenter: parent.verticalCenter
            visible: card.showsExternalMark
            symbol: "arrow.up.forward.app"
            size: 11
            weight: Font.Medium
            color: root.tokens.ink3
        }
    }

    // The hairline inside the card's edge.
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: 0.5
        border.color: root.tokens.line
    }
}
