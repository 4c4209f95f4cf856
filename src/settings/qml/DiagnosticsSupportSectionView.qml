import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// "Support diagnostics": what a support bundle holds, the local counts and the export.
// `settings` is the SettingsStore, `diagnostics` a DiagnosticsSupportModel.
SettingsCard {
    id: root
    required property var settings
    required property var diagnostics

    Text { text: "Support diagnostics"; font: DS.font.settingsLabel; color: root.pal.ink }
    Text {
        Layout.fillWidth: true
        text: "Stored locally. Local app events and crash reports exclude message bodies, prompts, drafts, and API keys. Daemon logs may include transport identifiers from the local bridges; leave them off unless support asks for them."
        font: DS.font.settingsCaption
        color: root.pal.ink3
        wrapMode: Text.Wrap
    }
    LabeledSwitchRow {
        objectName: "includeLocalEvents"
        title: "Include local app events"
        subtitle: "Metadata-only events such as launches, status checks, and export actions."
        isOn: root.settings.diagnosticsIncludeLocalEvents
        onEdited: (value) => root.settings.diagnosticsIncludeLocalEvents = value
    }
    LabeledSwitchRow {
        objectName: "includeDaemonLogs"
        title: "Include daemon logs"
        subtitle: "Reader-service logs from the local bridges. May include recipient or transport identifiers."
        isOn: root.settings.diagnosticsIncludeDaemonLogs
        onEdited: (value) => root.settings.diagnosticsIncludeDaemonLogs = value
    }
    LabeledSwitchRow {
        objectName: "includeCrashReports"
        title: "Include crash reports"
        subtitle: root.diagnostics.crashReportsSubtitle
        isOn: root.settings.diagnosticsIncludeCrashReports
        onEdited: (value) => root.settings.diagnosticsIncludeCrashReports = value
    }

    component ValueRow: RowLayout {
        id: valueRow
        property string label
        property string value
        property bool passing: false
        Layout.fillWidth: true
        spacing: 8
        Accessible.name: label + ": " + value
        DSSymbol {
            symbol: valueRow.passing ? "checkmark.circle.fill" : "circle.dotted"
            size: 12
            color: valueRow.passing ? root.pal.green : root.pal.ink3
        }
        Text { text: valueRow.label; font: DS.font.settingsCaption; color: root.pal.ink }
        Item { Layout.fillWidth: true }
        Text { objectName: valueRow.objectName + "Value"; text: valueRow.value; font: DS.font.monoValue; color: root.pal.ink3 }
    }
    ValueRow {
        objectName: "localEventCount"
        label: "Local app events"
        value: String(root.diagnostics.eventCount)
        passing: root.diagnostics.eventCount > 0
    }
    ValueRow {
        objectName: "latestCrashReport"
        label: "Latest crash report"
        value: root.diagnostics.latestCrashReportLabel
        passing: root.diagnostics.hasCrashReport
    }
    RowLayout {
        spacing: 10
        DSButton {
            objectName: "exportDiagnostics"
            text: root.diagnostics.exporting ? "Exporting..." : "Export Diagnostics"
            symbol: "square.and.arrow.up"
            variant: "primary"
            size: "small"
            enabled: !root.diagnostics.exporting
            onClicked: root.diagnostics.exportDiagnostics()
        }
        DSButton {
            objectName: "revealLogs"
            text: "Reveal logs"
            size: "small"
            onClicked: root.diagnostics.revealLogs()
        }
        DSButton {
            objectName: "revealExport"
            visible: root.diagnostics.canRevealExport
            text: "Reveal export"
            size: "small"
            onClicked: root.diagnostics.revealExport()
        }
    }
    TextEdit {
        objectName: "exportMessage"
        Layout.fillWidth: true
        visible: root.diagnostics.exportMessage.length > 0
        text: root.diagnostics.exportMessage
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: 10
        color: root.diagnostics.exportSucceeded ? root.pal.green : root.pal.red
    }
}
