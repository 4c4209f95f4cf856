#pragma once

#include "preferences/SettingsFocusController.h"

#include <QMap>
#include <QObject>
#include <QVariantMap>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace zarvo {

class Defaults;
class SettingsStore;

// The Settings pane's own state over the shared stores: the Advanced disclosure, whether the
// Developer group and the full-setup card are shown, the version footer, and the requests to
// bring a section into view. A request is served once the pane has appeared: the Advanced group
// opens first when the section lies inside it, then, on a later turn of the event loop,
// scrollRequested() names the section and the request is cleared. Each pane instance starts
// closed, as a new view does. Main thread.
class SettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SettingsViewModel is created by the application")
    Q_PROPERTY(bool advancedExpanded READ advancedExpanded WRITE setAdvancedExpanded NOTIFY advancedExpandedChanged)
    Q_PROPERTY(bool developerModeEnabled READ developerModeEnabled NOTIFY developerModeEnabledChanged)
    Q_PROPERTY(bool fullSetupShown READ fullSetupShown NOTIFY fullSetupShownChanged)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QString buildStamp READ buildStamp CONSTANT)
    Q_PROPERTY(QString copyright READ copyright CONSTANT)
    // The section models by piece name ("messaging", "sendingApproval", "status", ...).
    Q_PROPERTY(QVariantMap sections READ sections CONSTANT)

public:
    static constexpr const char *kDeveloperModeKey = "developerModeEnabled";

    struct Options {
        SettingsStore *settings = nullptr;
        SettingsFocusController *focus = nullptr;
        Defaults *defaults = nullptr; // "developerModeEnabled"; none: off
        QString appVersion = QStringLiteral("dev");
        QString buildStamp;
        // Runs first on every appearance (the "settings_opened" event, fresh summaries).
        std::function<void()> onAppeared;
        // Opens a window by its id ("onboarding", "setup-walkthrough", ...).
        std::function<void(const QString &windowId)> openWindow;
        // The section models; each may offer resetViewState(), called for every new view.
        QMap<QString, QObject *> sections;
    };

    explicit SettingsViewModel(Options options, QObject *parent = nullptr);

    [[nodiscard]] bool advancedExpanded() const { return m_advancedExpanded; }
    void setAdvancedExpanded(bool expanded);
    [[nodiscard]] bool developerModeEnabled() const { return m_developerMode; }
    [[nodiscard]] bool fullSetupShown() const;
    [[nodiscard]] QString appVersion() const { return m_options.appVersion; }
    [[nodiscard]] QString buildStamp() const { return m_options.buildStamp; }
    [[nodiscard]] QString copyright() const;
    [[nodiscard]] SettingsStore *settings() const { return m_options.settings; }
    [[nodiscard]] QVariantMap sections() const;
    [[nodiscard]] QObject *section(const QString &name) const { return m_options.sections.value(name); }
    // Adds a section made after the model (the console's own controller keeps the appearance);
    // views made from then on draw it.
    void addSection(const QString &name, QObject *section) { m_options.sections.insert(name, section); }

    // A new view of the pane was made: its view state starts afresh (the Advanced group closed,
    // no confirmation shown), and a request waits until it has appeared.
    Q_INVOKABLE void viewCreated();
    // The pane's view went (the console switched to another pane): a request made from then on
    // waits for the next view to appear, rather than being served to no view at all.
    Q_INVOKABLE void viewDestroyed();
    Q_INVOKABLE void openWindow(const QString &windowId);

    // The pane came on screen (the console switched to it or the window opened): the appearance
    // hook, fresh diagnostics counts, then the requested section.
    Q_INVOKABLE void appeared();
    // Reads the user defaults again (the application became active).
    Q_INVOKABLE void refreshDefaults();

signals:
    void advancedExpandedChanged();
    void developerModeEnabledChanged();
    void fullSetupShownChanged();
    // Bring the view with this scroll identity to the top of the visible area.
    void scrollRequested(const QString &section);

private:
    void serveFocus();

    Options m_options;
    QPointer<SettingsFocusController> m_focus;
    bool m_advancedExpanded = false;
    bool m_developerMode = false;
    bool m_appeared = false;
};

} // namespace zarvo
