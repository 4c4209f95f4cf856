import QtQuick
import Zarvo.Design
import Zarvo.WorkPersonal

// The sorter's key legend: one clickable row per label with its key cap and bin code, a skip
// row, then Back and Exit. Clicking calls the same actions as the keys, which the sheet handles
// at its root.
LumonPanel {
    id: panel
    property bool canGoBack: false
    signal applyLabel(string label)
    signal back()
    signal skipped()
    signal stop()
    width: 260
    implicitHeight: column.implicitHeight + 36

    readonly property var rows: [
        { key: "\u2190", label: "work", title: "Work", symbol: "briefcase", code: "BIN 01" },
        { key: "\u2192", label: "personal", title: "Personal", symbol: "person", code: "BIN 02" },
        { key: "\u2191", label: "both", title: "Both", symbol: "arrow.left.and.right", code: "BIN 03" },
        { key: "\u2193", label: "neither", title: "Neither", symbol: "minus.circle", code: "BIN 04" },
        { key: "Tab", label: "business", title: "Business", symbol: "storefront", code: "BIN 05" },
        { key: "X", label: "spam", title: "Spam", symbol: "xmark.bin", code: "BIN 06" },
        { key: "Space", label: "", title: "Skip", symbol: "forward", code: "" }
    ]

    component KeyCap: Rectangle {
        property string text: ""
        width: text.length === 1 ? 28 : (text === "Tab" ? 42 : 58)
        height: 24
        radius: 2
        color: Lumon.paperDeep(panel.dark)
        border.width: 1
        border.color: Lumon.line(panel.dark)
        Rectangle {
            anchors.fill: parent; anchors.margins: 2; radius: 1; color: "transparent"
            border.width: 0.75; border.color: Lumon.alpha(Lumon.line(panel.dark), 0.45)
        }
        LumonText { anchors.centerIn: parent; baseFont: Lumon.keycap; value: parent.text; color: Lumon.ink2(panel.dark) }
    }

    Column {
        id: column
        x: 18; y: 18
        width: parent.width - 36
        spacing: 14
        Column {
            spacing: 3
            width: parent.width
            LumonText { baseFont: Lumon.eyebrow; tracking: 2.4; upper: true; value: "Refinement console"; color: Lumon.mintText(panel.dark) }
            LumonText { baseFont: Lumon.name; value: "Keyboard"; color: Lumon.ink(panel.dark) }
            LumonText { width: parent.width; wrapMode: Text.WordWrap; baseFont: Lumon.caption; value: "Use shortcuts or click a choice."; color: Lumon.ink3(panel.dark) }
        }
        Column {
            spacing: 7
            width: parent.width
            Repeater {
                model: panel.rows
                Rectangle {
                    id: row
                    required property var modelData
                    objectName: "sortingKeyRow_" + (modelData.label.length ? modelData.label : "skip")
                    width: parent.width
                    height: 34
                    radius: 2
                    color: Lumon.well(panel.dark)
                    border.width: 1
                    border.color: Lumon.alpha(Lumon.line(panel.dark), 0.7)
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.key + " " + modelData.title
                    Accessible.onPressAction: activate()
                    function activate() { modelData.label.length ? panel.applyLabel(modelData.label) : panel.skipped() }
                    Row {
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        KeyCap { text: row.modelData.key; anchors.verticalCenter: parent.verticalCenter }
                        DSSymbol { anchors.verticalCenter: parent.verticalCenter; symbol: row.modelData.symbol; size: 11; color: Lumon.ink(panel.dark) }
                        LumonText { anchors.verticalCenter: parent.verticalCenter; baseFont: Lumon.label; value: row.modelData.title; color: Lumon.ink(panel.dark) }
                    }
                    LumonText {
                        anchors.right: parent.right; anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        baseFont: Lumon.mono
                        value: row.modelData.code
                        color: Lumon.alpha(Lumon.ink3(panel.dark), 0.8)
                        Accessible.ignored: true
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        onClicked: row.activate()
                    }
                }
            }
        }
        Item { width: 1; height: 8 }
        Row {
            spacing: 8
            LumonButton {
                objectName: "sortingBackButton"
                dark: panel.dark; variant: "secondary"; small: true
                text: "Back"; symbol: "arrow.uturn.backward"
                enabled: panel.canGoBack
                onClicked: panel.back()
            }
            LumonButton {
                objectName: "sortingExitButton"
                dark: panel.dark; variant: "ghost"; small: true
                text: "Exit"; symbol: "xmark.circle"
                onClicked: panel.stop()
            }
        }
    }
}
