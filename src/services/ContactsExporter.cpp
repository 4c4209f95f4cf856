/*
 * Turns an address book into two JSON side files in a cycle that starts and ends on the main
 * thread. exportNow checks access, hands the read to a background job, and finishSnapshot later
 * writes the files and records the outcome. m_isExporting is raised in exportNow and lowered only
 * in endExport, which also starts the one re-run remembered in m_pendingExport. The helpers that
 * turn a contact into names, keys and birthdays are static and touch no member state, which is
 * what lets the job call them away from the main thread.
 */
#include "services/ContactsExporter.h"

#include "core/AppStoragePaths.h"
#include "core/AtomicFile.h"
#include "core/Clock.h"
#include "core/IsoDate.h"
#include "core/PoolJob.h"
#include "platform/SystemLog.h"
#include "services/ContactAvatarStore.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <nlohmann/json.hpp>
#include <unicode/ucal.h>

#include <memory>

namespace zarvo {

namespace {

using Json = nlohmann::json;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString unwrappedLabel(QString label)
{
    // System labels arrive wrapped in these markers, so "_$!<Birthday>!$_" becomes "birthday". A
    // label without markers is only trimmed and lower-cased, so both kinds compare alike.
    label.remove(QStringLiteral("_$!<"));
    label.remove(QStringLiteral(">!$_"));
    return label.trimmed().toLower();
}

// Lets the smart pointer close the ICU handle on every return path; a null pointer never reaches
// the deleter.
struct CalendarCloser {
    void operator()(UCalendar *calendar) const { ucal_close(calendar); }
};
using CalendarPtr = std::unique_ptr<UCalendar, CalendarCloser>;

// Both sides of a conversion open their calendar here, so they share one time zone. If the zones
// differed, midnight in one could fall on the previous day in the other.
CalendarPtr openCalendar(const char *locale)
{
    UErrorCode status = U_ZERO_ERROR;
    static const UChar utc[] = { u'U', u'T', u'C', 0 };
    CalendarPtr calendar(ucal_open(utc, -1, locale, UCAL_DEFAULT, &status));
    // U_FAILURE is false for ICU warnings, so falling back to default locale data does not count
    // as an error.
    if (U_FAILURE(status))
        return nullptr;
    // Strict mode makes ICU reject impossible fields when the time is computed. In lenient mode
    // day 31 of a 30-day month would silently roll into the next month.
    ucal_setAttribute(calendar.get(), UCAL_LENIENT, 0);
    return calendar;
}

// The Gregorian day of the instant the calendar holds, or nothing.
std::optional<QString> gregorianDay(UDate instant)
{
    const CalendarPtr gregorian = openCalendar("en_US@calendar=gregorian");
    if (!gregorian)
        return std::nullopt;
    // ICU functions do nothing once the status holds a failure, so one check after the last call
    // covers the whole chain.
    UErrorCode status = U_ZERO_ERROR;
    ucal_setMillis(gregorian.get(), instant, &status);
    const int year = ucal_get(gregorian.get(), UCAL_EXTENDED_YEAR, &status);
    // ICU counts months from 0, hence the added 1: January is read as 0 and printed as 01.
    const int month = ucal_get(gregorian.get(), UCAL_MONTH, &status) + 1;
    const int day = ucal_get(gregorian.get(), UCAL_DATE, &status);
    // Extended year 1 is 1 CE and 0 is 1 BCE, so this drops dates that the four-digit form cannot
    // express.
    if (U_FAILURE(status) || year < 1)
        return std::nullopt;
    return QString::asprintf("%04d-%02d-%02d", year, month, day);
}

// The Chinese calendar's extended years start in 2637 BCE.
constexpr int kChineseExtendedYearOffset = 2637;

} // namespace

// Reads the access state but exports nothing; the first export comes from a public call or a
// change notice.
ContactsExporter::ContactsExporter(
    ContactsSource &source, const Clock &clock, Options options, QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_clock(clock)
    , m_options(std::move(options))
    , m_authorizationStatus(source.authorizationStatus())
{
    connect(&m_source, &ContactsSource::contactsChanged, this, [this] {
        log(QStringLiteral("CNContactStoreDidChange fired, refreshing sidecar"));
        exportNow();
    });
}

ContactsExporter::~ContactsExporter() = default;

QString ContactsExporter::contactsFilePath() const
{
    return m_options.folder.isEmpty() ? AppStoragePaths::contactsSideFile()
                                      : m_options.folder + u'/' + QLatin1String(kContactsFileName);
}

QString ContactsExporter::birthdaysFilePath() const
{
    return m_options.folder.isEmpty() ? AppStoragePaths::birthdaysSideFile()
                                      : m_options.folder + u'/' + QLatin1String(kBirthdaysFileName);
}

// These words are written into the side files, so changing one changes the format for every
// reader. The return after the switch catches values outside the enum, and having no default case
// lets the compiler warn about a new enumerator.
QString ContactsExporter::permissionWord(ContactsAuthorization status)
{
    switch (status) {
    case ContactsAuthorization::NotDetermined:
        return QStringLiteral("not_determined");
    case ContactsAuthorization::Restricted:
        return QStringLiteral("restricted");
    case ContactsAuthorization::Denied:
        return QStringLiteral("denied");
    case ContactsAuthorization::Authorized:
        return QStringLiteral("granted");
    }
    return QStringLiteral("unknown");
}

// A state for which toString gives nothing is logged by its number, for example "future_7" for the
// value 7.
QString ContactsExporter::logWord(ContactsAuthorization status)
{
    const QString word = toString(status);
    return word.isEmpty() ? QStringLiteral("future_") + QString::number(static_cast<int>(status)) : word;
}

void ContactsExporter::log(const QString &line) const
{
    if (m_options.log)
        m_options.log(line);
    else
        SystemLog::write(QStringLiteral("contacts: ") + line);
}

// Emits even when the status is the same as before, so listeners must tolerate repeated signals.
void ContactsExporter::publishStatus(ContactsAuthorization status)
{
    m_authorizationStatus = status;
    emit stateChanged();
}

void ContactsExporter::bootstrap()
{
    const ContactsAuthorization status = m_source.authorizationStatus();
    publishStatus(status);
    log(QStringLiteral("bootstrap: contacts auth status = %1 (%2)")
            .arg(static_cast<int>(status))
            .arg(logWord(status)));
    // Returning here leaves the files of an earlier run untouched, whereas a denied or restricted
    // state goes on to exportNow and replaces them with empty ones.
    if (status == ContactsAuthorization::NotDetermined)
        return;
    exportNow();
}

void ContactsExporter::exportNow()
{
    if (m_isExporting) {
        // A flag and not a counter: five requests during one export still give a single re-run.
        m_pendingExport = true;
        log(QStringLiteral("exportNow: in-flight; queued re-run"));
        return;
    }
    // Raised before publishStatus emits, so a listener that calls exportNow from the signal is
    // queued instead of starting a nested export.
    m_isExporting = true;
    const ContactsAuthorization status = m_source.authorizationStatus();
    publishStatus(status);
    log(QStringLiteral("exportNow: status=%1").arg(logWord(status)));
    // This branch finishes synchronously: no job is started, and both files are written before
    // exportNow returns.
    if (status != ContactsAuthorization::Authorized) {
        writeEmptySidecar(permissionWord(status));
        endExport();
        return;
    }
    // The exporter may be destroyed while the job waits or reads. The job only carries this
    // pointer along; it is tested back on the main thread, where the exporter lives.
    QPointer<ContactsExporter> self(this);
    const ContactsSource *source = &m_source;
    QPointer<const ContactsSource> sourceGuard(source);
    auto job = [self, source, sourceGuard] {
        // The source outlives the exporter in every composition; the guard only spares a read
        // of a source that went away while the job waited.
        if (!sourceGuard)
            return;
        ContactsResult<ContactsSnapshot> result = enumerateSnapshot(*source);
        PoolJob::toMainThread([self, result = std::move(result)] {
            if (self)
                self->finishSnapshot(result);
        });
    };
    if (m_options.runInBackground)
        m_options.runInBackground(std::move(job));
    else
        PoolJob::start(std::move(job));
}

void ContactsExporter::finishSnapshot(const ContactsResult<ContactsSnapshot> &result)
{
    // A failed read writes nothing, so the files keep their last contents and only lastError tells
    // of the failure.
    if (!result.ok()) {
        m_lastError = QStringLiteral("enumerateContacts failed: ") + result.error().message;
        log(result.error().message);
        emit stateChanged();
        endExport();
        return;
    }
    const ContactsSnapshot &snapshot = result.value();
    if (writeSidecars(permissionWord(ContactsAuthorization::Authorized), snapshot)) {
        // Cleared before recordExport emits stateChanged, so listeners see the new count and the
        // cleared error together.
        m_lastError.reset();
        // Counts distinct contact keys, not people: one contact with two numbers and an e-mail
        // address adds 3.
        recordExport(static_cast<int>(snapshot.handles.size()));
        log(QStringLiteral("exported %1 contact handles (%2 birthdays) to sidecar")
                .arg(snapshot.handles.size())
                .arg(snapshot.birthdays.size()));
    } else {
        emit stateChanged();
    }
    endExport();
}

void ContactsExporter::requestAccessAndExport()
{
    const ContactsAuthorization before = m_source.authorizationStatus();
    log(QStringLiteral("requestAccessAndExport: status before request = %1").arg(logWord(before)));
    // Once access has been decided there is nothing to ask, and exportNow handles granted and
    // refused states alike.
    if (before != ContactsAuthorization::NotDetermined) {
        exportNow();
        return;
    }
    // The reply can arrive long after this call returns, so it must not assume that the exporter
    // still exists.
    QPointer<ContactsExporter> self(this);
    m_source.requestAccess([self](ContactsAccessReply reply) {
        if (!self)
            return;
        // A failed request leaves the files and the published status as they were, since no
        // decision was learned from it.
        if (reply.error) {
            self->m_lastError = QStringLiteral("requestAccess failed: ") + *reply.error;
            self->log(QStringLiteral("requestAccess threw: ") + *reply.error);
            emit self->stateChanged();
            return;
        }
        // The published status is read again from the source, while the reply's granted flag alone
        // chooses the branch below.
        const ContactsAuthorization after = self->m_source.authorizationStatus();
        self->publishStatus(after);
        self->log(QStringLiteral("requestAccessAndExport: granted=%1, status after request = %2")
                      .arg(reply.granted ? 1 : 0)
                      .arg(logWord(after)));
        if (reply.granted)
            self->exportNow();
        else
            self->writeEmptySidecar(permissionWord(ContactsAuthorization::Denied));
    });
}

// A successful empty write counts as an export of 0 handles, so lastExportAt moves forward here
// too.
void ContactsExporter::writeEmptySidecar(const QString &status)
{
    if (writeSidecars(status, {}))
        recordExport(0);
    else
        emit stateChanged();
}

bool ContactsExporter::writeSidecars(const QString &status, const ContactsSnapshot &snapshot)
{
    // An existing file is replaced whole or left as it was; a failure of the first file does
    // not stop the second, and neither counts as an export.
    const auto write = [this](const QString &path, const char *what, const Json &json) {
        const FileWriteResult written = AtomicFile::writeJsonAtomically(path, json);
        if (written)
            return true;
        const QString text = QLatin1String(what) + QStringLiteral(" write failed: ") + written.error;
        // If both writes fail, lastError ends up with the text of the second one; the log has
        // both.
        m_lastError = text;
        log(text);
        return false;
    };

    // Started as an explicit object because a default Json value is null: an empty snapshot must
    // give {} and not null. The birthday arrays below are typed for the same reason.
    Json handles = Json::object();
    for (const auto &[key, name] : snapshot.handles)
        handles[utf8(key)] = utf8(name);
    Json contacts = {
        { "count", snapshot.handles.size() },
        { "generated_at", utf8(IsoDate::format(m_clock.now(), IsoDate::Precision::Seconds)) },
        { "handles", std::move(handles) },
        { "permission_status", utf8(status) },
        { "source", kSource },
        { "version", kSchemaVersion },
    };
    const bool contactsWritten = write(contactsFilePath(), "sidecar", contacts);

    Json birthdays = Json::array();
    for (const BirthdayRecord &record : snapshot.birthdays) {
        Json keys = Json::array();
        for (const QString &key : record.handles)
            keys.push_back(utf8(key));
        // A braced list of pairs that each begin with a string becomes a JSON object.
        // "best_handle" is present in every record, as null when the contact has none, so readers
        // need not test for the key.
        birthdays.push_back({
            { "best_handle", record.bestHandle ? Json(utf8(*record.bestHandle)) : Json(nullptr) },
            { "birthday", utf8(record.birthday) },
            { "handles", std::move(keys) },
            { "name", utf8(record.name) },
        });
    }
    // Here "count" is the number of birthday records, while in the contacts file it is the number
    // of keys.
    Json birthdaysFile = {
        { "birthdays", birthdays },
        { "count", snapshot.birthdays.size() },
        { "generated_at", utf8(IsoDate::format(m_clock.now(), IsoDate::Precision::Seconds)) },
        { "permission_status", utf8(status) },
        { "source", kSource },
        { "version", kBirthdaysCacheSchemaVersion },
    };
    const bool birthdaysWritten = write(birthdaysFilePath(), "birthdays sidecar", birthdaysFile);
    return contactsWritten && birthdaysWritten;
}

void ContactsExporter::recordExport(int count)
{
    m_lastExportAt = m_clock.now();
    m_lastExportCount = count;
    emit stateChanged();
}

void ContactsExporter::endExport()
{
    m_isExporting = false;
    if (!m_pendingExport)
        return;
    // Cleared before the re-run is queued, so a request made during that re-run can be remembered
    // anew.
    m_pendingExport = false;
    // Queued so that the re-run starts from the event loop and not inside the export that is just
    // ending. Qt drops the call if the exporter is destroyed first.
    QMetaObject::invokeMethod(this, &ContactsExporter::exportNow, Qt::QueuedConnection);
}

// The organization is used only when both personal names are blank after trimming. An empty result
// makes enumerateSnapshot leave the contact out of both files.
QString ContactsExporter::displayName(const Contact &contact)
{
    QStringList parts;
    for (const QString &part : { contact.givenName.trimmed(), contact.familyName.trimmed() }) {
        if (!part.isEmpty())
            parts << part;
    }
    if (!parts.isEmpty())
        return parts.join(u' ');
    return contact.organizationName.trimmed();
}

QString ContactsExporter::contactKey(const QString &value)
{
    if (value.contains(u'@'))
        return value.toLower();
    // Without "@" the shared rule keeps the same number characters.
    return ContactAvatarStore::canonicalKey(value).value_or(QString());
}

QStringList ContactsExporter::contactKeys(const Contact &contact)
{
    QStringList keys;
    for (const QList<ContactLabeledValue> *values : { &contact.phoneNumbers, &contact.emailAddresses }) {
        for (const ContactLabeledValue &value : *values) {
            const QString key = contactKey(value.value);
            // Duplicates are tested after normalizing, so two spellings of one number that reduce
            // to the same key are listed once.
            if (!key.isEmpty() && !keys.contains(key))
                keys << key;
        }
    }
    return keys;
}

// The label is the outer loop, so a mobile number wins even when an iPhone number stands before
// it. The result is trimmed but not normalized, so it need not equal any entry of contactKeys.
std::optional<QString> ContactsExporter::bestHandle(const Contact &contact)
{
    for (const QString &label : { ContactLabels::mobile, ContactLabels::iPhone }) {
        for (const ContactLabeledValue &phone : contact.phoneNumbers) {
            if (phone.label == label && !phone.value.trimmed().isEmpty())
                return phone.value.trimmed();
        }
    }
    // Without a preferred label only the first phone counts, then only the first e-mail address. A
    // blank first phone leads to the e-mail address, not to the second phone.
    if (!contact.phoneNumbers.isEmpty() && !contact.phoneNumbers.first().value.trimmed().isEmpty())
        return contact.phoneNumbers.first().value.trimmed();
    if (!contact.emailAddresses.isEmpty() && !contact.emailAddresses.first().value.trimmed().isEmpty())
        return contact.emailAddresses.first().value.trimmed();
    return std::nullopt;
}

std::optional<QString> ContactsExporter::gregorianBirthdayString(const std::optional<ContactDate> &date)
{
    if (!date || date->month < 1 || date->month > 12 || date->day < 1 || date->day > 31)
        return std::nullopt;
    const QString monthDay = QString::asprintf("%02d-%02d", date->month, date->day);
    // A missing year is normal for birthdays and shortens the text: month 3 and day 7 give
    // "03-07", or "1990-03-07" with the year 1990.
    if (!date->year || *date->year < 1)
        return monthDay;
    return QString::asprintf("%04d-", *date->year) + monthDay;
}

std::optional<QString> ContactsExporter::convertedNonGregorianBirthdayString(
    const std::optional<ContactCalendarDate> &date)
{
    // Only lower bounds are tested, because month counts and lengths differ by calendar; the
    // strict calendar rejects values that are too high.
    if (!date || !date->year || *date->year < 1 || date->month < 1 || date->day < 1)
        return std::nullopt;
    int extendedYear = *date->year;
    const char *locale = nullptr;
    if (date->calendar == u"hebrew") {
        locale = "en_US@calendar=hebrew";
    } else if (date->calendar == u"chinese") {
        locale = "en_US@calendar=chinese";
        // For example, a date stored with year 2024 is looked up as extended year 2024 + 2637 =
        // 4661.
        extendedYear += kChineseExtendedYearOffset;
    } else if (date->calendar == u"gregorian") {
        return gregorianBirthdayString(ContactDate { date->year, date->month, date->day });
    } else {
        return std::nullopt;
    }
    const CalendarPtr calendar = openCalendar(locale);
    if (!calendar)
        return std::nullopt;
    // A freshly opened calendar holds the current time. Without clearing, today's time of day and
    // other leftover fields would mix into the birthday.
    ucal_clear(calendar.get());
    ucal_set(calendar.get(), UCAL_EXTENDED_YEAR, extendedYear);
    ucal_set(calendar.get(), UCAL_MONTH, date->month - 1);
    ucal_set(calendar.get(), UCAL_DATE, date->day);
    UErrorCode status = U_ZERO_ERROR;
    // The setters report no errors; the fields are first combined and checked here, so an
    // impossible date shows up in this status.
    const UDate instant = ucal_getMillis(calendar.get(), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return gregorianDay(instant);
}

// The sources are tried in order and the first usable text wins, so a plain birthday without a
// year still beats a converted one with a year.
std::optional<QString> ContactsExporter::birthdayString(const Contact &contact)
{
    if (auto text = gregorianBirthdayString(contact.birthday))
        return text;
    if (auto text = convertedNonGregorianBirthdayString(contact.nonGregorianBirthday))
        return text;
    for (const ContactLabeledDate &entry : contact.dates) {
        if (entry.label.isEmpty() || unwrappedLabel(entry.label) != ContactLabels::birthday)
            continue;
        // An entry labelled as a birthday but holding an unusable date does not end the search;
        // later entries still get their turn.
        if (auto text = gregorianBirthdayString(entry.date))
            return text;
    }
    return std::nullopt;
}

ContactsResult<ContactsExporter::ContactsSnapshot> ContactsExporter::enumerateSnapshot(
    const ContactsSource &source)
{
    const ContactsResult<QList<Contact>> contacts = source.allContacts();
    if (!contacts.ok())
        return contacts.error();
    ContactsSnapshot snapshot;
    for (const Contact &contact : contacts.value()) {
        const QString name = displayName(contact);
        if (name.isEmpty())
            continue;
        const QStringList keys = contactKeys(contact);
        // When contacts share a key, the one later in the address book gives the name.
        for (const QString &key : keys)
            snapshot.handles[key] = name;
        // A contact without phone or e-mail still gets a birthday record, with an empty key list
        // and no best handle.
        if (const auto birthday = birthdayString(contact))
            snapshot.birthdays.append({ name, *birthday, keys, bestHandle(contact) });
    }
    return snapshot;
}

} // namespace zarvo
