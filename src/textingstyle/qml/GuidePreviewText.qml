import QtQuick
import Zarvo.Design

// A profile's cleaned guide preview, or the placeholder when it has none.
Text {
    property QtObject pane
    property string profileID
    property string fallbackTitle
    property int lines: 4
    // Re-evaluates the preview whenever the guides change.
    property var version
    readonly property string preview: pane && version !== undefined ? pane.guidePreview(profileID, fallbackTitle) : ""
    text: preview.length > 0 ? preview : "Build the local style, then enhance it with AI to create an editable drafting guide."
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    maximumLineCount: lines
    elide: Text.ElideRight
    font: DS.systemFont(13)
    color: preview.length > 0 ? Appearance.palette.ink : Appearance.palette.ink3
}
