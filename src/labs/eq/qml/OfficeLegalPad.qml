import QtQuick
import Zarvo.EQ

// The ruled legal-pad sheet: yellow paper with a shadow, rules `ruleSpacing` apart from
// `rulesTopInset` down (none within 12 of the bottom), the red margin line `marginX` from the
// left, a walnut band along the top and a ruled border. Children sit in `content`, padded by
// `padding` (and `topPadding` at the top).
Item {
    id: pad
    property real ruleSpacing: 26
    property real rulesTopInset: 56
    property real marginX: 44
    property real padding: 20
    property real topPadding: padding
    property real horizontalPadding: padding
    default property alias content: inner.data
    implicitWidth: 320
    implicitHeight: inner.childrenRect.height + topPadding + padding

    Item {
        anchors.fill: parent
        Accessible.ignored: true
        OfficeShadow { anchors.fill: parent; blur: 14; offsetY: 6; color: Office.cardShadow }
        Rectangle {
            id: sheet
            anchors.fill: parent
            radius: 18
            color: Office.padPaper
            antialiasing: true
            clip: true
            Repeater {
                model: Math.max(0, Math.ceil((pad.height - 12 - pad.rulesTopInset) / pad.ruleSpacing))
                delegate: Rectangle {
                    required property int index
                    x: 14
                    y: pad.rulesTopInset + index * pad.ruleSpacing
                    width: pad.width - 28
                    height: 1
                    color: Office.padRule
                }
            }
            Rectangle {
                x: pad.marginX
                y: 14
                width: 1
                height: Math.max(0, pad.height - 28)
                color: Office.padMargin
            }
        }
        // The top band: rounded at the top corners only.
        Item {
            width: parent.width
            height: 9
            clip: true
            Rectangle {
                width: parent.width
                height: 9 + 18
                radius: 18
                color: Qt.alpha(Office.walnut, Office.dark ? 0.3 : 0.18)
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 18
            color: "transparent"
            border.width: 1
            border.color: Qt.alpha(Office.padRule, Office.padRule.a * 0.8)
            antialiasing: true
        }
    }
    Item {
        id: inner
        x: pad.horizontalPadding
        y: pad.topPadding
        width: pad.width - 2 * pad.horizontalPadding
        height: pad.height - pad.topPadding - pad.padding
    }
}
