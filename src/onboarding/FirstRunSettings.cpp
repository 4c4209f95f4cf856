/*
 * Passes each first-run read and write straight through to the settings store, one call for one
 * call. Nothing is cached here, so a read gives what the store returns at that moment, and writes
 * are neither held back nor merged. The store therefore sees the writes in the caller's order,
 * which OnboardingModel::commit() depends on.
 */
#include "onboarding/FirstRunSettings.h"

#include "preferences/SettingsStore.h"

namespace zarvo {

bool SettingsStoreFirstRun::firstRunComplete() const { return m_store.firstRunComplete(); }
AppExperienceMode SettingsStoreFirstRun::appExperienceMode() const { return m_store.appExperienceMode(); }
QSet<QString> SettingsStoreFirstRun::enabledToolIDs() const { return m_store.enabledToolIDs(); }
bool SettingsStoreFirstRun::imessageEnabled() const { return m_store.imessageEnabled(); }
bool SettingsStoreFirstRun::whatsappEnabled() const { return m_store.whatsappEnabled(); }
bool SettingsStoreFirstRun::productAnalyticsEnabled() const { return m_store.productAnalyticsEnabled(); }
// Forwarded apart from productAnalyticsEnabled(), so a caller that needs a deliberate opt-in has
// to ask for both.
bool SettingsStoreFirstRun::productAnalyticsPreferenceRecorded() const
{
    return m_store.productAnalyticsPreferenceRecorded();
}
QString SettingsStoreFirstRun::termsAcceptedVersion() const { return m_store.termsAcceptedVersion(); }

void SettingsStoreFirstRun::setAppExperienceMode(AppExperienceMode value) { m_store.setAppExperienceMode(value); }
void SettingsStoreFirstRun::setEnabledToolIDs(const QSet<QString> &value) { m_store.setEnabledToolIDs(value); }
void SettingsStoreFirstRun::setTermsAcceptedVersion(const QString &value) { m_store.setTermsAcceptedVersion(value); }
// The value is in seconds, not milliseconds, and passes through without conversion.
void SettingsStoreFirstRun::setTermsAcceptedAt(double secondsSince1970)
{
    m_store.setTermsAcceptedAt(secondsSince1970);
}
void SettingsStoreFirstRun::setImessageEnabled(bool value) { m_store.setImessageEnabled(value); }
void SettingsStoreFirstRun::setWhatsappEnabled(bool value) { m_store.setWhatsappEnabled(value); }
void SettingsStoreFirstRun::setWalkthroughComplete(bool value) { m_store.setWalkthroughComplete(value); }
void SettingsStoreFirstRun::setWalkthroughSkipped(bool value) { m_store.setWalkthroughSkipped(value); }
void SettingsStoreFirstRun::setProductAnalyticsPreferenceRecorded(bool value)
{
    m_store.setProductAnalyticsPreferenceRecorded(value);
}
void SettingsStoreFirstRun::setProductAnalyticsEnabled(bool value) { m_store.setProductAnalyticsEnabled(value); }
// Sets this one flag without looking at the others, so writing the remaining choices first is up
// to the caller.
void SettingsStoreFirstRun::setFirstRunComplete(bool value) { m_store.setFirstRunComplete(value); }

} // namespace zarvo
