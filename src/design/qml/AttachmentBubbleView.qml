import QtQuick
import Zarvo.Design

// One attachment of a transcript message: a photo thumbnail, a video poster, a card for WhatsApp
// media fetched on a tap, or a pill for any other file. Both sides of a conversation draw alike.
Item {
    id: root
    property var attachment
    property bool fromMe: false
    readonly property alias controller: ctl
    readonly property var tokens: Appearance.palette
    readonly property string kind: ctl.kind

    implicitWidth: kind === "filePill" ? pill.width : ctl.frameSize.width
    implicitHeight: kind === "filePill" ? pill.height : ctl.frameSize.height
    width: implicitWidth
    height: implicitHeight

    Accessible.role: Accessible.Button
    Accessible.name: ctl.accessibleName
    Accessible.onPressAction: ctl.activate()

    AttachmentBubbleController {
        id: ctl
        attachment: root.attachment
        onStateChanged: ctl.load()
        onAttachmentChanged: ctl.load()
    }
    Component.onCompleted: ctl.load()

    // Photos, videos and WhatsApp media share one frame: 18 pt corners, a hairline inside the edge.
    Item {
        id: media
        objectName: "attachmentMedia"
        visible: root.kind !== "filePill"
        anchors.fill: parent

        Rectangle {
            objectName: "attachmentPlaceholder"
            anchors.fill: parent
            radius: 18
            color: root.tokens.g160
        }
        TranscriptSpinner {
            objectName: "attachmentProgress"
            anchors.centerIn: parent
            visible: (root.kind === "image" && !thumb.hasImage) || (root.kind === "video" && !poster.hasImage)
        }
        TranscriptImage {
            id: thumb
            objectName: "attachmentThumbnail"
            anchors.fill: parent
            visible: root.kind === "image"
            image: ctl.thumbnail
            radius: 18
        }
        TranscriptImage {
            id: poster
            objectName: "attachmentPoster"
            anchors.fill: parent
            visible: root.kind === "video"
            image: ctl.poster
            radius: 18
        }
        DSSymbol {
            objectName: "attachmentPlay"
            anchors.centerIn: parent
            visible: root.kind === "video"
            symbol: "play.circle.fill"
            size: 38
            weight: Font.Normal
            color: Qt.rgba(1, 1, 1, 0.92)
        }
        Rectangle {
            objectName: "attachmentDuration"
            visible: root.kind === "video" && ctl.hasDuration
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 6
            width: durationText.implicitWidth + 10
            height: durationText.implicitHeight + 4
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.55)
            Text {
                id: durationText
                anchors.centerIn: parent
                text: ctl.durationText
                font: DS.font.monoMicro
                color: "white"
            }
        }

        // The WhatsApp card: a symbol (or progress while loading) over one line of text.
        Column {
            objectName: "attachmentCard"
            visible: root.kind === "whatsappCard"
            anchors.centerIn: parent
            width: parent.width - 16
            spacing: 6
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 36
                TranscriptSpinner {
                    anchors.centerIn: parent
                    size: 22
                    visible: ctl.downloading
                }
                DSSymbol {
                    objectName: "attachmentCardSymbol"
                    anchors.centerIn: parent
                    visible: !ctl.downloading
                    symbol: ctl.cardSymbol
                    size: 30
                    weight: Font.Normal
                    color: root.tokens.ink3
                }
            }
            Text {
                objectName: "attachmentCardText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: ctl.cardText
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font: DS.font.settingsCaption
                color: root.tokens.ink3
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 18
            color: "transparent"
            border.width: 0.5
            border.color: root.tokens.line
        }
        MouseArea {
            objectName: "attachmentTapTarget"
            anchors.fill: parent
            enabled: media.visible && !ctl.playing
            cursorShape: Qt.PointingHandCursor
            onClicked: ctl.activate()
        }

        // The inline player, made when a tap starts the video. It is built at run time so that a
        // system without the media module still shows posters; there, and when the player
        // reports an error, the video opens in the default application instead.
        Item {
            id: playerHost
            objectName: "attachmentPlayerHost"
            anchors.fill: parent
            visible: ctl.playing
            property var player: null
        }
    }

    Connections {
        target: ctl
        function onStateChanged() {
            if (ctl.playing && playerHost.player === null)
                root.startPlayer()
        }
    }

    function startPlayer() {
        try {
            const player = Qt.createQmlObject(root.playerSource, playerHost, "InlineVideoPlayer")
            player.failed.connect(ctl.playerFailed)
            player.source = ctl.mediaUrl
            playerHost.player = player
        } catch (error) {
            ctl.playerFailed()
        }
    }

    readonly property string playerSource: "
import QtQuick
import QtMultimedia
Item {
    id: player
    objectName: 'attachmentPlayer'
    anchors.fill: parent
    property alias source: media.source
    signal failed()
    clip: true
    Rectangle { anchors.fill: parent; radius: 18; color: 'black' }
    MediaPlayer {
        id: media
        videoOutput: output
        audioOutput: AudioOutput {}
        onErrorOccurred: player.failed()
        onSourceChanged: play()
    }
    VideoOutput { id: output; anchors.fill: parent; fillMode: VideoOutput.PreserveAspectFit }
    MouseArea {
        anchors.fill: parent
        onClicked: media.playbackState === MediaPlayer.PlayingState ? media.pause() : media.play()
    }
    Rectangle {
        anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
        anchors.margins: 10
        height: 3; radius: 1.5
        color: Qt.rgba(1, 1, 1, 0.3)
        Rectangle {
            height: parent.height; radius: parent.radius; color: 'white'
            width: media.duration > 0 ? parent.width * media.position / media.duration : 0
        }
    }
}
"

    // Any other file: a pill with the name and size, opening the file while it exists.
    Rectangle {
        id: pill
        objectName: "attachmentPill"
        visible: root.kind === "filePill"
        readonly property bool enabled: ctl.pillEnabled
        width: Math.min(240, pillRow.implicitWidth + 24)
        height: pillRow.implicitHeight + 16
        radius: 18
        color: root.tokens.g160
        border.width: 0.5
        border.color: root.tokens.line
        opacity: enabled ? 1 : 0.45

        Row {
            id: pillRow
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            DSSymbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "doc.fill"
                size: 14
                weight: Font.Medium
                color: root.tokens.ink3
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    objectName: "attachmentPillName"
                    width: Math.min(implicitWidth, 240 - 24 - 8 - 17)
                    text: ctl.displayName
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font: DS.font.settingsCaption
                    color: root.tokens.ink
                }
                Text {
                    objectName: "attachmentPillSize"
                    visible: text.length > 0
                    text: ctl.sizeText
                    font: DS.font.monoMicro
                    color: root.tokens.ink3
                }
            }
        }
        MouseArea {
            objectName: "attachmentPillTapTarget"
            anchors.fill: parent
            enabled: pill.visible && pill.enabled
            cursorShape: Qt.PointingHandCursor
            onClicked: ctl.activate()
        }
    }
}
