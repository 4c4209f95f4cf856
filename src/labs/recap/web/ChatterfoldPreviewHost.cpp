/*
 * Links a web view to the application. attach() watches the view's window, puts a request
 * interceptor on the profile and registers the view with the card source and the bridge; detach()
 * withdraws the view and fails the scripts still waiting. Input events and hover reports set
 * m_clickedLink, which permitsNavigation() later compares with the address asked for. Script
 * answers travel by number: evaluate() files a callback in m_pending and evaluated() takes it out
 * again.
 */
#include "labs/recap/web/ChatterfoldPreviewHost.h"

#include "labs/recap/ChatterfoldCardSnapshot.h"
#include "labs/recap/ChatterfoldPreviewBridge.h"
#include "labs/recap/ChatterfoldPreviewController.h"
#include "labs/recap/web/ChatterfoldRequestInterceptor.h"
#include "platform/UrlOpener.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QJSEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWebEngineProfile>
#include <QQuickWindow>

#include <utility>

namespace zarvo {

namespace {

// The page side of the bridge: the web channel's client library, then the shim that stands where
// the page expects the message handler. Messages posted before the channel is up are queued.
// Each message is copied through JSON first, so the application only ever receives plain data
// (a value that cannot be copied, such as a cyclic object, is dropped here).
const char *const kShimSource = R"JS(
(function () {
  if (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.lumaroChatterfold)
    return;
  var queue = [];
  var bridge = null;
  function deliver(body) { bridge.postMessage(body === undefined ? null : body); }
  function connect(attempt) {
    if (typeof qt === 'undefined' || !qt.webChannelTransport) {
      if (attempt < 200) setTimeout(function () { connect(attempt + 1); }, 10);
      return;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
      bridge = channel.objects.lumaroChatterfold;
      var waiting = queue;
      queue = [];
      waiting.forEach(deliver);
    });
  }
  var handler = {
    postMessage: function (body) {
      var copy;
      try { copy = body === undefined ? null : JSON.parse(JSON.stringify(body)); } catch (e) { return; }
      if (copy === undefined) copy = null;
      if (bridge) deliver(copy); else queue.push(copy);
    }
  };
  window.webkit = window.webkit || {};
  window.webkit.messageHandlers = window.webkit.messageHandlers || {};
  Object.defineProperty(window.webkit.messageHandlers, 'lumaroChatterfold', { value: handler, enumerable: true });
  connect(0);
})();
)JS";

// The script runs before the page's own scripts and in their world, so the objects it puts on
// window are there when the page first looks for them. Subframes do not get it.
QWebEngineScript documentStartScript(const QString &name, const QString &source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

ChatterfoldPreviewHost::ChatterfoldPreviewHost(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_bridge(dependencies.bridge)
    , m_browser(dependencies.browser)
    , m_cards(dependencies.cards)
{
}

QObject *ChatterfoldPreviewHost::bridgeObject() const
{
    return m_bridge;
}

void ChatterfoldPreviewHost::setExperience(const QUrl &page, const QString &readAccessDirectory)
{
    // Compared before the members are overwritten; setting the same page and folder again sends no
    // signal.
    const bool changed = page != m_page || readAccessDirectory != m_directory;
    m_page = page;
    m_directory = readAccessDirectory;
    // The interceptor was given a policy made from the earlier folder, so it needs a new one, and
    // needs it before the signal makes the view load the new page.
    if (m_interceptor)
        m_interceptor->setPolicy(policy());
    if (changed)
        emit experienceChanged();
}

void ChatterfoldPreviewHost::watchWindow(QQuickWindow *window)
{
    // Only one window is watched at a time, and passing null ends the watching. Without this early
    // return the filter would be removed and installed again for the same window.
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool ChatterfoldPreviewHost::eventFilter(QObject *watched, QEvent *event)
{
    // A filter sees the release before the window handles it, so the link is recorded before the
    // navigation that the click causes. A release on the view away from a link stores an empty
    // address, which drops an older click.
    if (watched == m_window && event->type() == QEvent::MouseButtonRelease && m_view) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_view->contains(m_view->mapFromScene(mouse->scenePosition())))
            m_clickedLink = m_hoveredLink;
    }
    // Return or Enter on the focused page activates the link that has the keyboard focus, which
    // the engine reports as the link under the pointer. The key reaches the window first, as a
    // real key press that no page script can make.
    if (watched == m_window && event->type() == QEvent::KeyPress && m_view && m_view->hasActiveFocus()) {
        // Auto-repeat is left out, so holding the key down does not record the link again after
        // its navigation has used it up.
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat())
            m_clickedLink = m_hoveredLink;
    }
    // Events are only observed here; the base class lets them go on to the window.
    return QObject::eventFilter(watched, event);
}

