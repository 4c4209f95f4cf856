import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// The warning card for companion services that need attention, one row each with its fix.
// Takes no space at all, outer padding included, while nothing needs attention.
Item {
    id: root
    // A DaemonAttentionBanner, or a stand-in with the same properties.
    property QtObject banner: null
    readonly property var pal: Appearance.palette
    readonly property bool shown: banner !== null && banner.shown
    // The amber tint of the card, lighter in the dark scheme.
    readonly property color tint: Appearance.dark ? Qt.rgba(224 / 255, 162 / 255, 58 / 255, 0.16)
                                                  : Qt.rgba(185 / 255, 121 / 255, 27 / 255, 0.22)

    objectName: "daemonAttentionCard"
    visible: shown
    implicitHeight: shown ? card.height + 8 : 0

    Rectangle {
        id: card
        x: 24
        width: root.width - 48
        height: rows.implicitHeight + 24
        radius: 12
        color: root.tint
        border.width: 1
        border.color: Qt.rgba(root.pal.amber.r, root.pal.amber.g, root.pal.amber.b, 0.35)
        antialiasing: true

        Accessible.role: Accessible.Grouping

        ColumnLayout {
            id: rows
            x: 12
            y: 12
            width: card.width - 24
            spacing: 10

            Repeater {
                model: root.shown ? root.banner.rows : []
                delegate: RowLayout {
                    required property var modelData
                    objectName: "attentionRow_" + modelData.id
                    Layout.fillWidth: true
                    spacing: 8

                    DSSymbol {
                        Layout.alignment: Qt.AlignTop
                        symbol: "exclamationmark.triangle.fill"
                        color: root.pal.amber
                        Accessible.ignored: true
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: modelData.title
                            textFormat: Text.PlainText
                            font: DS.font.settingsLabel
                            color: root.pal.ink
                        }
                        Text {
                            Layout.fillWidth: true
                            text: modelData.detail
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: DS.font.settingsCaption
                            color: root.pal.ink3
                        }
                    }
                    Item { Layout.minimumWidth: 8; Layout.fillWidth: false; implicitWidth: 8 }
                    DSButton {
                        objectName: "attentionAction_" + modelData.id
                        Layout.alignment: Qt.AlignTop
                        variant: "secondary"
                        size: "small"
                        text: modelData.action
                        Accessible.name: modelData.accessibleAction
                        onClicked: if (typeof root.banner.run === "function") root.banner.run(modelData.id)
                    }
                }
            }
        }
    }
}
