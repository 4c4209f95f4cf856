import QtQuick
import QtQuick.Layouts
import Zarvo.Precog

// A titled dashboard panel: the icon and the upper-cased title with a status dot, 12 points above
// the content, 16-point insets, on the dark panel surface with corner marks. The content is the
// panel's children, laid out in a column.
Item {
    id: panel
    property string title: ""
    property string icon: ""
    property real spacing: 12
    default property alias content: body.data

    implicitWidth: column.implicitWidth + 32
    implicitHeight: column.implicitHeight + 32

    PrecogPanelBackground {
        anchors.fill: parent
        accent: Precog.cyan
        radius: 10
        brackets: true
    }
    Column {
        id: column
        x: 16
        y: 16
        width: panel.width - 32
        spacing: 12
        RowLayout {
            width: parent.width
            spacing: 7
            PrecogGlyph { name: panel.icon; tint: Precog.cyan; size: 10 }
            Text {
                objectName: "precogPanelTitle"
                text: panel.title.toUpperCase()
                textFormat: Text.PlainText
                font: Precog.tracked(Precog.telemetry, 1.4)
                color: Precog.headerInk
                Accessible.name: panel.title
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                width: 4
                height: 4
                radius: 2
                color: Precog.cyan
                Accessible.ignored: true
                Rectangle {
                    anchors.centerIn: parent
                    width: 8
                    height: 8
                    radius: 4
                    color: Precog.alpha(Precog.cyan, 0.3)
                    z: -1
                }
            }
        }
        Column {
            id: body
            width: parent.width
            spacing: panel.spacing
        }
    }
}
