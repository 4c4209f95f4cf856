import QtQuick
import QtQuick.Templates as T
import Zarvo.Design

// A whole number between a minus and a plus button that step it by one within [from, to],
// optionally followed by a unit. Bind `value` and store the new value in `onEdited`.
Item {
    id: root

    property string title
    property real value: 0
    property real from: 0
    property real to: 100
    property var suffix: undefined // a string, or undefined for none
    signal edited(real value)

    readonly property DSPalette pal: Appearance.palette
    readonly property string valueText: DS.stepperValueText(value, suffix === undefined || suffix === null ? undefined : String(suffix))

    implicitWidth: 10 + titleText.implicitWidth + 8 + 20 + 8 + valueBox.width + 8 + 20 + 10
    implicitHeight: Math.ceil(Math.max(titleText.implicitHeight, 20, valueLabel.implicitHeight) + 16)

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: root.pal.g130
        antialiasing: true
    }
    DSHairline {
        anchors.fill: parent
        radius: 6
        lineColor: root.pal.line
    }

    Text {
        id: titleText
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, Math.max(0, minus.x - 8 - x))
        text: root.title
        textFormat: Text.PlainText
        font: DS.font.settingsLabel
        color: root.pal.ink
        elide: Text.ElideRight
    }

    component StepButton: T.AbstractButton {
        id: step
        property string symbolName
        width: 20
        height: 20
        padding: 0
        focusPolicy: Qt.StrongFocus
        opacity: enabled ? 1 : 0.4
        background: Rectangle {
            radius: 10
            color: root.pal.g050
            border.width: 1
            border.color: root.pal.line
            antialiasing: true
        }
        DSFocusRing { shown: step.visualFocus; cornerRadius: 10 }
        contentItem: Item {
            DSSymbol {
                anchors.centerIn: parent
                symbol: step.symbolName
                size: 10
                weight: Font.Bold
                color: root.pal.ink
            }
        }
    }

    StepButton {
        id: minus
        objectName: "stepperMinus"
        symbolName: "minus"
        x: valueBox.x - 8 - width
        anchors.verticalCenter: parent.verticalCenter
        enabled: root.value > root.from
        Accessible.name: "Decrease " + root.title
        Accessible.description: root.valueText
        onClicked: root.edited(DS.stepperDecremented(root.value, root.from))
    }

    Item {
        id: valueBox
        width: Math.max(56, valueLabel.implicitWidth)
        height: parent.height
        x: plus.x - 8 - width
        Text {
            id: valueLabel
            objectName: "stepperValue"
            anchors.centerIn: parent
            text: root.valueText
            textFormat: Text.PlainText
            font: DS.font.monoValue
            color: root.pal.ink
        }
    }

    StepButton {
        id: plus
        objectName: "stepperPlus"
        symbolName: "plus"
        x: root.width - 10 - width
        anchors.verticalCenter: parent.verticalCenter
        enabled: root.value < root.to
        Accessible.name: "Increase " + root.title
        Accessible.description: root.valueText
        onClicked: root.edited(DS.stepperIncremented(root.value, root.to))
    }
}
