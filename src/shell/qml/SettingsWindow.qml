import QtQuick
import QtQuick.Controls.Basic
import Zarvo.Shell

ApplicationWindow {
    id: root
    property AppDelegate delegate
    property WindowRegistry windows
    // The console's state; its Settings pane model is this window's content too. Without one (a
    // build without the settings pane) the placeholder shows.
    property QtObject console: null
    readonly property var settingsModel: root.console && root.console.paneModels
                                         ? root.console.paneModels["settings"] : undefined
    visible: false

    // Each showing makes a new view, as each visit of the console's pane does.
    Loader {
        id: settingsLoader
        objectName: "settingsLoader"
        anchors.fill: parent
        active: root.visible && root.settingsModel !== undefined
        onActiveChanged: {
            if (active)
                setSource("qrc:/qt/qml/Zarvo/Settings/qml/SettingsView.qml", { "model": root.settingsModel })
        }
    }

    PlaceholderPage {
        objectName: "placeholderSettings"
        anchors.fill: parent
        visible: root.settingsModel === undefined || settingsLoader.status === Loader.Error
        heading: "Zarvo Settings"
        detail: "Settings will appear here."
    }
}
