/*
 * Creates windows from QML on demand and controls when they appear, hide or minimise. openWindow()
 * reuses a window or has create() build one, then either presents it or parks its id in
 * m_awaitingContent until windowContentReady() presents it. preload() can leave a component in
 * m_preloaded for create() to take. Each window's objectName is its scene id, and both the ready
 * slot and the close filter rely on that to find its entry.
 */
#include "shell/WindowRegistry.h"

#include "shell/SlicedIncubationController.h"

#include <QEvent>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

namespace zarvo {

// The engine is held by reference and used again in the destructor, so it must outlive the
// registry.
WindowRegistry::WindowRegistry(QQmlEngine &engine, std::vector<WindowScene> scenes, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_scenes(std::move(scenes))
{
    // Without a controller the engine builds every asynchronous Loader of the windows at once.
    if (!m_engine.incubationController()) {
        m_incubation = std::make_unique<SlicedIncubationController>();
        m_engine.setIncubationController(m_incubation.get());
    }
}

WindowRegistry::~WindowRegistry()
{
    // create() gives the windows C++ ownership, so they are deleted here. A window destroyed
    // earlier reads as null, and deleting null does nothing.
    for (const auto &window : std::as_const(m_windows))
        delete window.data();
    // The engine keeps a bare pointer to the controller, so it is detached before m_incubation is
    // freed, unless another controller has taken its place.
    if (m_incubation && m_engine.incubationController() == m_incubation.get())
        m_engine.setIncubationController(nullptr);
}

// The pointer returned leads into m_scenes, which is not changed after construction.
const WindowScene *WindowRegistry::scene(const QString &id) const
{
    for (const auto &scene : m_scenes) {
        if (scene.id == id)
            return &scene;
    }
    return nullptr;
}

QQuickWindow *WindowRegistry::openWindow(const QString &id)
{
    // Null both when the window was never made and when it has since been destroyed, so a
    // destroyed window is made anew.
    QQuickWindow *window = m_windows.value(id);
    if (!window) {
        const WindowScene *declared = scene(id);
        if (!declared) {
            m_lastError = QStringLiteral("There is no window named \"%1\".").arg(id);
            qWarning("%s", qPrintable(m_lastError));
            return nullptr;
        }
        window = create(*declared);
        if (!window)
            return nullptr;
        const QMetaObject *meta = window->metaObject();
        const int ready = meta->indexOfProperty("contentReady");
        // Waiting needs a notify signal: without one nothing would announce the change, so such a
        // window is presented at once.
        if (ready >= 0 && !window->property("contentReady").toBool() && meta->property(ready).hasNotifySignal()) {
            // Made on this turn; its first frame waits for its content and a turn of its own.
            m_awaitingContent.insert(id);
            // Connected through meta-methods because the property is declared in QML and its
            // signal is known only at run time.
            connect(window, meta->property(ready).notifySignal(), this,
                metaObject()->method(metaObject()->indexOfSlot("windowContentReady()")));
            return window;
        }
    }
    // A second open while the content is still being built must not show the window early.
    if (m_awaitingContent.contains(id))
        return window;
    present(window);
    return window;
}

void WindowRegistry::windowContentReady()
{
    auto *window = qobject_cast<QQuickWindow *>(sender());
    // The notify signal may also fire while the value is false; the connection is then kept for
    // the next change.
    if (!window || !window->property("contentReady").toBool())
        return;
    // Later changes of the property must not raise the window again.
    disconnect(window, nullptr, this, SLOT(windowContentReady()));
    QPointer<QQuickWindow> shown(window);
    QMetaObject::invokeMethod(
        this,
        [this, shown] {
            // The window may be destroyed or closed before this queued call runs. The QPointer
            // covers the first case; for the second, closeWindow() has already taken the id out,
            // so remove() returns false.
            if (shown && m_awaitingContent.remove(shown->objectName()))
                present(shown);
        },
        Qt::QueuedConnection);
}

void WindowRegistry::present(QQuickWindow *window)
{
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    // Has to come before show(), after which isVisible() is true and the test would fail.
    if (m_incubation && !window->isVisible())
        m_incubation->holdUntilFrame(window);
    window->show();
    window->raise();
    window->requestActivate();
}

void WindowRegistry::closeWindow(const QString &id)
{
    // A window closed before its content was whole is not shown when it is.
    m_awaitingContent.remove(id);
    // hide() sends no close event, so the minimise-on-close rule does not apply here.
    if (QQuickWindow *window = m_windows.value(id))
        window->hide();
}

QQuickWindow *WindowRegistry::window(const QString &id) const
{
    return m_windows.value(id);
}

bool WindowRegistry::hasVisibleWindows() const
{
    for (const auto &window : m_windows) {
        // A minimised window still reports isVisible() as true, hence the separate state test.
        if (window && window->isVisible() && !(window->windowStates() & Qt::WindowMinimized))
            return true;
    }
    return false;
}

// Stored by id, so it can be set before the window exists.
void WindowRegistry::setCloseMinimises(const QString &id, bool minimise)
{
    if (minimise)
        m_minimiseOnClose.insert(id);
    else
        m_minimiseOnClose.remove(id);
}

// Sees the events of each window, as create() installs it on them. For an id in m_minimiseOnClose,
// ignoring the event refuses the close and returning true keeps the window from handling it; other
// events pass through.
bool WindowRegistry::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close) {
        auto *window = qobject_cast<QQuickWindow *>(watched);
        if (window && m_minimiseOnClose.contains(window->objectName())) {
            event->ignore();
            window->showMinimized();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowRegistry::preload(const QString &id, std::function<void()> loaded)
{
    const WindowScene *declared = scene(id);
    if (!declared || m_windows.value(id) || m_preloaded.contains(id)) {
        loaded();
        return;
    }
    // Parented to the registry, so a component whose window is never opened is freed with it.
    auto *component = new QQmlComponent(&m_engine, QUrl(declared->source), QQmlComponent::Asynchronous, this);
    // Stored before loaded() can run, so that a callback opening the window at once finds the
    // component.
    m_preloaded.insert(id, component);
    // The component may already be finished here; statusChanged would then not fire again and
    // loaded() would never run.
    if (!component->isLoading()) {
        loaded();
        return;
    }
    connect(component, &QQmlComponent::statusChanged, this, [loaded = std::move(loaded)](QQmlComponent::Status status) {
        if (status != QQmlComponent::Loading)
            loaded();
    });
}

QQuickWindow *WindowRegistry::create(const WindowScene &scene)
{
    // A scene loaded ahead and still loading is waited for here, as a fresh one would be.
    std::unique_ptr<QQmlComponent> preloaded(m_preloaded.take(scene.id));
    // Drops the asynchronous component, and with it the pending loaded() callback, so that the
    // fresh one below is loaded synchronously instead.
    if (preloaded && preloaded->isLoading())
        preloaded.reset();
    QQmlComponent fresh(&m_engine);
    if (!preloaded)
        fresh.loadUrl(QUrl(scene.source));
    QQmlComponent &component = preloaded ? *preloaded : fresh;
    if (component.isError()) {
        m_lastError = QStringLiteral("The window \"%1\" could not be loaded: %2")
                          .arg(scene.id, component.errorString());
        qWarning("%s", qPrintable(m_lastError));
        return nullptr;
    }
    // Creation is split in two so that the initial properties are in place before completeCreate()
    // finishes the object and its completion handlers run.
    QObject *object = component.beginCreate(m_engine.rootContext());
    if (object) {
        for (auto it = m_initialProperties.cbegin(); it != m_initialProperties.cend(); ++it) {
            // setProperty() with an undeclared name would add a dynamic property to the object, so
            // such names are skipped.
            if (object->metaObject()->indexOfProperty(it.key().toUtf8().constData()) >= 0)
                object->setProperty(it.key().toUtf8().constData(), it.value());
        }
    }
    component.completeCreate();
    auto *window = qobject_cast<QQuickWindow *>(object);
    // Reached both when creation failed, with object null, and when the root is some other type.
    // Nothing else owns that object, so it is deleted below.
    if (!window) {
        m_lastError = QStringLiteral("The window \"%1\" could not be loaded: %2")
                          .arg(scene.id,
                              component.isError() ? component.errorString()
                                                  : QStringLiteral("its root is not a window"));
        qWarning("%s", qPrintable(m_lastError));
        delete object;
        return nullptr;
    }
    // Without this, a window returned to QML by the invokable openWindow() could be claimed and
    // collected by the JavaScript engine, since it has no parent.
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    window->setObjectName(scene.id);
    window->setTitle(scene.title);
    // isEmpty() is true if either side is zero or less, so a limit of 400 by 0 is not applied at
    // all.
    if (!scene.minimumSize.isEmpty())
        window->setMinimumSize(scene.minimumSize);
    if (!scene.maximumSize.isEmpty())
        window->setMaximumSize(scene.maximumSize);
    window->resize(scene.defaultSize);
    window->installEventFilter(this);
    m_windows.insert(scene.id, window);
    // Emitted after the insert, so that listeners can already look the window up, and before
    // openWindow() shows it.
    emit windowCreated(scene.id, window);
    return window;
}

} // namespace zarvo
