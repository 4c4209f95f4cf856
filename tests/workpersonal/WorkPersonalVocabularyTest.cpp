/*
 * Pins down the small rules the rest of the feature builds on: which labels a side of the filter
 * shows, how label text is read, and how a person's key is formed. The checks are tables of inputs
 * and expected results, run without a store or a file. Keys and label text end up in saved files,
 * so a changed row here means that existing files would be read differently.
 */
#include "workpersonal/WorkPersonalKeys.h"
#include "workpersonal/WorkPersonalLabel.h"
#include "workpersonal/WorkPersonalVisibility.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

using L = WorkPersonalLabel;
using F = WorkPersonalFilter;

TEST(WorkPersonalVisibilityTest, EveryLabelUnderEverySide)
{
    // The three flags are the expected visibility under All, Work and Personal.
    struct Row {
        L label;
        bool all, work, personal;
    };
    // Both appears on either side, while Neither, Business, Spam and Unknown show under All alone,
    // so unsorted people are absent from both narrower views.
    const Row rows[] = {
        { L::Work, true, true, false },
        { L::Personal, true, false, true },
        { L::Both, true, true, true },
        { L::Neither, true, false, false },
        { L::Business, true, false, false },
        { L::Spam, true, false, false },
        { L::Unknown, true, false, false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(toString(row.label).toStdString());
        EXPECT_EQ(WorkPersonalVisibility::strictFilter(row.label, F::All), row.all);
        EXPECT_EQ(WorkPersonalVisibility::strictFilter(row.label, F::Work), row.work);
        EXPECT_EQ(WorkPersonalVisibility::strictFilter(row.label, F::Personal), row.personal);
    }
}

TEST(WorkPersonalLabelTest, StrictFromRawValueLenientFromStoredFile)
{
    for (L label : kAllWorkPersonalLabels) {
        // Text written for a label has to come back as the same label through both readers.
        EXPECT_EQ(workPersonalLabelFromString(toString(label)), label);
        EXPECT_EQ(decodeStoredWorkPersonalLabel(toString(label)), label);
    }
    struct Row {
        const char *raw;
        std::optional<L> strict;
        L stored;
    };
    // The strict reader gives no value for text it does not know, and the stored one falls back to
    // Unknown. The legacy spelling is the exception, read as Business from a file. Neither reader
    // trims or folds case, so " work" is not Work.
    const Row rows[] = {
        { "Work", std::nullopt, L::Unknown },
        { "spam_business", std::nullopt, L::Business },
        { " work", std::nullopt, L::Unknown },
        { "", std::nullopt, L::Unknown },
        { "family", std::nullopt, L::Unknown },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(workPersonalLabelFromString(QString::fromUtf8(row.raw)), row.strict);
        EXPECT_EQ(decodeStoredWorkPersonalLabel(QString::fromUtf8(row.raw)), row.stored);
    }
}

TEST(WorkPersonalKeysTest, TrimsAndLowerCasesTheHandleOnly)
{
    struct Row {
        Platform platform;
        QString handle;
        QString key;
    };
    // The handle loses outer blanks, including tabs and line ends, and its capitals. An empty
    // handle still gives a key, with nothing after the last bar.
    const Row rows[] = {
        { Platform::IMessage, QStringLiteral(" +12125550143\n"),
            QStringLiteral("person|imessage|+12125550143") },
        { Platform::IMessage, QStringLiteral("Ana.Lopez@Example.COM"),
            QStringLiteral("person|imessage|ana.lopez@example.com") },
        { Platform::WhatsApp, QStringLiteral("\t 4915112345678@S.WhatsApp.Net  "),
            QStringLiteral("person|whatsapp|4915112345678@s.whatsapp.net") },
        // Inner blanks and country prefixes are kept as written.
        { Platform::IMessage, QStringLiteral("212 555 0143"),
            QStringLiteral("person|imessage|212 555 0143") },
        { Platform::IMessage, QString(), QStringLiteral("person|imessage|") },
    };
    for (const Row &row : rows)
        EXPECT_EQ(WorkPersonalKeys::personKey(row.platform, row.handle), row.key) << row.handle.toStdString();
    // The platform is part of the key, so one handle on two services is two people.
    EXPECT_NE(WorkPersonalKeys::personKey(Platform::IMessage, QStringLiteral("x")),
        WorkPersonalKeys::personKey(Platform::WhatsApp, QStringLiteral("x")));
}

} // namespace
