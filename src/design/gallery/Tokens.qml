import QtQuick
import Zarvo.Design

// Every colour token as a swatch with its name, and the type scale.
GalleryPage {
    id: page
    readonly property var adaptive: ["g050", "g080", "g100", "g130", "g160", "g200", "g260", "ink", "ink2", "ink3", "ink4",
        "line", "line2", "lineStrong", "blueEdge", "green", "amber", "accentTeal", "imsgInBg", "waInBg", "waOutBg",
        "waOutText", "waInText", "waTick", "zarvoShellRail", "zarvoShellContent", "zarvoShellControl", "zarvoShellHover",
        "zarvoShellSelectedStrong", "zarvoShellCardStrong", "zarvoShellInk", "zarvoShellInk2", "zarvoShellMuted",
        "zarvoShellLine", "zarvoShellSelectionStroke", "zarvoShellSelectionShadow", "blue", "red", "imsgBlueTop",
        "imsgBlueBottom", "imsgOutText"]
    readonly property var fonts: ["displayTitle", "paneTitle", "threadListTitle", "settingsTitle", "sectionTitle",
        "detailName", "bubbleBody", "rowTitle", "settingsLabel", "navLabel", "caption", "button", "settingsCaption",
        "monoValue", "sectionLabel", "monoKicker", "groupLabel", "chip", "pill", "monoMicro", "sidebarFoot"]

    GalleryLabel { text: "COLOUR TOKENS" }
    Grid {
        columns: 6
        spacing: 8
        Repeater {
            model: page.adaptive
            delegate: Column {
                required property string modelData
                spacing: 3
                Rectangle {
                    width: 96
                    height: 34
                    radius: 6
                    color: Appearance.palette.token(parent.modelData)
                    border.color: Appearance.palette.lineStrong
                    border.width: 1
                }
                Text {
                    width: 96
                    text: parent.modelData
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    font: DS.font.monoMicro
                    color: Appearance.palette.ink2
                }
            }
        }
    }

    GalleryLabel { text: "TYPE SCALE" }
    Repeater {
        model: page.fonts
        delegate: Text {
            required property string modelData
            text: modelData + " — Approve the draft to Maya 12:40"
            textFormat: Text.PlainText
            font: DS.font[modelData]
            color: Appearance.palette.ink
        }
    }
    Text {
        text: "Emoji: 😀 👍 ❤️ 🎉"
        textFormat: Text.PlainText
        font: DS.emojiFont(13)
        color: Appearance.palette.ink
    }
}
