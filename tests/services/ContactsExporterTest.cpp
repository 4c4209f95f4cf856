/*
 * Tests the export of contacts into two JSON files, one that maps contact keys to names and one
 * that lists birthdays. ExporterRig supplies a temporary folder, a settable clock, a log and a job
 * runner that either runs a job at once or holds it. A test typically fills a source with cards or
 * contacts, asks for an export, waits for it to end and then reads the files and the exporter's
 * last count, time and error. The later tests cover withheld access, failed reads and writes, and
 * requests that arrive while an export is running.
 */
#include "services/ContactsExporter.h"

#include "platform/FakeContactsSource.h"
#include "platform/VCardContactsSource.h"
#include "support/Eventually.h"
#include "support/VirtualClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

using namespace zarvo;
using nlohmann::json;

namespace {

// The 450 ms tell two values apart: lastExportAt() keeps them, while generated_at in the file
// stops at the full second.
const QDateTime kNow(QDate(2026, 5, 4), QTime(12, 0, 7, 450), Qt::UTC);

// The callbacks in the options capture this, so a rig has to outlive its exporter and must stay
// where it is.
struct ExporterRig {
    QTemporaryDir dir;
    VirtualClock clock { kNow };
    QStringList logLines;
    QList<std::function<void()>> heldJobs;
    // Looked at when a job arrives, so it takes effect even if it is set after options() was
    // called.
    bool holdJobs = false;

    QString sideFolder() const { return dir.filePath(QStringLiteral("side")); }
    QString bookFolder() const { return dir.filePath(QStringLiteral("book")); }

    ContactsExporter::Options options()
    {
        ContactsExporter::Options o;
        o.folder = sideFolder();
        o.log = [this](const QString &line) { logLines << line; };
        // Unless held, a job has already finished when this call returns, so the exporter has to
        // cope with work that ends inside the call that starts it.
        o.runInBackground = [this](std::function<void()> job) {
            if (holdJobs)
                heldJobs << std::move(job);
            else
                job();
        };
        return o;
    }

    // Wraps the given lines in a vCard. Each line, the last one included, has to end with \r\n,
    // since END:VCARD is appended directly. The folder is made on demand, so there is none before
    // the first card.
    void writeCard(const QString &fileName, const QByteArray &card)
    {
        QDir().mkpath(bookFolder());
        QFile file(QDir(bookFolder()).filePath(fileName));
        // A failure here leaves just this function, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCARD\r\nVERSION:3.0\r\n" + card + "END:VCARD\r\n");
    }

    json read(const QString &path) const
    {
        QFile file(path);
        // A file that cannot be opened gives JSON null, which differs from the object of an empty
        // export. Broken JSON makes the parser throw.
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        return json::parse(file.readAll().toStdString());
    }
};

// Waits until no export is running and then handles the events still queued. It does not prove
// that an export took place, since the condition also holds if none was started. The return type
// must be void for ASSERT_TRUE to compile.
void settle(const ContactsExporter &exporter)
{
    ASSERT_TRUE(eventually([&] { return !exporter.isExporting(); }));
    QCoreApplication::processEvents();
}

mode_t modeOf(const QString &path)
{
    struct stat st { };
    // No check expects the mode 0, so a missing file fails the comparison.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    // Drops the file type bits and keeps the permission bits, so that the result compares with
    // 0600.
    return st.st_mode & 07777;
}

} // namespace

