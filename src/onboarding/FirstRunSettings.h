/*
 * Separates the first-run window from the settings store: the model works against an abstract set
 * of getters and setters, and a final class forwards them to the real store. Each value has its
 * own setter, so a group of choices is not written as a unit. OnboardingModel::commit() relies on
 * order instead and sets first-run completion after the other values.
 */
#pragma once

#include "preferences/AppExperienceMode.h"

#include <QSet>
#include <QString>

namespace zarvo {

// A forward declaration is enough, since only a reference is held here; the source file includes
// the full type.
class SettingsStore;

// The settings the first-run window reads and writes, one value at a time. Each write persists
// what the settings store persists for it.
class FirstRunSettings {
public:
    // Virtual so that deleting an implementation through this interface runs its own destructor.
    virtual ~FirstRunSettings() = default;

    [[nodiscard]] virtual bool firstRunComplete() const = 0;
    [[nodiscard]] virtual AppExperienceMode appExperienceMode() const = 0;
    [[nodiscard]] virtual QSet<QString> enabledToolIDs() const = 0;
    [[nodiscard]] virtual bool imessageEnabled() const = 0;
    [[nodiscard]] virtual bool whatsappEnabled() const = 0;
    [[nodiscard]] virtual bool productAnalyticsEnabled() const = 0;
    // The model shows analytics as on only when this and productAnalyticsEnabled() are both true.
    [[nodiscard]] virtual bool productAnalyticsPreferenceRecorded() const = 0;
    [[nodiscard]] virtual QString termsAcceptedVersion() const = 0;

    virtual void setAppExperienceMode(AppExperienceMode value) = 0;
    virtual void setEnabledToolIDs(const QSet<QString> &value) = 0;
    virtual void setTermsAcceptedVersion(const QString &value) = 0;
    // commit() passes milliseconds divided by 1000.0, so fractions of a second can occur, and 0.0
    // when it has no clock.
    virtual void setTermsAcceptedAt(double secondsSince1970) = 0;
    virtual void setImessageEnabled(bool value) = 0;
    virtual void setWhatsappEnabled(bool value) = 0;
    // commit() calls this only for the recap-only choice, and then with false.
    virtual void setWalkthroughComplete(bool value) = 0;
    virtual void setWalkthroughSkipped(bool value) = 0;
    virtual void setProductAnalyticsPreferenceRecorded(bool value) = 0;
    virtual void setProductAnalyticsEnabled(bool value) = 0;
    virtual void setFirstRunComplete(bool value) = 0;
};

// The application's settings store behind that face.
class SettingsStoreFirstRun final : public FirstRunSettings {
public:
    explicit SettingsStoreFirstRun(SettingsStore &store)
        : m_store(store)
    {
    }

    bool firstRunComplete() const override;
    AppExperienceMode appExperienceMode() const override;
    QSet<QString> enabledToolIDs() const override;
    bool imessageEnabled() const override;
    bool whatsappEnabled() const override;
    bool productAnalyticsEnabled() const override;
    bool productAnalyticsPreferenceRecorded() const override;
    QString termsAcceptedVersion() const override;

    void setAppExperienceMode(AppExperienceMode value) override;
    void setEnabledToolIDs(const QSet<QString> &value) override;
    void setTermsAcceptedVersion(const QString &value) override;
    void setTermsAcceptedAt(double secondsSince1970) override;
    void setImessageEnabled(bool value) override;
    void setWhatsappEnabled(bool value) override;
    void setWalkthroughComplete(bool value) override;
    void setWalkthroughSkipped(bool value) override;
    void setProductAnalyticsPreferenceRecorded(bool value) override;
    void setProductAnalyticsEnabled(bool value) override;
    void setFirstRunComplete(bool value) override;

private:
    // Not owned: the store must outlive this object.
    SettingsStore &m_store;
};

} // namespace zarvo
