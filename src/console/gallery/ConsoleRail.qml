import QtQuick
import Zarvo.Console
import Zarvo.Design

// The icon rail on its own: at rest, expanded by hover with a hovered row, in edit mode, and
// without the AI connector.
GalleryPage {
    id: page
    ConsolePreviewModel { id: model; normalizedSelection: "scheduled" }

    states: [
        State { name: "collapsed"; PropertyChanges { target: model; expanded: false; editing: false } },
        State { name: "expanded"; PropertyChanges { target: model; expanded: true; editing: false } },
        State { name: "editing"; PropertyChanges { target: model; expanded: false; editing: true } },
        State { name: "noConnector"; PropertyChanges { target: model; expanded: true; connector: false; settingsAttention: false } }
    ]

    GalleryLabel { text: "ICON RAIL" }
    Rectangle {
        width: 260
        height: 760
        color: Appearance.palette.zarvoShellContent
        IconRail {
            width: model.rail.expanded ? 230 : 60
            height: parent.height
            controller: model
            previewHoveredItem: model.expanded ? "tool(\"eq\")" : ""
        }
    }
}
