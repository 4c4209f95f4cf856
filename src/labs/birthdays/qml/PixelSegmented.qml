import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.Birthdays

// A segmented picker in the pixel style. `options` is a list of {label, symbol}; `selection`
// is the index of the chosen one, set through `activated`.
Item {
    id: picker
    property var options: []
    property int selection: 0
    signal activated(int index)

    implicitHeight: 30
    implicitWidth: 240

    Rectangle {
        x: 2.5
        y: 2.5
        width: picker.width
        height: picker.height
        radius: 3
        color: Pixel.colours(Appearance.dark).shadow
    }
    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 3
        color: Pixel.colours(Appearance.dark).paper
        clip: true
        Row {
            anchors.fill: parent
            Repeater {
                model: picker.options
                delegate: Row {
                    id: cell
                    required property var modelData
                    required property int index
                    readonly property bool chosen: index === picker.selection
                    height: frame.height
                    Button {
                        id: segment
                        objectName: "segment_" + cell.modelData.label
                        width: (frame.width - 2 * (picker.options.length - 1)) / Math.max(1, picker.options.length)
                        height: frame.height
                        hoverEnabled: true
                        Accessible.name: cell.modelData.label
                        Accessible.description: cell.chosen ? "Selected" : ""
                        Accessible.selected: cell.chosen
                        onClicked: picker.activated(cell.index)
                        background: Rectangle { color: cell.chosen ? Pixel.colours(Appearance.dark).yellow : Pixel.colours(Appearance.dark).paper }
                        contentItem: Item {
                            Row {
                                anchors.centerIn: parent
                                spacing: 5
                                DSSymbol {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: (cell.modelData.symbol || "").length > 0
                                    symbol: cell.modelData.symbol || ""
                                    size: 10
                                    weight: Font.Bold
                                    color: cell.chosen ? Pixel.colours(Appearance.dark).onYellowInk : Pixel.colours(Appearance.dark).ink3
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: cell.modelData.label
                                    textFormat: Text.PlainText
                                    font: Pixel.chip
                                    fontSizeMode: Text.HorizontalFit
                                    minimumPointSize: Pixel.chip.pointSize * 0.82
                                    elide: Text.ElideRight
                                    color: cell.chosen ? Pixel.colours(Appearance.dark).onYellowInk : Pixel.colours(Appearance.dark).ink3
                                }
                            }
                        }
                    }
                    Rectangle {
                        visible: cell.index < picker.options.length - 1
                        width: 2
                        height: frame.height
                        color: Pixel.colours(Appearance.dark).border
                    }
                }
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 3
        color: "transparent"
        border.width: 2
        border.color: Pixel.colours(Appearance.dark).border
    }
}
