import QtQuick
import QtQuick.Layouts
import Zarvo.Design

// Every variant in both sizes, with a symbol and icon-only, in one interaction state per image.
GalleryPage {
    id: page
    property string mode: "rest"

    states: [
        State { name: "rest"; PropertyChanges { target: page; mode: "rest" } },
        State { name: "hovered"; PropertyChanges { target: page; mode: "hovered" } },
        State { name: "pressed"; PropertyChanges { target: page; mode: "pressed" } },
        State { name: "disabled"; PropertyChanges { target: page; mode: "disabled" } }
    ]

    GalleryLabel { text: "BUTTONS · " + page.mode.toUpperCase() }

    Repeater {
        model: ["regular", "small"]
        delegate: Row {
            id: sizeRow
            required property string modelData
            spacing: 10
            Repeater {
                model: ["primary", "secondary", "ghost", "destructive"]
                delegate: Row {
                    id: variantGroup
                    required property string modelData
                    spacing: 6
                    DSButton {
                        text: variantGroup.modelData === "destructive" ? "Delete" : variantGroup.modelData === "primary" ? "Approve" : "Edit"
                        variant: variantGroup.modelData
                        size: sizeRow.modelData
                        previewHovered: page.mode === "hovered"
                        previewPressed: page.mode === "pressed"
                        enabled: page.mode !== "disabled"
                    }
                    DSButton {
                        text: "Send"
                        symbol: variantGroup.modelData === "destructive" ? "trash" : "paperplane.fill"
                        variant: variantGroup.modelData
                        size: sizeRow.modelData
                        previewHovered: page.mode === "hovered"
                        previewPressed: page.mode === "pressed"
                        enabled: page.mode !== "disabled"
                    }
                    DSButton {
                        text: "More"
                        symbol: "ellipsis"
                        iconOnly: true
                        variant: variantGroup.modelData
                        size: sizeRow.modelData
                        previewHovered: page.mode === "hovered"
                        previewPressed: page.mode === "pressed"
                        enabled: page.mode !== "disabled"
                    }
                }
            }
        }
    }

    GalleryLabel { text: "FULL WIDTH · LONG TITLE CUT TO ONE LINE" }
    ColumnLayout {
        width: 300
        DSButton {
            text: "Approve and send"
            variant: "primary"
            fullWidth: true
            previewHovered: page.mode === "hovered"
            previewPressed: page.mode === "pressed"
            enabled: page.mode !== "disabled"
        }
        DSButton {
            Layout.preferredWidth: 140
            text: "A very long title that does not fit in its button"
            variant: "secondary"
            enabled: page.mode !== "disabled"
        }
    }
}
