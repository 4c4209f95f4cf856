import QtQuick
import Zarvo.Precog

// A large figure over its upper-cased caption.
Column {
    id: big
    property string value: ""
    property string label: ""
    spacing: 2
    PrecogText {
        objectName: "bigNumberValue"
        text: big.value
        font: Precog.statBig
        color: Precog.textPrimary
    }
    PrecogText {
        objectName: "bigNumberLabel"
        text: big.label.toUpperCase()
        font: Precog.tracked(Precog.micro, 0.7)
        color: Precog.textTertiary
        Accessible.name: big.label
    }
}
