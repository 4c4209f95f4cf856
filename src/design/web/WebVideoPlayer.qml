import QtQuick
import QtWebEngine

// The inline player of a video link card: the provider's embed page in a web view whose profile
// keeps nothing (off the record: cookies, cache and storage live in memory and end with the view).
// Only the main frame's navigations that `gate` permits go ahead; any other address, and any page
// that asks for a new window, is refused here and handed to `gate` to open outside. Loaded at run
// time by the card, so that a machine without the web engine still shows the card.
Item {
    id: root
    property url url
    // permitsNavigation(url) -> bool and openOutside(url), e.g. the card's controller.
    property QtObject gate
    readonly property alias view: web
    readonly property alias profile: privateProfile

    WebEngineProfile {
        id: privateProfile
        offTheRecord: true
        httpCacheType: WebEngineProfile.MemoryHttpCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
    }

    WebEngineView {
        id: web
        objectName: "webVideoView"
        anchors.fill: parent
        profile: privateProfile
        backgroundColor: "transparent"
        settings.playbackRequiresUserGesture: false
        settings.localContentCanAccessFileUrls: false
        settings.localContentCanAccessRemoteUrls: false
        settings.pluginsEnabled: false

        onNavigationRequested: function(request) {
            if (!request.isMainFrame)
                return
            if (root.gate && root.gate.permitsNavigation(request.url)) {
                request.accept()
                return
            }
            request.reject()
            if (root.gate)
                root.gate.openOutside(request.url)
        }
        onNewWindowRequested: function(request) {
            if (root.gate)
                root.gate.openOutside(request.requestedUrl)
        }
    }

    // Loads the page once; later redraws with the same address leave it alone.
    function show() {
        if (root.url.toString() !== "" && web.url.toString() !== root.url.toString())
            web.url = root.url
    }
    onUrlChanged: show()
    Component.onCompleted: show()
}