void ChatterfoldPreviewHost::linkHovered(const QUrl &url)
{
    m_hoveredLink = url;
}

void ChatterfoldPreviewHost::attach(QQuickItem *webView, QObject *profile)
{
    m_view = webView;
    if (webView) {
        // The view may not be in a window yet or may move to another one later; the signal covers
        // both, and the direct call below covers a window that is already there. The unique
        // connection keeps a second attach() of the same view from connecting twice.
        connect(webView, &QQuickItem::windowChanged, this, &ChatterfoldPreviewHost::watchWindow, Qt::UniqueConnection);
        watchWindow(webView->window());
    }
    if (auto *quickProfile = qobject_cast<QQuickWebEngineProfile *>(profile)) {
        // The profile owns its interceptor, so that it never outlives the profile.
        auto *interceptor = new ChatterfoldRequestInterceptor(policy(), quickProfile);
        quickProfile->setUrlRequestInterceptor(interceptor);
        m_interceptor = interceptor;
    }
    // The view's end clears the card source by itself.
    if (m_cards && webView)
        m_cards->setCardSource(this, webView);
    if (m_bridge) {
        // The bridge holds on to this function, so it carries a guarded pointer: a call after the
        // host is destroyed does nothing.
        QPointer<ChatterfoldPreviewHost> self(this);
        m_bridge->setWebView(webView, [self](const QString &script) {
            if (self)
                self->runScript(script);
        });
    }
}

void ChatterfoldPreviewHost::detach(QQuickItem *webView)
{
    // When a new view has been attached before the old one leaves, the old view's detach() must
    // not tear down the new one's connections.
    if (m_view != webView)
        return;
    m_view = nullptr;
    watchWindow(nullptr);
    if (m_cards)
        m_cards->clearCardSource(this);
    if (m_bridge)
        m_bridge->setWebView(nullptr, {});
    // Scripts still under way report nothing.
    const auto pending = std::exchange(m_pending, {});
    // The table was emptied before this loop, so an answer arriving late finds no entry and no
    // callback runs twice. A callback may also start a new evaluate() without disturbing the loop.
    for (const EvaluationCallback &done : pending)
        done(false, {});
}

QWebEngineScript ChatterfoldPreviewHost::markerScript() const
{
    return documentStartScript(QStringLiteral("lumaroNativePreviewMarker"), kMarkerSource);
}

QWebEngineScript ChatterfoldPreviewHost::bridgeScript() const
{
    // The library's text has to come first, because the shim uses the QWebChannel constructor that
    // it defines.
    QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source;
    if (library.open(QIODevice::ReadOnly))
        source = QString::fromUtf8(library.readAll());
    source += QString::fromUtf8(kShimSource);
    return documentStartScript(QStringLiteral("lumaroChatterfoldBridge"), source);
}

bool ChatterfoldPreviewHost::permitsNavigation(const QUrl &url, bool linkClicked)
{
    const ChatterfoldPreviewNavigationDecision decision = policy().decision(
        url, linkClicked ? ChatterfoldPreviewNavigationTrigger::linkClick : ChatterfoldPreviewNavigationTrigger::other);
    switch (decision.kind) {
    case ChatterfoldPreviewNavigationDecision::Kind::allowInPreview:
        return true;
    case ChatterfoldPreviewNavigationDecision::Kind::cancel:
        break;
    case ChatterfoldPreviewNavigationDecision::Kind::openExternally:
        // Both conditions matter: the policy must name the address as external and it must equal
        // the recorded link. The record is then cleared even when they differ, so one click or key
        // press opens at most one address.
        if (m_browser && !m_clickedLink.isEmpty() && m_clickedLink == decision.url)
            (void)m_browser->open(decision.url);
        m_clickedLink.clear();
        break;
    }
    ++m_refused;
    return false;
}

void ChatterfoldPreviewHost::newWindowRequested(const QUrl &url, bool userInitiated)
{
    const ChatterfoldPreviewNavigationDecision decision = policy().decision(url,
        userInitiated ? ChatterfoldPreviewNavigationTrigger::userNewWindow : ChatterfoldPreviewNavigationTrigger::other);
    // No window is opened even for an address the policy would allow in the preview; that case
    // counts as refused too.
    if (decision.kind == ChatterfoldPreviewNavigationDecision::Kind::openExternally && m_browser)
        (void)m_browser->open(decision.url);
    else
        ++m_refused;
}

