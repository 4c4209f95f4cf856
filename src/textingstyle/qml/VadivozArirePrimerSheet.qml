import QtQuick
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.TextingStyle

// The three-page primer that ends in the one button starting a generation.
Rectangle {
    id: sheet
    objectName: "primerSheet"
    property string providerName: "ChatGPT"
    property bool includeIdentityHints: false
    // A run is going: no second one starts from here.
    property bool busy: false
    property int page: 0
    signal generate()
    signal closed()
    readonly property var pal: Appearance.palette
    readonly property var pages: [
        { icon: "waveform", title: "What Texting Style Is",
          body: "Texting Style is a local drafting guide for assistants. It helps future drafts sound closer to you: how brief you are, how polished or casual you are, how you use punctuation, and how your tone changes by conversation." },
        { icon: "chart.bar.doc.horizontal", title: "How It Is Generated",
          body: "Zarvo scans sent messages locally, then builds aggregate fingerprints: length, punctuation, opener patterns, burst shape, and broad conversation buckets. The model turns those fingerprints into readable guidance for your overall style, frequent people, and broad people-type patterns." },
        { icon: "lock.shield", title: "Privacy",
          body: VadivozArireTexts.primerPrivacyBody(includeIdentityHints) }
    ]
    width: 560
    height: 460
    radius: 12
    color: pal.g100
    border.color: pal.line

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 18; Layout.rightMargin: 18; Layout.topMargin: 16
            Item { Layout.fillWidth: true }
            DSButton { objectName: "primerClose"; variant: "ghost"; symbol: "xmark"; text: "Close"; iconOnly: true; onClicked: sheet.closed() }
        }
        Item { Layout.minimumHeight: 10; Layout.fillHeight: true }
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 36; Layout.rightMargin: 36
            spacing: 18
            DSSymbol { Layout.alignment: Qt.AlignHCenter; symbol: sheet.pages[sheet.page].icon; size: 42; color: sheet.pal.accentTeal }
            Text {
                objectName: "primerTitle"
                Layout.alignment: Qt.AlignHCenter
                text: sheet.pages[sheet.page].title
                textFormat: Text.PlainText
                font: DS.systemFont(24, Font.Bold)
                color: sheet.pal.ink
            }
            Text {
                objectName: "primerBody"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 430
                text: sheet.pages[sheet.page].body
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: DS.systemFont(13)
                color: sheet.pal.ink3
            }
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: chip.implicitWidth + 20
                implicitHeight: chip.implicitHeight + 8
                radius: height / 2
                color: Qt.rgba(sheet.pal.ink3.r, sheet.pal.ink3.g, sheet.pal.ink3.b, 0.12)
                Text {
                    id: chip
                    objectName: "primerProvider"
                    anchors.centerIn: parent
                    text: "Provider: " + sheet.providerName
                    textFormat: Text.PlainText
                    font: DS.systemFont(11, Font.DemiBold)
                    color: sheet.pal.ink3
                }
            }
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 18
            DSButton { objectName: "primerBack"; text: "Back"; variant: "secondary"; enabled: sheet.page > 0; onClicked: sheet.page = Math.max(0, sheet.page - 1) }
            Item { Layout.fillWidth: true }
            Row {
                spacing: 6
                Repeater {
                    model: sheet.pages.length
                    delegate: Rectangle {
                        required property int index
                        width: 7; height: 7; radius: 3.5
                        color: index === sheet.page ? sheet.pal.accentTeal : Qt.rgba(sheet.pal.ink3.r, sheet.pal.ink3.g, sheet.pal.ink3.b, 0.25)
                    }
                }
            }
            Item { Layout.fillWidth: true }
            DSButton {
                objectName: "primerNext"
                visible: sheet.page < sheet.pages.length - 1
                text: "Next"; variant: "primary"
                onClicked: sheet.page = sheet.page + 1
            }
            DSButton {
                objectName: "primerGenerate"
                visible: sheet.page === sheet.pages.length - 1
                text: "Generate Style"; symbol: "wand.and.stars"; variant: "primary"
                enabled: !sheet.busy
                onClicked: sheet.generate()
            }
        }
    }
}
