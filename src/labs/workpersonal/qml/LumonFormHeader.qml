import QtQuick
import Zarvo.WorkPersonal

// "FORM NO. <number>" over the upper-cased title and a short double rule, centred.
Column {
    id: header
    property bool dark: false
    property string number: ""
    property string title: ""
    spacing: 7
    Accessible.role: Accessible.Heading
    Accessible.name: "Form No. " + number + ", " + title
    LumonText {
        anchors.horizontalCenter: parent.horizontalCenter
        baseFont: Lumon.eyebrow; tracking: 2.6; upper: true
        value: "Form No. " + header.number
        color: Lumon.mintText(header.dark)
    }
    LumonText {
        anchors.horizontalCenter: parent.horizontalCenter
        baseFont: Lumon.formTitle; tracking: 2.2; upper: true
        value: header.title
        color: Lumon.ink(header.dark)
    }
    LumonDoubleRule {
        anchors.horizontalCenter: parent.horizontalCenter
        dark: header.dark
        width: Math.min(220, header.width)
    }
}
