/*
 * Checks what the Contacts banner says and does for an address book that is missing, unreadable or
 * present. One test reads the texts straight from a status number and another the folder to show;
 * the two between them drive a BookRig, where a real exporter reads vCards from a temporary folder
 * and the banner takes its status from it. There the book is changed on disk first, and the banner
 * follows only after an export, the primary action or a recheck.
 */
#include "permissions/ContactsPermissionBanner.h"

#include "support/Eventually.h"
#include "support/VirtualClock.h"
#include "platform/FakeUrlOpener.h"
#include "platform/VCardContactsSource.h"
#include "services/ContactsExporter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace zarvo;

const QString kBook = QStringLiteral("/home/sam/Library/Contacts");

TEST(ContactsPermissionBanner, TextsPerStatus)
{
    struct Case {
        int status;
        const char *headline;
        const char *primary;
        bool recheck;
        bool namesLocation;
    };
    // The location is named only for 0 and 2; under a policy restriction the body leaves it out
    // though Recheck is offered. 4 and -1 get the same headline and button, so even a negative
    // number still yields a banner.
    const Case cases[] = {
        { 0, "Allow Contacts access", "Allow...", false, true },
        { 1, "Contacts access restricted by policy", "Show in File Manager", true, false },
        { 2, "Contacts access denied", "Show in File Manager", true, true },
        { 4, "Contacts access unavailable", "Show in File Manager", false, false },
        { -1, "Contacts access unavailable", "Show in File Manager", false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        const auto texts = ContactsPermissionBanner::textsFor(c.status, kBook);
        ASSERT_TRUE(texts.has_value());
        EXPECT_EQ(texts->headline, QString::fromUtf8(c.headline));
        EXPECT_EQ(texts->primaryButton, QString::fromUtf8(c.primary));
        EXPECT_EQ(texts->recheck, c.recheck);
        EXPECT_EQ(texts->body.contains(kBook), c.namesLocation) << texts->body.toStdString();
        EXPECT_FALSE(texts->body.contains(QStringLiteral("System Settings")));
    }
    EXPECT_EQ(ContactsPermissionBanner::textsFor(4, kBook)->body,
        QStringLiteral("An unexpected Contacts authorization status was reported."));
    // Status 3 is the one tested here that has no texts: an empty optional means there is nothing
    // to show.
    EXPECT_EQ(ContactsPermissionBanner::textsFor(3, kBook), std::nullopt);
}

// The address book of the run: a vCard location in a temporary folder, read by the exporter
// that writes the side files, with jobs run at once.
struct BookRig {
    QTemporaryDir dir;
    VirtualClock clock;
    FakeUrlOpener opener;
    // Built from dir, which must therefore stay declared above it. The pointers below depend on
    // each other in the order source, exporter, banner and are destroyed the other way round, so
    // the banner goes before the exporter it was given.
    QString location = dir.filePath(QStringLiteral("Library/Contacts"));
    std::unique_ptr<VCardContactsSource> source;
    std::unique_ptr<ContactsExporter> exporter;
    std::unique_ptr<ContactsPermissionBanner> banner;

    BookRig()
    {
        source = std::make_unique<VCardContactsSource>(location);
        ContactsExporter::Options options;
        options.folder = dir.filePath(QStringLiteral("side"));
        options.log = [](const QString &) { };
        // Runs the job inside the call, so an export has finished by the time exportNow() or
        // recheck() returns and the tests can check the status on the next line.
        options.runInBackground = [](std::function<void()> job) { job(); };
        exporter = std::make_unique<ContactsExporter>(*source, clock, options);
        banner = std::make_unique<ContactsPermissionBanner>(*exporter, location, &opener);
    }

    void writeBook() const
    {
        QDir().mkpath(location);
        QFile file(QDir(location).filePath(QStringLiteral("book.vcf")));
        // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper;
        // the test that called it goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ana Lima\r\nTEL:+15550001111\r\nEND:VCARD\r\n");
    }
};

TEST(ContactsPermissionBanner, NothingThereThenAllowLooksAgain)
{
    BookRig rig;
    ASSERT_TRUE(rig.banner->shown());
    EXPECT_EQ(rig.banner->status(), ContactsPermissionBanner::kNotDetermined);
    EXPECT_EQ(rig.banner->headlineText(), QStringLiteral("Allow Contacts access"));
    EXPECT_TRUE(rig.banner->bodyText().contains(rig.location));
    EXPECT_FALSE(rig.banner->recheckShown());

    rig.writeBook();
    // The banner does not look by itself.
    EXPECT_TRUE(rig.banner->shown());
    // While the status is not determined, this button looks at the location again instead of
    // opening the file manager, which is why no URL is expected at the end.
    rig.banner->primaryAction();
    ASSERT_TRUE(eventually([&] { return !rig.banner->shown(); }));
    EXPECT_EQ(rig.banner->status(), ContactsPermissionBanner::kAuthorized);
    EXPECT_TRUE(rig.opener.opened().isEmpty());
}

TEST(ContactsPermissionBanner, UnreadableLocationIsDeniedUntilRecheck)
{
    BookRig rig;
    // A symbolic link is never read, which makes the location unreadable even for root.
    QTemporaryDir elsewhere;
    // Only the folder above is made: the link has to take the name of the location itself, and
    // creating a link fails if that name is in use.
    QDir().mkpath(QFileInfo(rig.location).path());
    ASSERT_TRUE(QFile::link(elsewhere.path(), rig.location));
    rig.exporter->exportNow();
    ASSERT_EQ(rig.banner->status(), ContactsPermissionBanner::kDenied);
    EXPECT_EQ(rig.banner->headlineText(), QStringLiteral("Contacts access denied"));
    EXPECT_TRUE(rig.banner->bodyText().contains(rig.location));
    EXPECT_TRUE(rig.banner->recheckShown());

    // The primary action shows where the address book is expected, in the file manager.
    rig.banner->primaryAction();
    ASSERT_EQ(rig.opener.opened().size(), 1);
    EXPECT_EQ(rig.opener.opened().front().url,
        QUrl::fromLocalFile(QFileInfo(rig.location).absolutePath()));

    // Fixed outside: still denied until Recheck reads it again.
    ASSERT_TRUE(QFile::remove(rig.location));
    // With the link gone, mkpath() can create a real folder of that name for the card file.
    rig.writeBook();
    EXPECT_TRUE(rig.banner->shown());
    rig.banner->recheck();
    EXPECT_FALSE(rig.banner->shown());
    EXPECT_EQ(rig.banner->headlineText(), QString());
}

TEST(ContactsPermissionBanner, FolderShownForALocation)
{
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("Contacts"));
    // Nothing there yet, nor the folder above it: the nearest folder that exists.
    EXPECT_EQ(ContactsPermissionBanner::folderToShow(dir.filePath(QStringLiteral("a/b/Contacts"))),
        QDir(dir.path()).absolutePath());
    ASSERT_TRUE(QDir().mkpath(book));
    // A folder that exists is returned as it is, unlike the link in the test above, for which the
    // parent is shown.
    EXPECT_EQ(ContactsPermissionBanner::folderToShow(book), book);
    // A single vCard file: the folder it lies in.
    const QString file = QDir(book).filePath(QStringLiteral("all.vcf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(ContactsPermissionBanner::folderToShow(file), book);
}

} // namespace