void ChatterfoldPreviewHost::runScript(const QString &script)
{
    // Called by name, since the host knows the view only as a QQuickItem.
    if (m_view)
        QMetaObject::invokeMethod(m_view, "runJavaScript", Q_ARG(QString, script));
}

void ChatterfoldPreviewHost::evaluate(const QString &script, EvaluationCallback done)
{
    QQmlEngine *engine = m_view ? qmlEngine(m_view) : nullptr;
    // Without a view or its engine the callback runs at once, inside this call.
    if (!engine) {
        done(false, {});
        return;
    }
    // The callback is stored before the script starts, so that an immediate answer already finds
    // it.
    const int id = m_nextEvaluation++;
    m_pending.insert(id, std::move(done));
    // The view calls back into QML; the callback hands the value to evaluated().
    // The host stays owned here: the script engine never collects it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // The outer function ties the host and the number to the inner one, which the view calls with
    // the result alone. For number 7 the answer arrives as host.evaluated(7, result).
    QJSValue factory = engine->evaluate(QStringLiteral(
        "(function (host, id) { return function (result) { host.evaluated(id, result); }; })"));
    const QJSValue callback = factory.call({ engine->newQObject(this), QJSValue(id) });
    if (!QMetaObject::invokeMethod(
            m_view, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, callback))) {
        // take() removes the entry as it reads it, so a callback already answered is not called
        // again.
        if (EvaluationCallback pending = m_pending.take(id))
            pending(false, {});
    }
}

// An unknown number, such as one whose script was pending when the view was detached, yields an
// empty callback and is ignored.
void ChatterfoldPreviewHost::evaluated(int id, const QVariant &value)
{
    // A page object reaches here as a script value: it is handed on as plain data (maps, lists).
    if (EvaluationCallback done = m_pending.take(id))
        done(true, value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant() : value);
}

QImage ChatterfoldPreviewHost::grabCard(const QRectF &rect) const
{
    if (!m_view || !m_view->window())
        return {};
    const QImage grab = m_view->window()->grabWindow();
    // The grab shows the whole window, so the rectangle is moved into window coordinates before
    // the crop: with the view at x 200, a card at x 10 is cut from x 210.
    const QRectF inWindow = m_view->mapRectToScene(rect);
    return ChatterfoldCardSnapshot::crop(grab, inWindow).value_or(QImage());
}

void ChatterfoldPreviewHost::evaluateScript(const QString &script, std::function<void(const ScriptOutcome &)> done)
{
    // evaluate() may answer at once (no view): the answer still comes from the event loop.
    QPointer<ChatterfoldPreviewHost> self(this);
    evaluate(script, [self, done = std::move(done)](bool ok, const QVariant &value) {
        const ScriptOutcome outcome = ok ? ScriptOutcome { value, std::nullopt }
                                         : ScriptOutcome { QVariant(), QStringLiteral("The story page is gone.") };
        // When the host is already gone the application object carries the queued call, so the
        // caller still gets the failure.
        QMetaObject::invokeMethod(
            self ? static_cast<QObject *>(self.data()) : QCoreApplication::instance(),
            [done, outcome] { done(outcome); }, Qt::QueuedConnection);
    });
}

void ChatterfoldPreviewHost::grabView(std::function<void(const QImage &)> done)
{
    QImage image;
    if (m_view && m_view->window()) {
        const QImage grab = m_view->window()->grabWindow();
        const QRectF inWindow = m_view->mapRectToScene(QRectF(0, 0, m_view->width(), m_view->height()));
        image = ChatterfoldCardSnapshot::crop(grab, inWindow).value_or(QImage());
        // The cut-out gets the ratio of the window's grab, so its pixels can still be matched to
        // points in the view.
        if (!image.isNull())
            image.setDevicePixelRatio(grab.devicePixelRatio());
    }
    // A missing view or window is reported as a null image, through the same queue. The call is
    // bound to this host, so an answer still waiting when the host is destroyed is dropped.
    QMetaObject::invokeMethod(this, [done = std::move(done), image] { done(image); }, Qt::QueuedConnection);
}

int ChatterfoldPreviewHost::blockedRequests() const
{
    // The interceptor belongs to the profile and may go before the host does; the count then reads
    // 0.
    return m_interceptor ? m_interceptor->blockedCount() : 0;
}

} // namespace zarvo
