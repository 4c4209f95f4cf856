import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zarvo.Design

// The "AI usage & costs" block of Settings. Draws what `section` (an AIUsageSettingsSection)
// publishes and hands every action back to it; it computes nothing itself.
ColumnLayout {
    id: root

    required property var section
    readonly property DSPalette pal: Appearance.palette

    spacing: 12

    // Each time the section comes on screen the field shows the stored cap again: text typed and
    // left without Return or "Set" does not outlast the showing.
    Component.onCompleted: root.section.syncCapText()
    onVisibleChanged: if (visible) root.section.syncCapText()

    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: root.pal.line
    }

    RowLayout {
        objectName: "usageHeader"
        Layout.fillWidth: true
        spacing: 8
        DSSymbol { symbol: "gauge.with.dots.needle.bottom.50percent"; size: 13; color: root.pal.accentTeal }
        Text { text: "AI usage & costs"; font: DS.font.settingsLabel; color: root.pal.ink }
        Item { Layout.fillWidth: true }
        DSButton {
            objectName: "usageClear"
            visible: root.section.hasEvents
            text: "Clear"
            variant: "ghost"
            size: "small"
            ToolTip.text: "Clear the local usage log"
            ToolTip.visible: hovered
            ToolTip.delay: 800
            Accessible.description: "Clear the local usage log"
            onClicked: root.section.clearHistory()
        }
    }

    Text {
        Layout.fillWidth: true
        text: "Estimated spend on your own AI key. Metadata only — no message text is recorded."
        font: DS.font.settingsCaption
        color: root.pal.ink3
        wrapMode: Text.Wrap
    }

    RowLayout {
        objectName: "usageSpendLine"
        Layout.fillWidth: true
        spacing: 8
        Text { text: "This month"; font: DS.font.settingsCaption; color: root.pal.ink3; Layout.alignment: Qt.AlignBaseline }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "usageCallCount"
            text: root.section.callCountText
            font: DS.font.monoMicro
            color: root.pal.ink3
            Layout.alignment: Qt.AlignBaseline
        }
        Text {
            objectName: "usageTotal"
            text: root.section.totalText
            font: DS.systemFont(20, Font.DemiBold)
            color: root.pal.ink
            Layout.alignment: Qt.AlignBaseline
        }
    }

    ColumnLayout {
        objectName: "usageCapProgress"
        visible: root.section.showsCapProgress
        Layout.fillWidth: true
        spacing: 4
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 6
            radius: 3
            color: root.pal.g160
            Rectangle {
                width: parent.width * root.section.capProgress
                height: parent.height
                radius: 3
                color: root.section.capReached ? root.pal.amber : root.pal.green
            }
        }
        Text {
            text: root.section.capCaption
            font: DS.font.monoMicro
            color: root.section.capReached ? root.pal.amber : root.pal.ink3
        }
    }

    Text {
        objectName: "usageCaveat"
        visible: root.section.caveat.length > 0
        Layout.fillWidth: true
        text: root.section.caveat
        font: DS.font.monoMicro
        color: root.pal.amber
        wrapMode: Text.Wrap
    }

    Divider {}

    ColumnLayout {
        objectName: "usageBudgetControls"
        Layout.fillWidth: true
        spacing: 8
        Text { text: "Monthly budget"; font: DS.font.settingsLabel; color: root.pal.ink }
        RowLayout {
            spacing: 8
            Text { text: "$"; font: DS.font.monoValue; color: root.pal.ink3 }
            DSTextField {
                id: capField
                objectName: "usageCapField"
                Layout.preferredWidth: 100
                implicitWidth: 100
                placeholderText: "No cap"
                text: root.section.capText
                onTextEdited: root.section.capText = text
                onAccepted: root.section.commitCap()
            }
            DSButton {
                objectName: "usageCapSet"
                text: "Set"
                variant: "secondary"
                size: "small"
                onClicked: {
                    root.section.capText = capField.text
                    root.section.commitCap()
                }
            }
            DSButton {
                objectName: "usageCapRemove"
                visible: root.section.hasCap
                text: "Remove"
                variant: "ghost"
                size: "small"
                onClicked: root.section.removeCap()
            }
            Item { Layout.fillWidth: true }
        }
        RowLayout {
            spacing: 8
            DSSwitch {
                objectName: "usageEnforce"
                label: "Block AI calls once the cap is reached"
                isOn: root.section.enforce
                onEdited: value => root.section.enforce = value
            }
            Text { text: "Block AI calls once the cap is reached"; font: DS.font.settingsCaption; color: root.pal.ink }
        }
        Text {
            objectName: "usageBudgetNote"
            Layout.fillWidth: true
            text: root.section.budgetNote
            font: DS.font.monoMicro
            color: root.pal.ink3
            wrapMode: Text.Wrap
        }
    }

    Divider { visible: root.section.breakdown.length > 0 }
    ColumnLayout {
        objectName: "usageBreakdown"
        visible: root.section.breakdown.length > 0
        Layout.fillWidth: true
        spacing: 8
        Text { text: "By feature, this month"; font: DS.font.settingsLabel; color: root.pal.ink }
        Repeater {
            model: root.section.breakdown
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                Text { text: modelData.name; font: DS.font.settingsCaption; color: root.pal.ink; Layout.alignment: Qt.AlignBaseline }
                Item { Layout.fillWidth: true }
                Text { text: modelData.detail; font: DS.font.monoMicro; color: root.pal.ink3; Layout.alignment: Qt.AlignBaseline }
                Text {
                    text: modelData.cost
                    font: DS.font.monoValue
                    color: root.pal.ink
                    horizontalAlignment: Text.AlignRight
                    Layout.preferredWidth: 64
                    Layout.alignment: Qt.AlignBaseline
                }
            }
        }
    }

    Divider { visible: root.section.downgrades.length > 0 }
    ColumnLayout {
        objectName: "usageDowngrades"
        visible: root.section.downgrades.length > 0
        Layout.fillWidth: true
        spacing: 8
        Text { text: "Spend less without losing much"; font: DS.font.settingsLabel; color: root.pal.ink }
        Repeater {
            model: root.section.downgrades
            delegate: RowLayout {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                spacing: 10
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Text { text: modelData.text; font: DS.font.settingsCaption; color: root.pal.ink; wrapMode: Text.Wrap; Layout.fillWidth: true }
                    Text { text: modelData.saving; font: DS.font.monoMicro; color: root.pal.green }
                }
                DSButton {
                    text: "Use it"
                    variant: "secondary"
                    size: "small"
                    onClicked: root.section.useSuggestion(index)
                }
            }
        }
    }

    Divider {}
    ColumnLayout {
        objectName: "usageRecentCalls"
        Layout.fillWidth: true
        spacing: 8
        Text { text: "Recent calls"; font: DS.font.settingsLabel; color: root.pal.ink }
        Text {
            visible: root.section.recentCalls.length === 0
            text: "No AI calls yet. Run any AI feature and its cost shows up here."
            font: DS.font.settingsCaption
            color: root.pal.ink3
        }
        Repeater {
            model: root.section.recentCalls
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 8
                Text {
                    text: modelData.feature
                    font: DS.font.settingsCaption
                    color: root.pal.ink
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    Layout.maximumWidth: 160
                    Layout.alignment: Qt.AlignBaseline
                }
                Text {
                    text: modelData.model
                    font: DS.font.monoMicro
                    color: root.pal.ink3
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    Layout.maximumWidth: 120
                    Layout.alignment: Qt.AlignBaseline
                }
                Text {
                    visible: modelData.status.length > 0
                    text: modelData.status
                    font: DS.font.monoMicro
                    color: root.pal.amber
                    Layout.alignment: Qt.AlignBaseline
                }
                Item { Layout.fillWidth: true }
                Text { text: modelData.tokens; font: DS.font.monoMicro; color: root.pal.ink3; Layout.alignment: Qt.AlignBaseline }
                Text {
                    text: modelData.cost
                    font: DS.font.monoValue
                    color: root.pal.ink
                    horizontalAlignment: Text.AlignRight
                    Layout.preferredWidth: 60
                    Layout.alignment: Qt.AlignBaseline
                }
            }
        }
    }

    Text {
        Layout.fillWidth: true
        text: "Costs are local estimates from a built-in price table; your provider's billing is the source of truth."
        font: DS.font.monoMicro
        color: root.pal.ink3
        wrapMode: Text.Wrap
    }
}