TEST(ContactsExporterTest, ExportsKeysNamesAndBirthdayRecordsFromCards)
{
    ExporterRig rig;
    ASSERT_TRUE(rig.dir.isValid());
    // TYPE=CELL has to become the mobile label, which makes the second number the best handle
    // below although the home number comes first. The third number has no digits and yields no
    // key.
    rig.writeCard("01.vcf",
        "N:Lee;Ann;;;\r\nTEL;TYPE=HOME:555 1234\r\nTEL;TYPE=CELL:+1 (415) 555-0100\r\nTEL:ext. only\r\n"
        "EMAIL:Shared@Example.COM\r\nBDAY:1990-03-15\r\n");
    // There is no N line, so the name has to come from FN or ORG. 02079460000 has eleven digits,
    // and the last ten make the key.
    rig.writeCard("02.vcf", "FN:Acme Plumbing\r\nORG:Acme Plumbing\r\nTEL:020 7946 0000\r\n");
    // Neither the number nor the birthday is exported, as there is no name to go with them.
    rig.writeCard("03.vcf", "TEL:+44 20 7946 1111\r\nBDAY:--0704\r\n"); // no name at all
    // Shares a number and an e-mail address with Ann Lee; the address differs in case but gives
    // the same key.
    rig.writeCard("04.vcf", "N:Ng;Bo;;;\r\nEMAIL:shared@example.com\r\nTEL:555 1234\r\n");
    // Has a birthday but no handle, so it shows up in the birthdays file alone.
    rig.writeCard("05.vcf", "N:Quiet;Cy;;;\r\nBDAY:--1225\r\n");

    VCardContactsSource source(rig.bookFolder());
    ContactsExporter exporter(source, rig.clock, rig.options());
    exporter.exportNow();
    settle(exporter);

    const json contacts = rig.read(exporter.contactsFilePath());
    // nlohmann turns a list of pairs that start with strings into an object, so this is a map from
    // key to name and the order of the rows does not matter.
    const json expectedHandles = {
        { "5551234", "Bo Ng" }, // shared with Ann Lee; the later card wins
        { "4155550100", "Ann Lee" },
        { "shared@example.com", "Bo Ng" },
        { "2079460000", "Acme Plumbing" },
    };
    EXPECT_EQ(contacts["handles"], expectedHandles);
    // Counts keys and not people: the five cards leave four distinct keys.
    EXPECT_EQ(contacts["count"], 4);
    EXPECT_EQ(contacts["permission_status"], "granted");
    EXPECT_EQ(contacts["source"], "menubar-cnContactStore");
    EXPECT_EQ(contacts["version"], 1);
    EXPECT_EQ(contacts["generated_at"], "2026-05-04T12:00:07Z");

    const json birthdays = rig.read(exporter.birthdaysFilePath());
    // Ann Lee's record lists her own three keys, even the two that the handles map gives to Bo Ng.
    // Bo Ng has no birthday and so no record.
    const json expectedBirthdays = json::array({
        { { "best_handle", "+1 (415) 555-0100" }, { "birthday", "1990-03-15" },
            { "handles", { "5551234", "4155550100", "shared@example.com" } }, { "name", "Ann Lee" } },
        { { "best_handle", nullptr }, { "birthday", "12-25" }, { "handles", json::array() },
            { "name", "Cy Quiet" } },
    });
    EXPECT_EQ(birthdays["birthdays"], expectedBirthdays);
    EXPECT_EQ(birthdays["count"], 2);
    EXPECT_EQ(birthdays["permission_status"], "granted");

    EXPECT_EQ(exporter.lastExportCount(), 4);
    EXPECT_EQ(exporter.lastExportAt(), kNow);
    EXPECT_EQ(exporter.lastError(), std::nullopt);
    // With 0600 only the owner can read or write the contact data.
    EXPECT_EQ(modeOf(exporter.contactsFilePath()), 0600u);
    EXPECT_EQ(modeOf(exporter.birthdaysFilePath()), 0600u);
    EXPECT_TRUE(rig.logLines.contains(QStringLiteral("exported 4 contact handles (2 birthdays) to sidecar")));
}

TEST(ContactsExporterTest, ContactKeysFollowTheHandleRules)
{
    // A value without a key gives an empty string here, where the avatar store's canonicalKey()
    // gives no value. The blank before an e-mail address also stays in the key, while
    // canonicalKey() trims it.
    const struct {
        const char *value;
        const char *key;
    } cases[] = {
        { "555 1234", "5551234" }, { "+1 (415) 555-0100", "4155550100" },
        { "Ann@Example.COM", "ann@example.com" }, { " Ann@Example.COM", " ann@example.com" }, // not trimmed
        { "no digits", "" },
        { "\u0661\u0662\u0663", "\u0661\u0662\u0663" }, // Arabic-Indic digits kept as written
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContactsExporter::contactKey(QString::fromUtf8(c.value)), QString::fromUtf8(c.key))
            << c.value;
}

