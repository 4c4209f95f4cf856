import QtQuick
import Zarvo.Design

// Lays the compose sheet of a `presenter` (a ComposeSheetPresenter) over the pane that presents
// it, 560 by 640 on a dimmed backdrop; clicks outside the sheet go nowhere.
Item {
    id: overlay
    objectName: "composeSheetOverlay"
    property QtObject presenter
    readonly property bool showing: presenter !== null && presenter.sheet !== null
    visible: showing

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, Appearance.dark ? 0.5 : 0.25)
        MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons }
    }

    Loader {
        id: sheetLoader
        anchors.centerIn: parent
        width: 560
        height: Math.min(640, overlay.height - 24)
        active: overlay.showing
        sourceComponent: GlobalComposeSheet {
            model: overlay.presenter.sheet
            focus: true
            radius: 12
            border.width: 1
            border.color: Appearance.palette.line
        }
        onLoaded: item.forceActiveFocus()
    }
}
