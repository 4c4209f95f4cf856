/*
 * Checks the words shown for a sent draft: the label, the tooltip's absolute time, the WhatsApp
 * flag and the accessible name. Each table row goes through one helper into a draft, and the draft
 * is put both to the single functions and to the variant map, which must agree. Clock, locale and
 * time zone are fixed. The expected times come from the same formatter the code under test is
 * given, so the rows cover how the words are joined and which day is chosen, not how a locale
 * spells them.
 */
#include "review/ConfirmedMessageBubbleFace.h"

#include "design/Formatters.h"
#include "support/VirtualScheduler.h"

#include <gtest/gtest.h>

using namespace zarvo;
namespace F = zarvo::ConfirmedMessageBubbleFace;

namespace {

const QDateTime kNow(QDate(2026, 6, 10), QTime(15, 0), Qt::UTC);

// The sent time is handed over as text, as a draft keeps it, so that parsing it is part of what
// the rows test.
Draft sentDraft(std::optional<QString> sentAt, std::optional<Platform> platform)
{
    Draft d;
    d.id = QStringLiteral("s1");
    d.to_handle = QStringLiteral("+15550100");
    d.body = QStringLiteral("First line\n\nSecond paragraph");
    d.staged_at = QStringLiteral("2026-06-09T10:00:00Z");
    d.sent_at = std::move(sentAt);
    d.platform = platform;
    return d;
}

// The sent label, the tooltip's absolute time and the platform, from the draft's sent time and
// platform; what does not parse reads "Sent" with an empty tooltip.
TEST(ConfirmedMessageBubbleFaceTest, LabelsAndPlatform)
{
    VirtualScheduler clock { kNow };
    Formatters formatters(clock, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc());
    // 7200 seconds before 15:00 is 13:00, the instant the fractional-seconds row writes out as
    // text.
    const QDateTime twoHoursAgo = kNow.addSecs(-7200);
    const QDateTime yesterday = kNow.addDays(-1);
    const QDateTime lastWeek = kNow.addDays(-6);
    struct Case {
        const char *name;
        std::optional<QString> sentAt;
        std::optional<Platform> platform;
        QString label;
        QString absolute;
        bool whatsApp;
    };
    const Case cases[] = {
        { "no sent time", std::nullopt, std::nullopt, QStringLiteral("Sent"), QString(), false },
        { "sent time that parses in neither form", QStringLiteral("yesterday-ish"), Platform::IMessage,
            QStringLiteral("Sent"), QString(), false },
        { "with fractional seconds, today", QStringLiteral("2026-06-10T13:00:00.000Z"), std::nullopt,
            QStringLiteral("Sent ") + formatters.relative(twoHoursAgo),
            QStringLiteral("Today at ") + formatters.shortTime(twoHoursAgo), false },
        { "without fractional seconds, yesterday", QStringLiteral("2026-06-09T15:00:00Z"), Platform::WhatsApp,
            QStringLiteral("Sent ") + formatters.relative(yesterday),
            QStringLiteral("Yesterday at ") + formatters.shortTime(yesterday), true },
        { "an older day keeps its date", QStringLiteral("2026-06-04T15:00:00Z"), Platform::IMessage,
            QStringLiteral("Sent ") + formatters.relative(lastWeek),
            formatters.mediumDate(lastWeek) + QStringLiteral(" at ") + formatters.shortTime(lastWeek), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Draft d = sentDraft(c.sentAt, c.platform);
        EXPECT_EQ(F::sentLabel(d, formatters, kNow), c.label);
        EXPECT_EQ(F::absoluteSent(d, formatters, kNow), c.absolute);
        EXPECT_EQ(F::isWhatsApp(d), c.whatsApp);
        const QVariantMap shown = F::toVariant(d, formatters, kNow);
        EXPECT_EQ(shown.value(QStringLiteral("whatsApp")).toBool(), c.whatsApp);
        EXPECT_EQ(shown.value(QStringLiteral("sentLabel")).toString(), c.label);
        EXPECT_EQ(shown.value(QStringLiteral("body")).toString(), d.body) << "the body as it is, every line";
    }
    // The expected labels are built with relative() too, so an empty result would match on both
    // sides; this line rules that out.
    EXPECT_NE(formatters.relative(twoHoursAgo), QString());
}

TEST(ConfirmedMessageBubbleFaceTest, AccessibleNameIsTheBodyAfterTheLead)
{
    Draft d = sentDraft(std::nullopt, std::nullopt);
    // Angle brackets must come through as plain characters, neither stripped nor escaped.
    d.body = QStringLiteral("<b>not markup</b>");
    EXPECT_EQ(F::accessibleName(d), QStringLiteral("Sent message. <b>not markup</b>"));
}

} // namespace
