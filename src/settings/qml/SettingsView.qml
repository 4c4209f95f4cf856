import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zarvo.Design

// The whole Settings pane, the same in the console and in the settings window: the page header,
// the Messaging, App, Advanced and (for developers) Developer groups, and the version footer.
// `model` is the SettingsViewModel; every section draws its own model and writes nothing itself.
Rectangle {
    id: view
    objectName: "settingsView"

    property var model
    // The scroll identities: the views a request can bring to the top.
    readonly property var scrollTargets: ({
        "messaging": messagingGroup,
        "scheduling": schedulingSlot,
        "app": appGroup,
        "ai": advancedGroup,
        "diagnostics": statusSlot
    })
    readonly property alias flickable: scroller
    readonly property var sections: model && model.sections ? model.sections : ({})
    readonly property DSPalette pal: Appearance.palette

    color: pal.zarvoShellContent
    implicitWidth: 480
    implicitHeight: 640

    Component.onCompleted: {
        if (model && model.viewCreated)
            model.viewCreated()
        if (model)
            model.appeared()
    }
    Component.onDestruction: {
        if (model && model.viewDestroyed)
            model.viewDestroyed()
    }

    Connections {
        target: view.model
        function onScrollRequested(section) { view.scrollTo(section) }
    }

    // Brings the view with this identity to the top of the visible area, as far as the content
    // allows.
    // The section last asked for: the pane follows it while what opened above or inside it is
    // still being laid out, until the user scrolls.
    property string pendingSection: ""

    function scrollTo(section) {
        pendingSection = section
        scrollToPending(true)
    }

    function scrollToPending(animated) {
        const target = scrollTargets[pendingSection]
        if (!target)
            return
        const y = target.mapToItem(content, 0, 0).y + content.y
        const limit = Math.max(0, scroller.contentHeight - scroller.height)
        const destination = Math.max(0, Math.min(y, limit))
        scrollAnimation.stop()
        if (Appearance.reduceMotion || !animated) {
            scroller.contentY = destination
        } else {
            scrollAnimation.to = destination
            scrollAnimation.start()
        }
    }

    NumberAnimation {
        id: scrollAnimation
        target: scroller
        property: "contentY"
        duration: 180
        easing.type: Easing.InOutQuad
    }

    Flickable {
        id: scroller
        objectName: "settingsScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.y + content.implicitHeight + 16
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        onContentHeightChanged: if (view.pendingSection.length > 0) view.scrollToPending(false)
        onMovementStarted: view.pendingSection = ""

        Column {
            id: content
            x: 16
            y: 24
            width: scroller.width - 32
            spacing: 18

            // Page header.
            Column {
                objectName: "settingsPageHeader"
                width: parent.width
                spacing: 8
                bottomPadding: 8
                Text {
                    text: "ZARVO"
                    textFormat: Text.PlainText
                    font.family: DS.font.monoKicker.family
                    font.pointSize: DS.font.monoKicker.pointSize
                    font.weight: DS.font.monoKicker.weight
                    font.letterSpacing: 0.4
                    color: view.pal.zarvoShellMuted
                }
                Text {
                    text: "Settings"
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    font: DS.font.displayTitle
                    color: view.pal.zarvoShellInk
                }
                Text {
                    width: parent.width
                    text: "Keep approvals, local services, and messaging tools in good shape."
                    textFormat: Text.PlainText
                    font: DS.font.settingsLabel
                    color: view.pal.zarvoShellMuted
                    wrapMode: Text.Wrap
                }
            }

            MessagingRepairCard {
                section: view.sections.messaging
                visible: section ? section.messagingNeedsAttention : false
            }

            SettingsGroup {
                id: messagingGroup
                objectName: "group:messaging"
                title: "Messaging"
                IMessageSection { section: view.sections.messaging; visible: section !== undefined }
                WhatsAppSection { section: view.sections.messaging; visible: section !== undefined }
                AIConnectorRow { section: view.sections.messaging; visible: section !== undefined }
                SectionSlot {
                    id: schedulingSlot
                    objectName: "slot:scheduledMessagesSection"
                    needs: ["settings", "scheduledMessages"]
                    sourceComponent: ScheduledMessagesSectionView { settings: view.sections.settings; times: view.sections.scheduledMessages }
                }
            }

            SettingsGroup {
                id: appGroup
                objectName: "group:app"
                title: "App"
                FullSetupCard {
                    visible: view.model ? view.model.fullSetupShown === true : false
                    onContinueRequested: view.model.openWindow("onboarding")
                }
                SectionSlot {
                    objectName: "slot:appearanceSection"
                    needs: ["appearance"]
                    sourceComponent: AppearanceSectionView { appearance: view.sections.appearance }
                }
                SectionSlot {
                    objectName: "slot:loginItemRow"
                    needs: ["loginItem"]
                    sourceComponent: LoginItemRowView { loginItem: view.sections.loginItem }
                }
                SectionSlot {
                    objectName: "slot:updatesSection"
                    needs: ["updater"]
                    sourceComponent: UpdatesSectionView { updater: view.sections.updater }
                }
                SectionSlot {
                    objectName: "slot:notificationsSection"
                    needs: ["settings"]
                    sourceComponent: NotificationsSectionView { settings: view.sections.settings; notifications: view.sections.notifications }
                }
                SectionSlot {
                    objectName: "slot:mediaPreviewsSection"
                    needs: ["settings"]
                    sourceComponent: MediaPreviewsSectionView { settings: view.sections.settings }
                }
                SectionSlot {
                    objectName: "slot:telemetrySection"
                    needs: ["settings"]
                    sourceComponent: TelemetrySectionView { settings: view.sections.settings }
                }
            }

            SettingsGroup {
                id: advancedGroup
                objectName: "group:advanced"
                title: "Advanced"

                Column {
                    width: parent.width
                    spacing: 0

                    AbstractButton {
                        id: disclosure
                        objectName: "advancedDisclosure"
                        width: parent.width
                        padding: 0
                        Accessible.role: Accessible.Button
                        Accessible.name: "Remote MCP, keys, models, and diagnostics"
                        Accessible.description: view.model && view.model.advancedExpanded ? "expanded" : "collapsed"
                        onClicked: if (view.model) view.model.advancedExpanded = !view.model.advancedExpanded
                        background: null
                        contentItem: RowLayout {
                            spacing: 8
                            DSSymbol {
                                Layout.alignment: Qt.AlignTop
                                symbol: view.model && view.model.advancedExpanded ? "chevron.down" : "chevron.right"
                                size: 11
                                color: view.pal.ink3
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 3
                                Text {
                                    Layout.fillWidth: true
                                    text: "Remote MCP, keys, models, and diagnostics"
                                    textFormat: Text.PlainText
                                    font: DS.font.settingsLabel
                                    color: view.pal.ink
                                    wrapMode: Text.Wrap
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: "Bring your own AI key, control AI sending approval, choose models per tool, check connections, export diagnostics."
                                    textFormat: Text.PlainText
                                    font: DS.font.settingsCaption
                                    color: view.pal.ink3
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }

                    Column {
                        objectName: "advancedContent"
                        width: parent.width
                        topPadding: 10
                        spacing: 16
                        visible: view.model ? view.model.advancedExpanded : false
                        RemoteHostingCard { section: view.sections.remoteHosting; visible: section !== undefined }
                        SendingApprovalCard { section: view.sections.sendingApproval; visible: section !== undefined }
                        SectionSlot {
                            objectName: "slot:aiKeysSection"
                            needs: ["aiKeys"]
                            sourceComponent: AIKeysSectionView { keys: view.sections.aiKeys }
                        }
                        SectionSlot {
                            objectName: "slot:aiUsageSection"
                            needs: ["aiKeys", "aiUsage"]
                            sourceComponent: AIUsageSectionSlot { keys: view.sections.aiKeys; usage: view.sections.aiUsage }
                        }
                        StatusCard { id: statusSlot; section: view.sections.status }
                        SectionSlot {
                            objectName: "slot:diagnosticsSupportSection"
                            needs: ["settings", "diagnostics"]
                            sourceComponent: DiagnosticsSupportSectionView { settings: view.sections.settings; diagnostics: view.sections.diagnostics }
                        }
                    }
                }
            }

            SettingsGroup {
                objectName: "group:developer"
                title: "Developer"
                visible: view.model ? view.model.developerModeEnabled : false
                SectionSlot {
                    objectName: "slot:developerSection"
                    needs: ["featureFlags"]
                    sourceComponent: DeveloperSectionView { flags: view.sections.featureFlags }
                }
            }

            // Version footer.
            Column {
                objectName: "versionFooter"
                width: parent.width
                topPadding: 2
                spacing: 2
                Rectangle { width: parent.width; height: 1; color: view.pal.line }
                Item { width: 1; height: 2 }
                Text {
                    objectName: "footerVersion"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Zarvo " + (view.model ? view.model.appVersion : "dev")
                    textFormat: Text.PlainText
                    font: DS.font.sidebarFoot
                    color: view.pal.ink3
                }
                TextEdit {
                    objectName: "footerBuildStamp"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: view.model ? view.model.buildStamp : ""
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    font: DS.font.sidebarFoot
                    color: view.pal.ink3
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    topPadding: 1
                    text: view.model ? view.model.copyright : ""
                    textFormat: Text.PlainText
                    font: DS.font.sidebarFoot
                    color: view.pal.ink4
                }
            }
        }
    }
}
