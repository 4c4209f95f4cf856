import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.WorkPersonal

// The person being filed: progress, badge and name, and the last few messages (or a spinner
// while they load, or the empty line). `person` is the sorter model's `current` map.
LumonPanel {
    id: card
    property var person: ({})
    readonly property bool loading: person.loading === true
    readonly property var messages: person.messages || []
    implicitHeight: Math.max(220, column.implicitHeight + 36)

    Column {
        id: column
        x: 18; y: 18
        width: parent.width - 36
        spacing: 16
        Item {
            width: parent.width
            height: fileText.implicitHeight
            LumonText {
                id: fileText
                objectName: "sorterFileNumber"
                baseFont: Lumon.mono
                value: "FILE " + (card.person.fileNumber || 0) + " / " + (card.person.total || 0)
                color: Lumon.ink3(card.dark)
            }
            LumonText {
                objectName: "sorterPercent"
                anchors.right: parent.right
                baseFont: Lumon.mono
                value: (card.person.percent || 0) + "% COMPLETE"
                color: Lumon.mintText(card.dark)
                Accessible.ignored: true
            }
        }
        Row {
            spacing: 14
            width: parent.width
            LumonBadge {
                objectName: "sorterBadge"
                anchors.verticalCenter: parent.verticalCenter
                dark: card.dark
                size: 44
                text: card.person.monogram || ""
                tint: card.person.whatsapp ? Appearance.palette.green : Lumon.ink2(card.dark)
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                width: parent.width - 58
                LumonText {
                    objectName: "sorterTitle"
                    width: parent.width
                    baseFont: Lumon.name
                    value: card.person.title || ""
                    color: Lumon.ink(card.dark)
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                LumonText {
                    visible: (card.person.subtitle || "").length > 0
                    width: parent.width
                    baseFont: Lumon.mono
                    value: card.person.subtitle || ""
                    color: Lumon.ink3(card.dark)
                    elide: Text.ElideMiddle
                }
            }
        }
        LumonDoubleRule { dark: card.dark; width: parent.width }
        Column {
            width: parent.width
            spacing: 8
            Row {
                spacing: 6
                DSSymbol { anchors.verticalCenter: parent.verticalCenter; symbol: "text.bubble"; size: 10; weight: Font.Medium; color: Lumon.ink3(card.dark) }
                LumonText { baseFont: Lumon.eyebrow; tracking: 2; upper: true; value: "Recent messages"; color: Lumon.ink3(card.dark) }
            }
            BusyIndicator {
                objectName: "sorterLoading"
                visible: card.loading
                running: card.loading
                implicitWidth: 18; implicitHeight: 18
            }
            Repeater {
                model: card.loading ? [] : card.messages
                Rectangle {
                    required property var modelData
                    objectName: "sorterMessageRow"
                    width: column.width
                    height: rowColumn.implicitHeight + 16
                    radius: 2
                    color: Lumon.paperDeep(card.dark)
                    border.width: 1
                    border.color: Lumon.alpha(Lumon.line(card.dark), 0.6)
                    Column {
                        id: rowColumn
                        x: 8; y: 8
                        width: parent.width - 16
                        spacing: 2
                        LumonText { baseFont: Lumon.mono; value: modelData.sender; color: Lumon.ink3(card.dark); elide: Text.ElideRight; width: parent.width }
                        LumonText {
                            width: parent.width
                            baseFont: Lumon.caption
                            value: modelData.body
                            color: Lumon.ink2(card.dark)
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                }
            }
            LumonText {
                objectName: "sorterNoContext"
                visible: !card.loading && card.messages.length === 0
                baseFont: Lumon.caption
                value: "No recent readable context."
                color: Lumon.ink3(card.dark)
            }
        }
    }
}
