import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zarvo.Design

// The shared push button: `variant` "primary", "secondary", "ghost" or "destructive"; `size`
// "regular" or "small"; an optional `symbol` before the title; `iconOnly` for a square glyph
// button (the title is then its accessible name only); `fullWidth` to take the width a layout
// offers. The style lifts the button 1 pt while hovered, fills ghost and destructive buttons on
// hover, and dims it while pressed (0.82) or disabled (0.45).
T.Button {
    id: control

    property string variant: "secondary"
    property string size: "regular"
    property bool fullWidth: false
    property bool iconOnly: false
    property string symbol: ""
    // Drawn as if the pointer were over it or it were held down (gallery and review states).
    property bool previewHovered: false
    property bool previewPressed: false

    readonly property bool pointerOver: hovered || previewHovered
    readonly property bool held: down || previewPressed
    readonly property var metrics: DS.buttonMetrics(size)
    readonly property var look: DS.buttonLook(variant, Appearance.dark, enabled, pointerOver, held)

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Layout.fillWidth: fullWidth

    padding: 0
    leftPadding: iconOnly ? 0 : metrics.horizontalPadding
    rightPadding: iconOnly ? 0 : metrics.horizontalPadding
    topPadding: iconOnly ? 0 : metrics.verticalPadding
    bottomPadding: iconOnly ? 0 : metrics.verticalPadding

    implicitWidth: iconOnly ? metrics.iconOnlySide : Math.ceil(implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: iconOnly ? metrics.iconOnlySide
                             : Math.max(metrics.minHeight, Math.ceil(implicitContentHeight + topPadding + bottomPadding))

    font: iconOnly ? DS.systemFont(metrics.glyphPoints, metrics.glyphWeight) : metrics.labelFont

    Accessible.role: Accessible.Button
    Accessible.name: text

    opacity: look.opacity
    Behavior on opacity {
        enabled: !Appearance.reduceMotion
        NumberAnimation { duration: 100; easing.type: Easing.OutQuad }
    }

    transform: Translate {
        y: -control.look.lift
        Behavior on y {
            enabled: !Appearance.reduceMotion
            NumberAnimation { duration: 130; easing.type: Easing.OutQuad }
        }
    }

    contentItem: Item {
        id: labelBox
        readonly property bool hasSymbol: control.symbol.length > 0
        readonly property real iconSpace: hasSymbol && !control.iconOnly ? glyph.width + control.metrics.labelSpacing : 0
        implicitWidth: control.iconOnly ? glyph.implicitWidth : iconSpace + title.implicitWidth
        implicitHeight: control.iconOnly ? glyph.implicitHeight : Math.max(title.implicitHeight, hasSymbol ? glyph.implicitHeight : 0)
        readonly property real rowWidth: control.iconOnly ? glyph.width : iconSpace + title.width
        readonly property real startX: Math.max(0, (width - rowWidth) / 2)

        DSSymbol {
            id: glyph
            visible: labelBox.hasSymbol
            symbol: control.symbol
            size: control.iconOnly ? control.metrics.glyphPoints : control.metrics.labelIconSize
            weight: Font.DemiBold
            color: control.look.label
            x: labelBox.startX
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: title
            visible: !control.iconOnly
            x: labelBox.startX + labelBox.iconSpace
            width: Math.min(implicitWidth, Math.max(0, labelBox.width - labelBox.iconSpace))
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.look.label
            elide: Text.ElideRight
            maximumLineCount: 1
            wrapMode: Text.NoWrap
        }
    }

    background: Rectangle {
        implicitHeight: control.iconOnly ? control.metrics.iconOnlySide : control.metrics.minHeight
        radius: control.metrics.cornerRadius
        color: control.look.fill
        border.width: control.look.border.a > 0 ? 1 : 0
        border.color: control.look.border
        antialiasing: true
        DSFocusRing {
            objectName: "focusRing"
            shown: control.visualFocus
            cornerRadius: control.metrics.cornerRadius
        }
    }
}
