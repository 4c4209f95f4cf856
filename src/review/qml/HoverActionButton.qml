import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Zarvo.Design

// The small square icon button of the Edit and Delete chips: a stronger background and icon while
// the pointer is over it, and its title in a capsule above it after one second of hovering.
T.AbstractButton {
    id: root
    property string title
    property string systemImage
    property color tint: pal.ink
    property string helpText
    readonly property var pal: Appearance.palette
    readonly property bool showTooltip: tooltipTimer.fired && hovered && enabled

    implicitWidth: 30
    implicitHeight: 30
    padding: 0
    hoverEnabled: true
    opacity: enabled ? 1 : 0.48
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: helpText

    // Every enter or leave restarts the wait; a disabled button never schedules its tooltip.
    onHoveredChanged: {
        tooltipTimer.fired = false
        tooltipTimer.stop()
        if (hovered && enabled)
            tooltipTimer.start()
    }
    Timer {
        id: tooltipTimer
        property bool fired: false
        interval: 1000
        onTriggered: fired = true
    }

    background: Rectangle {
        radius: 3
        color: root.hovered ? root.pal.g200 : root.pal.g100
        border.width: 1
        border.color: root.pal.line2
        antialiasing: true
        DSFocusRing {
            objectName: "focusRing"
            shown: root.visualFocus
            cornerRadius: 3
        }
    }
    contentItem: Item {
        DSSymbol {
            anchors.centerIn: parent
            symbol: root.systemImage
            size: 11
            weight: Font.DemiBold
            color: !root.enabled ? root.pal.ink3 : root.hovered ? root.pal.ink : root.tint
        }
    }

    Rectangle {
        objectName: "hoverTooltip"
        visible: opacity > 0
        opacity: root.showTooltip ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Appearance.reduceMotion ? 0 : 120; easing.type: Easing.InOutQuad } }
        anchors.horizontalCenter: parent.horizontalCenter
        y: -28
        z: 5
        implicitWidth: tipText.implicitWidth + 14
        implicitHeight: tipText.implicitHeight + 6
        radius: height / 2
        color: root.pal.g130
        border.width: 1
        border.color: root.pal.line2
        Text {
            id: tipText
            anchors.centerIn: parent
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            font.family: DS.font.settingsCaption.family
            font.pointSize: DS.font.settingsCaption.pointSize
            font.weight: Font.DemiBold
            color: root.pal.ink
        }
    }
}
