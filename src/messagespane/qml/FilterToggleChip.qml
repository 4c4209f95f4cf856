import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design

// A header chip that switches one list setting: a symbol (struck through while `slashed`) and
// an optional title, tinted while on. The value is read as "On" or "Off".
AbstractButton {
    id: chip

    property string symbol
    property string title: ""
    property bool on: false
    property bool slashed: false
    property string label
    property string tooltip
    readonly property DSPalette pal: Appearance.palette
    readonly property color tint: on ? pal.accentTeal : pal.ink

    hoverEnabled: true
    padding: 0
    leftPadding: 9
    rightPadding: 9
    topPadding: 5
    bottomPadding: 5
    implicitWidth: leftPadding + content.implicitWidth + rightPadding
    implicitHeight: topPadding + content.implicitHeight + bottomPadding
    Accessible.name: label
    Accessible.description: on ? "On" : "Off"
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: on
    // A screen reader's Toggle and Press switch the setting as a click does (the caller acts
    // on `clicked`).
    Accessible.onToggleAction: if (enabled) clicked()
    Accessible.onPressAction: if (enabled) clicked()
    // Checkable as a control too: once assistive technology is active, a control's role and
    // checked state are taken from the control itself, over its Accessible values. Its own toggle
    // is put back to follow the value, which only the owner changes.
    checkable: true
    checked: on
    onCheckedChanged: if (checked !== on) checked = Qt.binding(() => chip.on)
    ToolTip.text: tooltip
    ToolTip.visible: hovered && tooltip.length > 0
    ToolTip.delay: 600

    DSFocusRing {
        objectName: "chipFocusRing"
        shown: chip.visualFocus
        cornerRadius: 6
    }

    background: Rectangle {
        radius: 6
        antialiasing: true
        color: chip.on ? Qt.alpha(chip.pal.accentTeal, 0.12) : chip.pal.g130
    }
    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 5
            Item {
                width: glyph.width
                height: glyph.height
                anchors.verticalCenter: parent.verticalCenter
                DSSymbol {
                    id: glyph
                    symbol: chip.symbol
                    size: 12
                    weight: Font.DemiBold
                    color: chip.tint
                }
                // The strike: a gap in the content background with a thin line of the icon's
                // colour along it, as long as the point size times 1.55.
                Item {
                    objectName: "chipStrike"
                    visible: chip.slashed
                    anchors.centerIn: parent
                    width: 12 * 1.55
                    height: 3.6
                    rotation: -45
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: chip.pal.zarvoShellContent
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        width: parent.width
                        height: 1.8
                        radius: height / 2
                        color: chip.tint
                    }
                }
            }
            Text {
                visible: chip.title.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: chip.title
                textFormat: Text.PlainText
                maximumLineCount: 1
                font: DS.systemFont(11, Font.Medium)
                color: chip.tint
            }
        }
    }
}
