#pragma once

#include "shell/WindowScene.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSet>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>

class QQmlComponent;
class QQmlEngine;

namespace zarvo {

class SlicedIncubationController;

// Owns the application's windows: at most one per declared scene, created from QML on first
// open and shown, raised and activated on every later open. A closed window is kept (hidden)
// so that reopening it keeps its state.
class WindowRegistry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("WindowRegistry is created by the application")

public:
    WindowRegistry(QQmlEngine &engine, std::vector<WindowScene> scenes, QObject *parent = nullptr);
    ~WindowRegistry() override;

    const std::vector<WindowScene> &scenes() const { return m_scenes; }
    const WindowScene *scene(const QString &id) const;

    // Properties set on every window's root object that declares them (e.g. "delegate").
    void setInitialProperties(const QVariantMap &properties) { m_initialProperties = properties; }

    // Creates the window on first use; shows, restores, raises and activates it.
    // Returns nullptr for an unknown identifier or a QML file that fails to load (see lastError()).
    // A window whose root has a "contentReady" property that is false when made builds its
    // content between frames: it is shown, on a turn of its own, once that property turns true.
    Q_INVOKABLE QQuickWindow *openWindow(const QString &id);
    Q_INVOKABLE void closeWindow(const QString &id);
    QQuickWindow *window(const QString &id) const;
    // Loads a window's scene on the engine's loader thread, so that openWindow() later finds it
    // ready instead of waiting for it; `loaded` is called once it has loaded or failed (at once
    // when it needs no loading, or when there is no such window: openWindow() then says why),
    // unless the window is opened before that.
    void preload(const QString &id, std::function<void()> loaded);

    // True when a window is shown and not minimised.
    bool hasVisibleWindows() const;

    // When set, a close request for this window minimises it instead of hiding it.
    void setCloseMinimises(const QString &id, bool minimise);
    bool closeMinimises(const QString &id) const { return m_minimiseOnClose.contains(id); }

    QString lastError() const { return m_lastError; }

signals:
    void windowCreated(const QString &id, QQuickWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void windowContentReady();

private:
    QQuickWindow *create(const WindowScene &scene);
    void present(QQuickWindow *window);

    QQmlEngine &m_engine;
    std::unique_ptr<SlicedIncubationController> m_incubation;
    std::vector<WindowScene> m_scenes;
    QHash<QString, QPointer<QQuickWindow>> m_windows;
    QVariantMap m_initialProperties;
    QSet<QString> m_minimiseOnClose;
    QSet<QString> m_awaitingContent; // made, and shown once their content is whole
    QHash<QString, QQmlComponent *> m_preloaded; // loaded ahead, kept until the window is made
    QString m_lastError;
};

} // namespace zarvo
