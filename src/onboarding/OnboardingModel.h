#pragma once

#include "preferences/LMRFeatureFlag.h"
#include "shell/ConsoleItem.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace zarvo {

class Clock;
class FirstRunSettings;
class SetupAnalytics;

// The first-run window: which tools the user picks (the offered ones follow the feature flags),
// whether WhatsApp is added, the analytics choice and the acceptance of the terms. Nothing is
// stored before commit(), which writes every choice in a fixed order with the first run's
// completion last, records the analytics events, starts the chosen services and opens the next
// window. Main thread only.
class OnboardingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("OnboardingModel is created by the application")
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QString termsSentence READ termsSentence CONSTANT)
    // The same sentence as styled text, whose links take the view's link colour (Markdown links
    // keep the desktop palette's blue, unreadable on the dark theme).
    Q_PROPERTY(QString termsSentenceStyled READ termsSentenceStyled CONSTANT)
    Q_PROPERTY(QVariantList tools READ tools NOTIFY changed)
    Q_PROPERTY(bool presetActive READ presetActive NOTIFY changed)
    Q_PROPERTY(bool whatsappRowShown READ whatsappRowShown NOTIFY changed)
    Q_PROPERTY(bool whatsapp READ whatsapp WRITE setWhatsapp NOTIFY changed)
    Q_PROPERTY(bool productAnalytics READ productAnalytics WRITE setProductAnalytics NOTIFY changed)
    Q_PROPERTY(bool termsAccepted READ termsAccepted WRITE setTermsAccepted NOTIFY changed)
    Q_PROPERTY(QString footnote READ footnote NOTIFY changed)
    Q_PROPERTY(QString primaryButtonTitle READ primaryButtonTitle NOTIFY changed)
    Q_PROPERTY(bool canCommit READ canCommit NOTIFY changed)

public:
    struct Dependencies {
        FirstRunSettings *settings = nullptr;
        SetupAnalytics *analytics = nullptr;
        const Clock *clock = nullptr;
        // The value in force of a feature flag.
        std::function<bool(LMRFeatureFlag)> resolveFlag;
        // The services of the two transports.
        std::function<void()> startIMessage;
        std::function<void()> startWhatsApp;
        std::function<void()> stopIMessage;
        std::function<void()> stopWhatsApp;
        // Switches the console's pane.
        std::function<void(const ConsoleItem &)> selectConsoleItem;
        std::function<void(const QString &window)> openWindow;
        // The terms and privacy pages.
        QString termsURL;
        QString privacyURL;
    };

    explicit OnboardingModel(Dependencies dependencies, QObject *parent = nullptr);

    // The offered tool ids, in the window's order.
    [[nodiscard]] QStringList availableToolIDs() const;
    [[nodiscard]] const QSet<QString> &chosenTools() const { return m_chosenTools; }
    [[nodiscard]] QSet<QString> chosenSet() const;

    [[nodiscard]] QString headerTitle() const;
    [[nodiscard]] QString termsSentence() const;
    [[nodiscard]] QString termsSentenceStyled() const;
    [[nodiscard]] QVariantList tools() const;
    [[nodiscard]] bool presetActive() const;
    [[nodiscard]] bool whatsappRowShown() const;
    [[nodiscard]] bool whatsapp() const { return m_whatsapp; }
    [[nodiscard]] bool productAnalytics() const { return m_productAnalytics; }
    [[nodiscard]] bool termsAccepted() const { return m_termsAccepted; }
    [[nodiscard]] QString footnote() const;
    [[nodiscard]] QString primaryButtonTitle() const;
    [[nodiscard]] bool canCommit() const;

    void setWhatsapp(bool value);
    void setProductAnalytics(bool value);
    void setTermsAccepted(bool value);

    // The window came on screen: the stored choices are loaded the first time only.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void toggleTool(const QString &toolID);
    // "Just Chatterfold": the recap tool alone.
    Q_INVOKABLE void choosePreset();
    // The primary button; does nothing while it is disabled.
    Q_INVOKABLE void commit();

public slots:
    // The feature flags changed: the offered tools are computed again and the selection follows.
    void availabilityChanged();

signals:
    void changed();
    // The window should close itself (after the next window was opened).
    void dismissRequested();

private:
    [[nodiscard]] bool returningRecapOnly() const;

    Dependencies m_deps;
    QSet<QString> m_chosenTools;
    QStringList m_lastAvailable;
    bool m_whatsapp = false;
    bool m_productAnalytics = false;
    bool m_loadedInitialState = false;
    bool m_termsAccepted = false;
};

} // namespace zarvo
