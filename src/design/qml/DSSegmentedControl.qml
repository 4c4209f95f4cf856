import QtQuick
import QtQuick.Templates as T
import Zarvo.Design

// One of a few options, all visible side by side. The control keeps no state: bind `selection`
// to your value and write the chosen option back in `onEdited`.
//
//   DSSegmentedControl {
//       options: ["day", "week"]; selection: store.span
//       label: o => o === "day" ? "Day" : "Week"
//       onEdited: value => store.span = value
//   }
Item {
    id: root

    property var options: []
    property var selection
    property var label: function (option) { return String(option) }
    property var accessibilityLabel: label
    property var icon: function (option) { return "" }

    // The option the user pressed; the caller stores it.
    signal edited(var value)

    readonly property DSPalette pal: Appearance.palette
    readonly property int count: options ? options.length : 0
    property bool animateNextChange: false

    // Wide enough for every segment at the width its glyph and label need, the segments sharing
    // it equally: the row's own width follows the share, so it cannot say what the segments need.
    property real widestSegment: 0
    implicitWidth: Math.max(60, 6 + count * widestSegment + row.spacing * Math.max(0, count - 1))
    implicitHeight: Math.ceil(segmentHeight + 6)
    readonly property real segmentHeight: probe.implicitHeight + 14

    Text {
        id: probe
        visible: false
        text: "Ag"
        font: DS.font.chip
    }

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: root.pal.g130
        antialiasing: true
    }
    DSHairline {
        anchors.fill: parent
        radius: 6
        lineColor: root.pal.line
    }

    Row {
        id: row
        x: 3
        y: 3
        spacing: 3
        readonly property real share: root.count > 0 ? Math.max(0, (root.width - 6 - spacing * (root.count - 1)) / root.count) : 0

        Repeater {
            model: root.count
            delegate: T.AbstractButton {
                id: segment
                required property int index
                readonly property var option: root.options[index]
                readonly property bool isSelected: root.selection !== undefined && root.selection === option
                readonly property string symbolName: root.icon(option) || ""

                objectName: "segment" + index
                width: row.share
                height: root.segmentHeight
                implicitWidth: content.implicitWidth + 16
                onImplicitWidthChanged: root.widestSegment = Math.max(root.widestSegment, implicitWidth)
                Component.onCompleted: root.widestSegment = Math.max(root.widestSegment, implicitWidth)
                focusPolicy: Qt.TabFocus
                padding: 0

                Accessible.role: Accessible.Button
                Accessible.name: root.accessibilityLabel(option)
                Accessible.description: isSelected ? "Selected" : ""
                Accessible.selected: isSelected
                DSFocusRing { shown: segment.visualFocus; cornerRadius: 5 }

                onClicked: {
                    root.animateNextChange = true
                    root.edited(option)
                }

                background: Rectangle {
                    radius: 4
                    color: root.pal.g050
                    opacity: segment.isSelected ? 1 : 0
                    antialiasing: true
                    Behavior on opacity {
                        enabled: root.animateNextChange && !Appearance.reduceMotion
                        NumberAnimation { duration: 140; easing.type: Easing.InOutQuad }
                    }
                }

                contentItem: Item {
                    id: content
                    property color ink: segment.isSelected ? root.pal.accentTeal : root.pal.ink3
                    readonly property real glyphSpace: glyph.visible ? glyph.width + 6 : 0
                    implicitWidth: glyphSpace + title.implicitWidth
                    implicitHeight: title.implicitHeight
                    readonly property real avail: Math.max(0, segment.width - 16)
                    readonly property real rowWidth: glyphSpace + title.width
                    Behavior on ink {
                        enabled: root.animateNextChange && !Appearance.reduceMotion
                        ColorAnimation { duration: 140; easing.type: Easing.InOutQuad; onFinished: root.animateNextChange = false }
                    }

                    DSSymbol {
                        id: glyph
                        visible: segment.symbolName.length > 0
                        symbol: segment.symbolName
                        size: 11
                        weight: Font.DemiBold
                        color: content.ink
                        x: 8 + Math.max(0, (content.avail - content.rowWidth) / 2)
                        y: (segment.height - height) / 2
                    }
                    Text {
                        id: title
                        x: glyph.x + content.glyphSpace
                        y: 7
                        width: Math.min(implicitWidth, Math.max(0, content.avail - content.glyphSpace))
                        height: segment.height - 14
                        text: root.label(segment.option)
                        textFormat: Text.PlainText
                        font: DS.font.chip
                        color: content.ink
                        verticalAlignment: Text.AlignVCenter
                        fontSizeMode: Text.HorizontalFit
                        minimumPointSize: DS.font.chip.pointSize * 0.82
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        wrapMode: Text.NoWrap
                    }
                }
            }
        }
    }
}
