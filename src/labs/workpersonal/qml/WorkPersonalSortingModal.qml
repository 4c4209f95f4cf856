import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Design
import Zarvo.WorkPersonal

// The one-by-one sorter sheet, always dark: the boot intro, then the header with the codename
// and AI hint, the flash strip, the person card beside the key legend over the digit field,
// and the footer readouts; the completion panel once the walk is over. Every key is handled
// here at the root: Left Work, Right Personal, Up Both, Down Neither, Tab Business, X Spam,
// Space skip, Delete/Backspace back, Escape exit. `sorter` is the pane's sorter model.
Rectangle {
    id: sheet
    objectName: "workPersonalSortingModal"
    property var sorter: null
    readonly property bool dark: true
    readonly property bool working: sorter ? !sorter.complete : false
    implicitWidth: 760
    implicitHeight: 640
    color: Lumon.canvas(dark)
    focus: true

    function feedbackColour(label) {
        switch (label) {
        case "work": case "both": return Lumon.azure(dark)
        case "personal": return Lumon.mintText(dark)
        case "neither": return Lumon.ink3(dark)
        case "business": return Appearance.palette.amber
        case "spam": return Appearance.palette.red
        default: return Lumon.ink2(dark)
        }
    }

    Keys.onPressed: (event) => {
        if (!sorter)
            return
        event.accepted = true
        if (event.key === Qt.Key_Escape) { sorter.close(); return }
        if (!working || event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) { event.accepted = event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab; return }
        switch (event.key) {
        case Qt.Key_Left: sorter.apply("work"); break
        case Qt.Key_Right: sorter.apply("personal"); break
        case Qt.Key_Up: sorter.apply("both"); break
        case Qt.Key_Down: sorter.apply("neither"); break
        case Qt.Key_Tab: sorter.apply("business"); break
        case Qt.Key_X: sorter.apply("spam"); break
        case Qt.Key_Space: sorter.skip(); break
        case Qt.Key_Delete:
        case Qt.Key_Backspace: if (sorter.canGoBack) sorter.goBack(); break
        default: event.accepted = false
        }
    }

    Item {
        id: terminal
        objectName: "sorterTerminal"
        anchors.fill: parent
        anchors.margins: 26
        opacity: sheet.sorter && sheet.sorter.introDone ? 1 : 0
        Behavior on opacity { enabled: !Appearance.reduceMotion; NumberAnimation { duration: 300; easing.type: Easing.InQuad } }

        Column {
            anchors.fill: parent
            spacing: 18
            Item {
                width: parent.width
                height: headerColumn.implicitHeight
                Column {
                    id: headerColumn
                    width: parent.width - exitButton.width - 16
                    spacing: 5
                    LumonText { baseFont: Lumon.eyebrow; tracking: 2.6; upper: true; value: "Macrodata refinement"; color: Lumon.mintText(sheet.dark) }
                    LumonText { objectName: "sorterCodename"; baseFont: Lumon.display; tracking: 3; upper: true; value: sheet.sorter ? sheet.sorter.codename : ""; color: Lumon.ink(sheet.dark) }
                    LumonText { baseFont: Lumon.caption; value: "Label recent conversations. Use arrow keys, or click a choice."; color: Lumon.ink3(sheet.dark) }
                    Row {
                        objectName: "sorterAIHint"
                        visible: sheet.sorter && sheet.sorter.aiHint.length > 0
                        topPadding: 2
                        spacing: 6
                        Accessible.role: Accessible.StaticText
                        Accessible.name: sheet.sorter ? sheet.sorter.aiHintAccessible : ""
                        DSSymbol { anchors.verticalCenter: parent.verticalCenter; symbol: "wand.and.stars"; size: 10; weight: Font.Medium; color: Lumon.mintText(sheet.dark) }
                        LumonText {
                            objectName: "sorterAIHintText"
                            width: headerColumn.width - 20
                            elide: Text.ElideRight
                            baseFont: Lumon.caption
                            value: sheet.sorter ? sheet.sorter.aiHint : ""
                            color: Lumon.mintText(sheet.dark)
                        }
                    }
                }
                LumonButton {
                    id: exitButton
                    objectName: "sorterExitButton"
                    anchors.right: parent.right
                    dark: sheet.dark; variant: "ghost"
                    text: "Exit"; symbol: "xmark.circle"
                    onClicked: sheet.sorter.close()
                }
            }
            Item {
                objectName: "sorterFeedbackStrip"
                width: parent.width
                height: 30
                Rectangle {
                    id: feedback
                    objectName: "sorterFeedback"
                    readonly property bool shown: sheet.sorter ? sheet.sorter.feedbackShown : false
                    // The last confirmation stays drawn while the strip fades out.
                    property string title: ""
                    property string symbol: ""
                    property string label: ""
                    function keep() {
                        if (!shown)
                            return
                        title = sheet.sorter.feedbackTitle
                        symbol = sheet.sorter.feedbackSymbol
                        label = sheet.sorter.feedbackLabel
                    }
                    onShownChanged: keep()
                    Connections {
                        target: sheet.sorter
                        function onFeedbackChanged() { feedback.keep() }
                    }
                    readonly property color tone: sheet.feedbackColour(label)
                    visible: opacity > 0
                    opacity: shown ? 1 : 0
                    // In with an ease-out of 0.12 s, out with an ease-in of 0.16 s.
                    Behavior on opacity {
                        enabled: !Appearance.reduceMotion
                        NumberAnimation {
                            duration: feedback.shown ? 120 : 160
                            easing.type: feedback.shown ? Easing.OutQuad : Easing.InQuad
                        }
                    }
                    width: feedbackRow.implicitWidth + 20
                    height: 30
                    radius: 2
                    color: Lumon.alpha(tone, 0.1)
                    border.width: 1
                    border.color: Lumon.alpha(tone, 0.4)
                    Row {
                        id: feedbackRow
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        DSSymbol { anchors.verticalCenter: parent.verticalCenter; symbol: feedback.symbol; size: 12; color: feedback.tone }
                        LumonText { objectName: "sorterFeedbackText"; anchors.verticalCenter: parent.verticalCenter; baseFont: Lumon.label; value: feedback.title; color: feedback.tone }
                    }
                }
            }
            Item {
                id: workArea
                width: parent.width
                height: parent.height - y - footer.height - 18
                LumonDigitField {
                    objectName: "sorterDigitField"
                    visible: sheet.working
                    x: -10; y: -10
                    width: workArea.width + 20
                    height: workArea.height + 20
                    opacity: 0.5
                    dark: sheet.dark
                    cell: 44
                    isStatic: Appearance.reduceMotion
                    hashes: sheet.sorter ? sheet.sorter.digitField(width, height, cell) : []
                }
                Row {
                    visible: sheet.working
                    width: parent.width
                    spacing: 16
                    SorterPersonCard {
                        id: personCard
                        objectName: "sorterPersonCard"
                        dark: sheet.dark
                        width: parent.width - keys.width - 16
                        person: sheet.sorter ? sheet.sorter.current : ({})
                        readonly property string personID: person && person.id !== undefined ? person.id : ""
                        // The next person comes in with an ease-in-out of 0.26 s.
                        onPersonIDChanged: if (!Appearance.reduceMotion && personID.length > 0) advance.restart()
                        transform: Translate { id: cardShift }
                        ParallelAnimation {
                            id: advance
                            objectName: "sorterAdvance"
                            NumberAnimation { target: personCard; property: "opacity"; from: 0; to: 1; duration: 260; easing.type: Easing.InOutQuad }
                            NumberAnimation { target: cardShift; property: "x"; from: 24; to: 0; duration: 260; easing.type: Easing.InOutQuad }
                        }
                    }
                    SortingKeyPanel {
                        id: keys
                        objectName: "sortingKeyPanel"
                        dark: sheet.dark
                        canGoBack: sheet.sorter ? sheet.sorter.canGoBack : false
                        onApplyLabel: (label) => sheet.sorter.apply(label)
                        onBack: sheet.sorter.goBack()
                        onSkipped: sheet.sorter.skip()
                        onStop: sheet.sorter.close()
                    }
                }
                Column {
                    objectName: "sorterComplete"
                    visible: !sheet.working
                    anchors.centerIn: parent
                    spacing: 12
                    DSSymbol { anchors.horizontalCenter: parent.horizontalCenter; symbol: "checkmark.circle.fill"; size: 34; weight: Font.Light; color: Lumon.mintText(sheet.dark) }
                    LumonStamp { anchors.horizontalCenter: parent.horizontalCenter; dark: sheet.dark; text: "100% complete"; active: true }
                    LumonText { anchors.horizontalCenter: parent.horizontalCenter; baseFont: Lumon.name; value: "Sorting complete."; color: Lumon.ink(sheet.dark) }
                    LumonText { anchors.horizontalCenter: parent.horizontalCenter; baseFont: Lumon.caption; value: "You can reopen the sorter later if more unknown conversations appear."; color: Lumon.ink3(sheet.dark) }
                    LumonButton {
                        objectName: "sorterDoneButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        dark: sheet.dark; variant: "primary"
                        text: "Done"
                        onClicked: sheet.sorter.close()
                    }
                }
            }
            Item {
                id: footer
                width: parent.width
                height: 14
                Accessible.ignored: true
                LumonText { objectName: "sorterCodenameReadout"; baseFont: Lumon.mono; value: sheet.sorter ? sheet.sorter.codenameReadout : ""; color: Lumon.alpha(Lumon.ink3(sheet.dark), 0.7) }
                LumonText { objectName: "sorterCurrentReadout"; anchors.right: parent.right; baseFont: Lumon.mono; value: sheet.sorter ? sheet.sorter.currentReadout : ""; color: Lumon.alpha(Lumon.ink3(sheet.dark), 0.7) }
            }
        }
    }

    Loader {
        objectName: "sorterIntroLoader"
        anchors.fill: parent
        active: sheet.sorter ? !sheet.sorter.introDone : false
        sourceComponent: LumonTerminalIntro {
            dark: sheet.dark
            codename: sheet.sorter ? sheet.sorter.codename : ""
            onFinished: sheet.sorter.finishIntro()
        }
    }

    // The whole sheet behind the terminal's glass.
    LumonCRT {
        objectName: "sorterGlass"
        anchors.fill: parent
        dark: sheet.dark
    }
}
