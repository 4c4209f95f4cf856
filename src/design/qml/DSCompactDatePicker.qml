import QtQuick
import Zarvo.Design

// A compact date and time picker: the parts of the date (month, day, year) and of the time (hour,
// minute, AM/PM) as segments on an input surface. Click a segment, or Tab to it, and step it with
// the Up and Down keys or the wheel, or type its number (A or P for the half of the day); every
// change is reported at once through `edited`.
FocusScope {
    id: root

    property date date: new Date()
    property bool showsDate: true
    property bool showsTime: true
    signal edited(date value)

    readonly property DSPalette pal: Appearance.palette
    readonly property var segments: {
        var s = []
        if (showsDate)
            s.push("month", "day", "year")
        if (showsTime || !showsDate)
            s.push("hour", "minute", "period")
        return s
    }
    property int current: 0
    // The digits typed into the current segment so far, shown in its place until it is complete.
    property string pending: ""
    onCurrentChanged: pending = ""
    onActiveFocusChanged: pending = ""

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 12

    function textOf(part) {
        var d = root.date
        switch (part) {
        case "month": return Qt.locale().monthName(d.getMonth(), Locale.ShortFormat)
        case "day": return String(d.getDate())
        case "year": return String(d.getFullYear())
        case "hour": var h = d.getHours() % 12; return String(h === 0 ? 12 : h)
        case "minute": return (d.getMinutes() < 10 ? "0" : "") + d.getMinutes()
        case "period": return d.getHours() < 12 ? Qt.locale().amText : Qt.locale().pmText
        }
        return ""
    }

    function stepped(part, delta) {
        var d = new Date(root.date.getTime())
        switch (part) {
        case "month": {
            var day = d.getDate()
            d.setDate(1)
            d.setMonth(d.getMonth() + delta)
            var last = new Date(d.getFullYear(), d.getMonth() + 1, 0).getDate()
            d.setDate(Math.min(day, last))
            break
        }
        case "day": d.setDate(d.getDate() + delta); break
        case "year": {
            var dd = d.getDate()
            d.setDate(1)
            d.setFullYear(d.getFullYear() + delta)
            var lastDay = new Date(d.getFullYear(), d.getMonth() + 1, 0).getDate()
            d.setDate(Math.min(dd, lastDay))
            break
        }
        case "hour": d.setHours(d.getHours() + delta); break
        case "minute": d.setMinutes(d.getMinutes() + delta); break
        case "period": d.setHours(d.getHours() + (d.getHours() < 12 ? 12 : -12)); break
        }
        return d
    }

    function step(delta) {
        if (segments.length === 0)
            return
        pending = ""
        edited(stepped(segments[current], delta))
    }

    Keys.onPressed: event => {
        if (segments.length === 0 || event.text.length !== 1)
            return
        var typed = DS.dateSegmentTyped(segments[current], root.date, pending, event.text)
        if (!typed.accepted)
            return
        event.accepted = true
        var advance = typed.advance && current < segments.length - 1
        pending = typed.pending
        if (typed.value.getTime() !== root.date.getTime())
            edited(typed.value)
        if (advance)
            current = current + 1
    }

    Keys.onUpPressed: step(1)
    Keys.onDownPressed: step(-1)
    Keys.onLeftPressed: current = Math.max(0, current - 1)
    Keys.onRightPressed: current = Math.min(segments.length - 1, current + 1)

    Accessible.role: Accessible.SpinBox
    Accessible.name: "Date and time"
    Accessible.description: DS.dateTimeFieldText(date, showsDate, showsTime)

    DSInputSurface {
        anchors.fill: parent
    }

    Row {
        id: row
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Repeater {
            model: root.segments
            delegate: Row {
                id: seg
                required property int index
                required property string modelData
                readonly property bool active: root.activeFocus && root.current === index
                readonly property string separator: modelData === "day" ? "," : modelData === "hour" ? ":" : ""
                spacing: 0
                Rectangle {
                    objectName: "dateSegment_" + seg.modelData
                    width: label.implicitWidth + 6
                    height: label.implicitHeight + 4
                    radius: 3
                    color: seg.active ? Qt.alpha(root.pal.accentTeal, 0.22) : "transparent"
                    Text {
                        id: label
                        anchors.centerIn: parent
                        text: seg.active && root.pending.length > 0 ? root.pending : root.textOf(seg.modelData)
                        textFormat: Text.PlainText
                        font: DS.font.settingsLabel
                        color: root.pal.ink
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            root.current = seg.index
                            root.forceActiveFocus()
                        }
                        onWheel: wheel => {
                            root.current = seg.index
                            root.step(wheel.angleDelta.y > 0 ? 1 : -1)
                        }
                    }
                }
                Text {
                    visible: seg.separator.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: seg.separator
                    textFormat: Text.PlainText
                    font: DS.font.settingsLabel
                    color: root.pal.ink3
                }
            }
        }
    }
}
