import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Permissions
import Zarvo.Recap

// The recap's lobby: the cover card (under the Messages access card while the database cannot be
// read), the failure card of the last run and, in the recap-only edition, "Continue setup". It
// draws `lobby`, a ChatterfoldLobbyModel or a stand-in with the same properties; it keeps no state
// of its own. The pane places it in a vertical scroll area.
Item {
    id: root
    objectName: "chatterfoldLobby"
    property QtObject lobby: null
    readonly property bool generating: lobby !== null && lobby.generating
    readonly property bool failed: lobby !== null && lobby.failed

    implicitWidth: 430 + 56
    implicitHeight: column.implicitHeight + 80

    ColumnLayout {
        id: column
        x: 28
        y: 40
        width: Math.max(0, root.width - 56)
        spacing: 18

        PermissionGateCard {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 430
            Layout.fillWidth: true
            gate: root.lobby ? root.lobby.accessGate : null
        }

        // The cover card.
        Item {
            id: cover
            objectName: "chatterfoldCoverCard"
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: 430
            Layout.preferredHeight: coverContent.implicitHeight + 52
            // The shadow: black 0.55, radius 18, 10 down.
            Rectangle {
                x: -9; y: 10 - 9
                width: parent.width + 18
                height: parent.height + 18
                radius: 27
                color: Qt.rgba(0, 0, 0, 0.55)
                opacity: 0.45
            }
            KeldaraGradient { anchors.fill: parent; radius: 18 }
            KeldaraGrain { anchors.fill: parent; anchors.margins: 4 }
            Rectangle {
                anchors.fill: parent
                radius: 18
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.14)
            }
            ColumnLayout {
                id: coverContent
                x: 26; y: 26
                width: parent.width - 52
                spacing: 14
                Text {
                    objectName: "chatterfoldCoverKicker"
                    Layout.fillWidth: true
                    text: root.lobby ? root.lobby.kicker : "chatterfold"
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: KeldaraPalette.mono(8, Font.Medium, 1.2)
                    color: Qt.alpha(KeldaraPalette.soft, 0.72 * KeldaraPalette.soft.a)
                }
                Text {
                    text: "00 \u00B7 cover"
                    textFormat: Text.PlainText
                    font: KeldaraPalette.mono(9, Font.DemiBold, 0.9)
                    color: KeldaraPalette.soft
                }
                Text {
                    Layout.fillWidth: true
                    text: "Your year\nin texts."
                    textFormat: Text.PlainText
                    font: KeldaraPalette.serif(42, true)
                    lineHeight: 1.04
                    color: KeldaraPalette.ink
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: "Your year in texts"
                }
                Text {
                    objectName: "chatterfoldCoverDescription"
                    Layout.fillWidth: true
                    text: ChatterfoldTexts.coverDescription
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    lineHeight: 1.18
                    font: DS.systemFont(12, Font.DemiBold)
                    color: Qt.alpha(KeldaraPalette.ink, 0.78)
                }
                // The sample metric: a fixed illustration with made-up numbers.
                ColumnLayout {
                    objectName: "chatterfoldSampleMetric"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Layout.bottomMargin: 4
                    spacing: 6
                    opacity: 0.82
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Sample story metric with dummy data"
                    Text {
                        text: "Half your replies land within"
                        textFormat: Text.PlainText
                        font: KeldaraPalette.mono(8.5, Font.Medium, 0.5)
                        color: KeldaraPalette.soft
                        Accessible.ignored: true
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Text {
                            Layout.alignment: Qt.AlignBaseline
                            text: "4.2"
                            textFormat: Text.PlainText
                            font: KeldaraPalette.serif(34, true)
                            color: KeldaraPalette.ink
                            Accessible.ignored: true
                        }
                        Text {
                            Layout.alignment: Qt.AlignBaseline
                            text: "min"
                            textFormat: Text.PlainText
                            font: KeldaraPalette.serif(14, true)
                            color: KeldaraPalette.ink
                            Accessible.ignored: true
                        }
                        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                        Text {
                            Layout.alignment: Qt.AlignBaseline
                            text: "sample card \u2014 yours is built\nfrom your real history"
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignRight
                            font: KeldaraPalette.mono(7.5, Font.Medium, 0.4)
                            color: Qt.alpha(KeldaraPalette.soft, 0.85 * KeldaraPalette.soft.a)
                            Accessible.ignored: true
                        }
                    }
                }
                KeldaraCheckbox {
                    objectName: "chatterfoldIncludeNames"
                    Layout.fillWidth: true
                    title: "Include contact names"
                    subtitle: "Turn off for a version safe to share publicly."
                    checked: root.lobby ? root.lobby.includeNames : true
                    enabled: !root.generating
                    onToggled: function(value) { if (root.lobby) root.lobby.includeNames = value }
                }
                // The generate control: the button, or the progress capsule while a run is under way.
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 40
                    KeldaraPillButton {
                        objectName: "chatterfoldGenerate"
                        anchors.fill: parent
                        visible: !root.generating
                        text: "Generate my Chatterfold."
                        labelFont: DS.systemFont(13.5, Font.Black)
                        Accessible.name: "Generate"
                        onClicked: if (root.lobby) root.lobby.generate()
                    }
                    Rectangle {
                        objectName: "chatterfoldGenerating"
                        anchors.fill: parent
                        radius: height / 2
                        color: KeldaraPalette.ink
                        opacity: root.generating ? 1 : 0
                        visible: opacity > 0
                        Behavior on opacity { enabled: !Appearance.reduceMotion; NumberAnimation { duration: 150 } }
                        Accessible.role: Accessible.ProgressBar
                        Accessible.name: "Generating"
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 18
                            anchors.rightMargin: 18
                            spacing: 10
                            BusyIndicator {
                                Layout.preferredWidth: 16
                                Layout.preferredHeight: 16
                                running: root.generating
                                palette.dark: "white"
                            }
                            Text {
                                Layout.fillWidth: true
                                text: "Reading your year. This is the part where you wait."
                                textFormat: Text.PlainText
                                font: DS.systemFont(12, Font.Black)
                                fontSizeMode: Text.HorizontalFit
                                minimumPointSize: font.pointSize * 0.8
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: "white"
                            }
                        }
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: ChatterfoldTexts.footer
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: KeldaraPalette.mono(8, Font.DemiBold, 0.9)
                    color: KeldaraPalette.soft
                }
            }
        }

        // The failure card of the last run.
        Rectangle {
            objectName: "chatterfoldFailureCard"
            visible: root.failed
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: 430
            Layout.preferredHeight: failureContent.implicitHeight + 36
            radius: 14
            color: KeldaraPalette.panel
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.14)
            ColumnLayout {
                id: failureContent
                x: 18; y: 18
                width: parent.width - 36
                spacing: 10
                Text {
                    text: "Well. That didn't work."
                    textFormat: Text.PlainText
                    font: KeldaraPalette.serif(16, true)
                    color: "white"
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    DSSymbol {
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 2
                        symbol: "exclamationmark.triangle.fill"
                        size: 12
                        color: "orange"
                    }
                    Text {
                        objectName: "chatterfoldFailureReason"
                        Layout.fillWidth: true
                        text: root.lobby ? root.lobby.failureReason : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: DS.systemFont(12, Font.DemiBold)
                        color: Qt.rgba(1, 1, 1, 0.82)
                    }
                }
                KeldaraToolbarButton {
                    objectName: "chatterfoldAccessSettings"
                    visible: root.lobby !== null && root.lobby.showsAccessSettingsButton
                    prominent: true
                    text: root.lobby ? root.lobby.accessSettingsButtonText : ""
                }
            }
        }

        KeldaraToolbarButton {
            objectName: "chatterfoldContinueSetup"
            Layout.alignment: Qt.AlignHCenter
            visible: root.lobby !== null && root.lobby.showsContinueSetup
            text: "Continue setup"
            onClicked: root.lobby.continueSetup()
        }
    }
}