TEST(ContactsExporterTest, BirthdayTextInEveryCalendarAndDatedEntry)
{
    const auto withBirthday = [](std::optional<ContactDate> day) {
        Contact c;
        c.birthday = day;
        return c;
    };
    const auto withCalendar = [](ContactCalendarDate day) {
        Contact c;
        c.nonGregorianBirthday = day;
        return c;
    };
    const auto withDates = [](QList<ContactLabeledDate> dates) {
        Contact c;
        c.dates = dates;
        return c;
    };
    // A Hebrew date without a year falls on no fixed Gregorian day and gives no text. The labelled
    // date has to be tried after it, which yields 1988-06-01.
    Contact hebrewWithoutYearThenLabelled = withCalendar({ "hebrew", std::nullopt, 7, 14 });
    hebrewWithoutYearThenLabelled.dates = { { "_$!<Birthday>!$_", { 1988, 6, 1 } } };

    // Days are not checked against the length of the month, so 2001-02-31 passes, while month 13
    // and day 0 give nothing. Year 0 counts as no year, so 0, 1, 2 becomes 01-02. The Chinese year
    // is given as the Gregorian year it starts in, so 2024, 1, 1 is 2024-02-10. Labels match
    // without regard to case, to blanks around them or to the _$!<...>!$_ wrapper.
    const struct {
        const char *what;
        Contact contact;
        std::optional<QString> text;
    } cases[] = {
        { "with year", withBirthday(ContactDate { 1990, 3, 15 }), "1990-03-15" },
        { "without year", withBirthday(ContactDate { std::nullopt, 12, 25 }), "12-25" },
        { "year zero", withBirthday(ContactDate { 0, 1, 2 }), "01-02" },
        { "any day up to 31", withBirthday(ContactDate { 2001, 2, 31 }), "2001-02-31" },
        { "month 13", withBirthday(ContactDate { 2001, 13, 1 }), std::nullopt },
        { "day 0", withBirthday(ContactDate { 2001, 1, 0 }), std::nullopt },
        { "hebrew 1 Tishri 5785", withCalendar({ "hebrew", 5785, 1, 1 }), "2024-10-03" },
        { "chinese new year 2024", withCalendar({ "chinese", 2024, 1, 1 }), "2024-02-10" },
        { "hebrew without year", withCalendar({ "hebrew", std::nullopt, 1, 1 }), std::nullopt },
        { "chinese without year", withCalendar({ "chinese", std::nullopt, 1, 1 }), std::nullopt },
        { "hebrew without year, labelled date follows", hebrewWithoutYearThenLabelled, "1988-06-01" },
        { "wrapped label", withDates({ { "_$!<Birthday>!$_", { std::nullopt, 4, 9 } } }), "04-09" },
        { "blanks and capitals", withDates({ { "  BIRTHDAY ", { 1970, 11, 30 } } }), "1970-11-30" },
        { "unlabelled then labelled",
            withDates({ { "", { 2000, 1, 1 } }, { "anniversary", { 2000, 2, 2 } },
                { "birthday", { 2000, 3, 3 } } }),
            "2000-03-03" },
        { "only an anniversary", withDates({ { "anniversary", { 2000, 2, 2 } } }), std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContactsExporter::birthdayString(c.contact), c.text) << c.what;
}

TEST(ContactsExporterTest, OtherCalendarBirthdaysAreReadFromCards)
{
    ExporterRig rig;
    // 57850101 stands for year 5785, month 1, day 1 of the Hebrew calendar.
    rig.writeCard(
        "01.vcf", "N:Levi;Dan;;;\r\nX-ALTBDAY;CALSCALE=hebrew:57850101\r\nEMAIL:dan@example.com\r\n");
    // Read as a Gregorian date this would be 1 January; in the Chinese calendar it is new year's
    // day, 10 February 2024.
    rig.writeCard(
        "02.vcf", "N:Wu;Mei;;;\r\nX-ALTBDAY;CALSCALE=chinese:20240101\r\nTEL;TYPE=CELL:138 0013 8000\r\n");
    // Without a year the date cannot be converted, so Noa Bar gets no birthday record.
    rig.writeCard("03.vcf", "N:Bar;Noa;;;\r\nX-ALTBDAY;CALSCALE=hebrew:--0101\r\nEMAIL:noa@example.com\r\n");
    VCardContactsSource source(rig.bookFolder());
    ContactsExporter exporter(source, rig.clock, rig.options());
    exporter.exportNow();
    settle(exporter);

    const json birthdays = rig.read(exporter.birthdaysFilePath());
    // 138 0013 8000 has eleven digits, so its key loses the leading 1, while best_handle keeps the
    // number as written.
    const json expected = json::array({
        { { "best_handle", "dan@example.com" }, { "birthday", "2024-10-03" },
            { "handles", { "dan@example.com" } }, { "name", "Dan Levi" } },
        { { "best_handle", "138 0013 8000" }, { "birthday", "2024-02-10" }, { "handles", { "3800138000" } },
            { "name", "Mei Wu" } },
    });
    EXPECT_EQ(birthdays["birthdays"], expected);
}

TEST(ContactsExporterTest, BestHandlePrefersMobileThenIPhoneThenFirstPhoneThenEmail)
{
    const auto contact = [](QList<ContactLabeledValue> phones, QList<ContactLabeledValue> mails) {
        Contact c;
        c.phoneNumbers = phones;
        c.emailAddresses = mails;
        return c;
    };
    // In the first row the mobile number stands last and still wins, and " 3 " is trimmed to 3. A
    // blank first phone is passed over in favour of the e-mail address. The contacts have no
    // names, which bestHandle() does not need.
    const struct {
        const char *what;
        Contact contact;
        std::optional<QString> best;
    } cases[] = {
        { "mobile", contact({ { "home", "1" }, { "iPhone", "2" }, { "mobile", " 3 " } }, {}), "3" },
        { "iPhone", contact({ { "home", "1" }, { "iPhone", "2" } }, {}), "2" },
        { "first phone", contact({ { "home", "1" }, { "work", "2" } }, { { "", "a@b.c" } }), "1" },
        { "blank first phone, e-mail", contact({ { "home", "  " } }, { { "", "a@b.c" } }), "a@b.c" },
        { "nothing", contact({}, {}), std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContactsExporter::bestHandle(c.contact), c.best) << c.what;
}

TEST(ContactsExporterTest, WithoutAccessBothFilesAreWrittenEmptyWithTheReason)
{
    // The value 7 is none of the named states: the files then say unknown, while the log keeps the
    // number as future_7.
    const struct {
        ContactsAuthorization status;
        const char *word;
        const char *logLine;
    } cases[] = {
        { ContactsAuthorization::NotDetermined, "not_determined", "exportNow: status=notDetermined" },
        { ContactsAuthorization::Restricted, "restricted", "exportNow: status=restricted" },
        { ContactsAuthorization::Denied, "denied", "exportNow: status=denied" },
        { static_cast<ContactsAuthorization>(7), "unknown", "exportNow: status=future_7" },
    };
    for (const auto &c : cases) {
        // A new rig for each status keeps files and log lines of the previous case from satisfying
        // the checks.
        ExporterRig rig;
        FakeContactsSource source;
        Contact ann;
        ann.givenName = QStringLiteral("Ann");
        ann.phoneNumbers = { { "mobile", "555 1234" } };
        ann.birthday = ContactDate { 1990, 1, 1 };
        // The source does hold a contact with a birthday, so the empty files come from the
        // withheld access and not from an empty book.
        source.setContacts({ ann });
        source.setAuthorizationStatus(c.status);
        ContactsExporter exporter(source, rig.clock, rig.options());
        exporter.exportNow();
        settle(exporter);

        const json contacts = rig.read(exporter.contactsFilePath());
        const json birthdays = rig.read(exporter.birthdaysFilePath());
        EXPECT_EQ(contacts["permission_status"], c.word);
        EXPECT_EQ(contacts["handles"], json::object()) << c.word;
        EXPECT_EQ(contacts["count"], 0);
        EXPECT_EQ(birthdays["permission_status"], c.word);
        EXPECT_EQ(birthdays["birthdays"], json::array()) << c.word;
        // Writing the empty files counts as an export, so the time is set although the count is 0.
        EXPECT_EQ(exporter.lastExportAt(), kNow);
        EXPECT_EQ(exporter.lastExportCount(), 0);
        EXPECT_EQ(source.readCount(), 0) << c.word;
        EXPECT_TRUE(rig.logLines.contains(QLatin1String(c.logLine))) << c.logLine;
    }
}

TEST(ContactsExporterTest, BootstrapWritesNothingUntilAccessIsDecided)
{
    ExporterRig rig;
    VCardContactsSource source(rig.bookFolder()); // nothing there yet: not determined
    ContactsExporter exporter(source, rig.clock, rig.options());
    // Unlike exportNow(), which writes empty files marked not_determined, bootstrap() leaves the
    // disk alone in this state.
    exporter.bootstrap();
    settle(exporter);
    EXPECT_FALSE(QFile::exists(exporter.contactsFilePath()));
    EXPECT_FALSE(QFile::exists(exporter.birthdaysFilePath()));
    EXPECT_EQ(exporter.lastExportAt(), std::nullopt);
    EXPECT_TRUE(rig.logLines.contains(QStringLiteral("bootstrap: contacts auth status = 0 (notDetermined)")));

    // Creates the book folder as well, which settles the access question, so the same call now
    // exports.
    rig.writeCard("01.vcf", "N:Lee;Ann;;;\r\nTEL:555 1234\r\n");
    exporter.bootstrap();
    settle(exporter);
    EXPECT_EQ(rig.read(exporter.contactsFilePath())["handles"], json({ { "5551234", "Ann Lee" } }));
}

TEST(ContactsExporterTest, RequestsDuringAnExportCollapseIntoOneRerun)
{
    ExporterRig rig;
    // Holding the job keeps the first export running while the other requests come in.
    rig.holdJobs = true;
    FakeContactsSource source;
    ContactsExporter exporter(source, rig.clock, rig.options());

    exporter.exportNow();
    for (int i = 0; i < 9; ++i)
        exporter.exportNow();
    source.announceChange(); // the tenth request: a change notice
    // The ten requests made during the export did not start a job of their own.
    ASSERT_EQ(rig.heldJobs.size(), 1);

    rig.heldJobs.takeFirst()();
    // The rerun may be queued only after the end of the first export has been handled, so the test
    // waits for it.
    ASSERT_TRUE(eventually([&] { return rig.heldJobs.size() == 1; }));
    rig.heldJobs.takeFirst()();
    settle(exporter);
    // Gives a second, unwanted rerun the chance to show up before the list is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.heldJobs.isEmpty());
    EXPECT_FALSE(exporter.isExporting());
}

TEST(ContactsExporterTest, AFailedWriteIsNotReportedAsAnExport)
{
    ExporterRig rig;
    FakeContactsSource source;
    Contact ann;
    ann.givenName = QStringLiteral("Ann");
    ann.phoneNumbers = { { "mobile", "555 1234" } };
    source.setContacts({ ann });
    ContactsExporter exporter(source, rig.clock, rig.options());
    exporter.exportNow();
    settle(exporter);
    ASSERT_EQ(exporter.lastExportCount(), 1);

    // The birthdays file's place is taken by a folder: that write fails, the other succeeds.
    ASSERT_TRUE(QFile::remove(exporter.birthdaysFilePath()));
    // The inner folder keeps the outer one from being empty, so it cannot be removed or replaced
    // as easily as an empty folder.
    ASSERT_TRUE(QDir().mkpath(exporter.birthdaysFilePath() + QStringLiteral("/blocked")));
    source.setContacts({ ann, ann });
    // Moves the clock off kNow, so that a time taken from now on can be told from that of the
    // first export.
    rig.clock.advance(60'000);
    exporter.exportNow();
    settle(exporter);
    ASSERT_TRUE(exporter.lastError().has_value());
    EXPECT_TRUE(exporter.lastError()->startsWith(QStringLiteral("birthdays sidecar write failed: ")))
        << exporter.lastError()->toStdString();
    // Still the time of the first export and not 60 s later: one written file out of two does not
    // make an export.
    EXPECT_EQ(exporter.lastExportAt(), kNow);
    EXPECT_EQ(exporter.lastExportCount(), 1);
    EXPECT_NE(rig.read(exporter.contactsFilePath()), nullptr);

    // Without access the empty files fail the same way and keep the error.
    source.setAuthorizationStatus(ContactsAuthorization::Denied);
    exporter.exportNow();
    settle(exporter);
    EXPECT_TRUE(exporter.lastError()->startsWith(QStringLiteral("birthdays sidecar write failed: ")));
    // Empty files do set the time when they can be written, so here it is the failed write that
    // holds it back.
    EXPECT_EQ(exporter.lastExportAt(), kNow);

    // Once the place is free again, a granted export clears the error.
    ASSERT_TRUE(QDir(exporter.birthdaysFilePath()).removeRecursively());
    source.setAuthorizationStatus(ContactsAuthorization::Authorized);
    exporter.exportNow();
    settle(exporter);
    EXPECT_EQ(exporter.lastError(), std::nullopt);
    // The clock has stood still since it was advanced by 60,000 ms, so this is the time of the
    // export that just succeeded.
    EXPECT_EQ(exporter.lastExportAt(), kNow.addSecs(60));
}

TEST(ContactsExporterTest, EnumerationAndAccessFailuresKeepThePreviousFiles)
{
    ExporterRig rig;
    FakeContactsSource source;
    ContactsExporter exporter(source, rig.clock, rig.options());
    // A failed read has to end the export before anything is written, since an empty file would
    // look like an empty address book.
    source.setReadFailure(QStringLiteral("the book is locked"));
    exporter.exportNow();
    settle(exporter);
    EXPECT_EQ(exporter.lastError(), QStringLiteral("enumerateContacts failed: the book is locked"));
    EXPECT_FALSE(QFile::exists(exporter.contactsFilePath()));
    EXPECT_EQ(exporter.lastExportAt(), std::nullopt);

    source.setAuthorizationStatus(ContactsAuthorization::NotDetermined);
    // The request ends with the status still undecided and an error text, which has to reach
    // lastError() without a file being written.
    source.setAccessRequestOutcome(ContactsAuthorization::NotDetermined, QStringLiteral("no prompt"));
    exporter.requestAccessAndExport();
    // The earlier error still stands at this point, so a change of text shows that the reply has
    // been handled.
    ASSERT_TRUE(eventually([&] {
        return exporter.lastError() != QStringLiteral("enumerateContacts failed: the book is locked");
    }));
    EXPECT_EQ(exporter.lastError(), QStringLiteral("requestAccess failed: no prompt"));
    EXPECT_FALSE(QFile::exists(exporter.contactsFilePath()));

    // A refused request writes empty files marked denied, whatever the status says.
    source.setAccessRequestOutcome(ContactsAuthorization::Restricted);
    exporter.requestAccessAndExport();
    // Both files are read once the birthdays file exists, so the contacts file has to be in place
    // by then.
    ASSERT_TRUE(eventually([&] { return QFile::exists(exporter.birthdaysFilePath()); }));
    EXPECT_EQ(rig.read(exporter.contactsFilePath())["permission_status"], "denied");
    EXPECT_EQ(rig.read(exporter.birthdaysFilePath())["permission_status"], "denied");
}
