#pragma once

#include "core/AppStoragePaths.h"
#include "platform/ContactsSource.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

namespace zarvo {

class Clock;

// Writes the address book into two JSON side files in .orrin-mcp of the storage home (where
// every name look-up reads them: AppStoragePaths), so that processes without address-book access
// can name phone numbers and e-mail addresses and know birthdays:
// - "contacts-cache.json": every contact key mapped to the contact's display name;
// - "birthdays-cache.json": one record per contact with a known birthday.
// Without access both files are still written, empty, with the reason in "permission_status".
//
// Reading the address book runs on the thread pool; everything else runs on the main thread.
// Requests made while an export runs collapse into one further export after it. Every change
// notice of the address book starts an export. Main thread only.
class ContactsExporter : public QObject {
    Q_OBJECT
    Q_PROPERTY(int authorizationStatus READ authorizationStatusValue NOTIFY stateChanged)
    Q_PROPERTY(QDateTime lastExportAt READ lastExportAtValue NOTIFY stateChanged)
    Q_PROPERTY(int lastExportCount READ lastExportCount NOTIFY stateChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY stateChanged)
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr int kBirthdaysCacheSchemaVersion = 1;
    static constexpr const char *kSource = "menubar-cnContactStore";
    static constexpr const char *kContactsFileName = AppStoragePaths::kContactsSideFileName;
    static constexpr const char *kBirthdaysFileName = AppStoragePaths::kBirthdaysSideFileName;

    struct BirthdayRecord {
        QString name;
        QString birthday;
        QStringList handles; // phones first, no repeats
        std::optional<QString> bestHandle;
        friend bool operator==(const BirthdayRecord &, const BirthdayRecord &) = default;
    };

    struct ContactsSnapshot {
        std::map<QString, QString> handles; // contact key to display name
        QList<BirthdayRecord> birthdays; // in address-book order
    };

    struct Options {
        // The folder of the side files; empty: the storage home's, as AppStoragePaths names it
        // at each write.
        QString folder;
        // Runs a job off the main thread; unset: the application's pool.
        std::function<void(std::function<void()>)> runInBackground;
        // Receives the exporter's log lines; unset: the system log.
        std::function<void(const QString &)> log;
    };

    ContactsExporter(
        ContactsSource &source, const Clock &clock, Options options = {}, QObject *parent = nullptr);
    ~ContactsExporter() override;

    [[nodiscard]] ContactsAuthorization authorizationStatus() const { return m_authorizationStatus; }
    [[nodiscard]] const std::optional<QDateTime> &lastExportAt() const { return m_lastExportAt; }
    [[nodiscard]] int lastExportCount() const { return m_lastExportCount; }
    [[nodiscard]] const std::optional<QString> &lastError() const { return m_lastError; }
    [[nodiscard]] bool isExporting() const { return m_isExporting; }
    [[nodiscard]] QString contactsFilePath() const;
    [[nodiscard]] QString birthdaysFilePath() const;

    // Start-up entry: exports unless access was never decided (no prompt is shown).
    void bootstrap();
    // Exports now, or queues one re-run when an export is running.
    void exportNow();
    // Asks for access when it was never decided, then exports (empty files when refused).
    void requestAccessAndExport();
    // The desktop has no settings page for address-book access: nothing happens.
    static void openContactsSettings() { }

    // The words of an access state in "permission_status" and in log lines.
    [[nodiscard]] static QString permissionWord(ContactsAuthorization status);
    [[nodiscard]] static QString logWord(ContactsAuthorization status);

    // The pieces of the export, pure and safe on any thread.
    [[nodiscard]] static QString displayName(const Contact &contact);
    // A value with "@" is lower-cased as it is; any other value keeps its last ten number
    // characters (all when fewer); empty when there are none.
    [[nodiscard]] static QString contactKey(const QString &value);
    [[nodiscard]] static QStringList contactKeys(const Contact &contact);
    [[nodiscard]] static std::optional<QString> bestHandle(const Contact &contact);
    [[nodiscard]] static std::optional<QString> birthdayString(const Contact &contact);
    [[nodiscard]] static std::optional<QString> gregorianBirthdayString(
        const std::optional<ContactDate> &date);
    // A birthday of another calendar as its Gregorian day in UTC ("YYYY-MM-DD"); nothing without
    // a year, for an unknown calendar or a day the calendar does not have. Hebrew years are
    // counted from the creation era; Chinese dates carry the Gregorian year in which their
    // Chinese year begins.
    [[nodiscard]] static std::optional<QString> convertedNonGregorianBirthdayString(
        const std::optional<ContactCalendarDate> &date);
    [[nodiscard]] static ContactsResult<ContactsSnapshot> enumerateSnapshot(const ContactsSource &source);

signals:
    void stateChanged();

private:
    int authorizationStatusValue() const { return static_cast<int>(m_authorizationStatus); }
    QDateTime lastExportAtValue() const { return m_lastExportAt.value_or(QDateTime()); }
    QString lastErrorText() const { return m_lastError.value_or(QString()); }

    void publishStatus(ContactsAuthorization status);
    void finishSnapshot(const ContactsResult<ContactsSnapshot> &result);
    void writeEmptySidecar(const QString &status);
    // Writes both files; on a failure keeps its text in lastError and answers false.
    bool writeSidecars(const QString &status, const ContactsSnapshot &snapshot);
    void recordExport(int count);
    void endExport();
    void log(const QString &line) const;

    ContactsSource &m_source;
    const Clock &m_clock;
    Options m_options;
    ContactsAuthorization m_authorizationStatus;
    std::optional<QDateTime> m_lastExportAt;
    int m_lastExportCount = 0;
    std::optional<QString> m_lastError;
    bool m_isExporting = false;
    bool m_pendingExport = false;
};

} // namespace zarvo
