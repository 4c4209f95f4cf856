import QtQuick
import QtQuick.Layouts
import Zarvo.Design
import Zarvo.Recap

// The recap's checkbox: an 18-point rounded box (ink when on, with a white check; a pale box
// when off) beside a heavy title and an optional subtitle that wraps. The whole row takes clicks.
// It keeps no value: it shows `checked` and reports `toggled(value)` with the new value.
Item {
    id: box
    property string title: ""
    property string subtitle: ""
    property bool checked: false
    signal toggled(bool value)

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    opacity: enabled ? 1 : 0.55
    activeFocusOnTab: true

    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.description: checked ? "On" : "Off"
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: flip()
    Accessible.onToggleAction: flip()

    function flip() {
        if (enabled)
            toggled(!checked)
    }
    Keys.onSpacePressed: flip()

    RowLayout {
        id: row
        width: box.width > 0 ? box.width : implicitWidth
        spacing: 10
        Rectangle {
            objectName: "keldaraCheckboxBox"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            width: 18
            height: 18
            radius: 4
            color: box.checked ? KeldaraPalette.ink : Qt.rgba(1, 1, 1, 0.35)
            border.width: 1.5
            border.color: Qt.alpha(KeldaraPalette.ink, box.checked ? 1 : 0.6)
            Behavior on color {
                enabled: !Appearance.reduceMotion
                ColorAnimation { duration: 140; easing.type: Easing.InOutQuad }
            }
            DSSymbol {
                anchors.centerIn: parent
                visible: box.checked
                symbol: "checkmark"
                size: 10
                weight: Font.Black
                color: "white"
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: box.title
                textFormat: Text.PlainText
                font: DS.systemFont(12, Font.Black)
                color: KeldaraPalette.ink
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "keldaraCheckboxSubtitle"
                Layout.fillWidth: true
                visible: box.subtitle !== ""
                text: box.subtitle
                textFormat: Text.PlainText
                font: DS.systemFont(10.5, Font.Medium)
                color: Qt.alpha(KeldaraPalette.ink, 0.62)
                wrapMode: Text.Wrap
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: box.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: box.flip()
    }
}
