import QtQuick
import QtWebChannel
import QtWebEngine

// The story page in a web view whose profile keeps nothing (off the record: cookies, cache and
// storage in memory, gone with the view). `host` (a ChatterfoldPreviewHost) gives the page to
// show, the two document-start scripts of the main frame, the bridge object the page's messages
// reach over the web channel, and the decision on every navigation and new window. The page is
// loaded when the view is made and again only when the host's page changes. Loaded at run time,
// so that a machine without the web engine still shows the rest of the recap.
Item {
    id: root
    objectName: "chatterfoldPreview"
    property QtObject host: null
    readonly property alias view: web
    readonly property alias profile: privateProfile
    // The page the view was last told to load.
    property string loadedUrl: ""

    WebEngineProfile {
        id: privateProfile
        offTheRecord: true
        httpCacheType: WebEngineProfile.MemoryHttpCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
    }

    WebChannel { id: channel }

    WebEngineView {
        id: web
        objectName: "chatterfoldPreviewView"
        anchors.fill: parent
        profile: privateProfile
        backgroundColor: "transparent"
        webChannel: channel
        settings.localContentCanAccessRemoteUrls: false
        settings.pluginsEnabled: false
        settings.focusOnNavigationEnabled: true

        onNavigationRequested: function(request) {
            const linkClicked = request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation
            if (root.host && root.host.permitsNavigation(request.url, linkClicked))
                request.accept()
            else
                request.reject()
        }
        onLinkHovered: function(hoveredUrl) {
            if (root.host)
                root.host.linkHovered(hoveredUrl)
        }
        onNewWindowRequested: function(request) {
            if (root.host)
                root.host.newWindowRequested(request.requestedUrl, request.userInitiated)
        }
        onLoadingChanged: function(info) {
            if (info.status !== WebEngineView.LoadStartedStatus)
                root.requestFocus()
        }
    }

    // Keyboard focus for the page without a click: tried on the next turn of the event loop after
    // each load starts and each time one finishes, then every 60 ms, at most nine times in a row
    // for one page.
    property string pendingFocusUrl: ""
    property int focusAttempt: 0
    function requestFocus() { Qt.callLater(root.attemptFocus) }
    function attemptFocus() {
        if (root.pendingFocusUrl === "" || root.pendingFocusUrl !== root.loadedUrl)
            return
        if (web.Window.window !== null) {
            web.forceActiveFocus()
            if (web.activeFocus) {
                root.pendingFocusUrl = ""
                root.focusAttempt = 0
                return
            }
        }
        if (root.focusAttempt > 7)
            return
        root.focusAttempt += 1
        focusRetry.restart()
    }
    Timer {
        id: focusRetry
        interval: 60
        onTriggered: root.attemptFocus()
    }

    function show() {
        if (!root.host)
            return
        const page = root.host.pageUrl.toString()
        if (page === "" || page === root.loadedUrl)
            return
        root.loadedUrl = page
        root.pendingFocusUrl = page
        root.focusAttempt = 0
        web.url = root.host.pageUrl
        root.requestFocus()
    }

    Connections {
        target: root.host
        function onExperienceChanged() { root.show() }
    }

    Component.onCompleted: {
        if (root.host) {
            root.host.attach(web, privateProfile)
            web.userScripts.insert(root.host.markerScript())
            web.userScripts.insert(root.host.bridgeScript())
            channel.registerObject("lumaroChatterfold", root.host.bridge)
        }
        show()
    }
    Component.onDestruction: if (root.host) root.host.detach(web)
}
