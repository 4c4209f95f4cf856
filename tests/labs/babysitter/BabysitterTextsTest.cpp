/*
 * Checks the two text-only ends of asking a babysitter: reading a reply as accept, decline or
 * unclear, and wording the message that asks. The calls are static and take what they need as
 * arguments, so the tests have no fixture, clock or stored state. Replies run through a table of
 * whole sentences, and the term matcher is then checked by exact positions. The message tests pass
 * the locale in and build the expected sentence from the same day and time helpers that are
 * checked on their own.
 */
#include "labs/babysitter/BabysitterMessageTemplate.h"
#include "labs/babysitter/BabysitterReplyClassifier.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using Intent = BabysitterReplyClassifier::Intent;

TEST(BabysitterReplyClassifier, SortsRepliesByWholeWords)
{
    const struct {
        const char *reply;
        Intent intent;
    } cases[] = {
        { "Yes!", Intent::accept },
        { "SURE", Intent::accept },
        { "Sounds good, see you then", Intent::accept },
        { "im free after 5", Intent::accept },
        { "Nope", Intent::decline },
        { "sorry", Intent::decline },
        { "Can\u2019t make it", Intent::decline },
        { "I'm out of town", Intent::decline },
        { "Not available", Intent::decline },
        { "I can't", Intent::decline },
        { "I cannot", Intent::decline },
        { "no-show", Intent::decline },
        { "Yes, but I'm busy", Intent::unclear },
        { "no problem, I can do it", Intent::unclear },
        { "maybe later", Intent::unclear },
        { "known", Intent::unclear },
        { "", Intent::unclear },
        { "   \n", Intent::unclear },
        { "yesterday works", Intent::accept },
        { "nöt", Intent::unclear },
    };
    // Decoding as UTF-8 matters for the rows with a curly apostrophe or "ö". Printing the reply
    // shows which row failed.
    for (const auto &c : cases)
        EXPECT_EQ(BabysitterReplyClassifier::classify(QString::fromUtf8(c.reply)), c.intent) << c.reply;
}

TEST(BabysitterReplyClassifier, TermRangesAreWholeWordsInUtf16Units)
{
    using Ranges = QList<std::pair<qsizetype, qsizetype>>;
    // Each pair is start and length. In "no, no-no" the words begin at 0, 4 and 7, so a comma and
    // a hyphen both end a word.
    EXPECT_EQ(BabysitterReplyClassifier::termRanges("no, no-no", "no"), Ranges({ { 0, 2 }, { 4, 2 }, { 7, 2 } }));
    // An apostrophe counts as part of the word, so "no'" is no match, and neither half of "nono"
    // is one.
    EXPECT_EQ(BabysitterReplyClassifier::termRanges("nono no'", "no"), Ranges {});
    // "é" takes two bytes in UTF-8 but one UTF-16 unit, so "no" starts at 2, the index a QString
    // uses, and not at 3.
    EXPECT_EQ(BabysitterReplyClassifier::termRanges("é no", "no"), Ranges({ { 2, 2 } }));
    // Read as a regular expression, "(1+1)" would look for "11" and miss this text. The literal
    // match starts at 7 and is 5 long.
    EXPECT_EQ(BabysitterReplyClassifier::termRanges("can do (1+1)", "(1+1)"), Ranges({ { 7, 5 } })) << "taken literally";
}

TEST(BabysitterMessageTemplate, TheAskNamesTheFirstNameTheDayAndBothTimes)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDateTime start(QDate(2025, 5, 3), QTime(21, 0), Qt::LocalTime);
    // The end falls after midnight on the next day, yet the expected sentence names the start day
    // alone.
    const QDateTime end(QDate(2025, 5, 4), QTime(1, 0), Qt::LocalTime);
    const QString day = BabysitterMessageTemplate::day(start, us);
    EXPECT_EQ(day, "May 3, 2025");
    // The times are taken from the template and reused in the expected sentences, so the table
    // does not depend on the kind of space the locale puts before AM or PM. The check after the
    // loop makes sure the text really holds 9:00.
    const QString nine = BabysitterMessageTemplate::time(start, us);
    const QString one = BabysitterMessageTemplate::time(end, us);
    const struct {
        const char *what;
        QString name;
        QString note;
        bool partner;
        QString text;
    } cases[] = {
        { "three words, no note", "Ana Maria Lima", "  ", false,
            "Hi Ana, are you available to babysit " + day + " from " + nine + " to " + one
                + "? Reply when you can, and I'll confirm details." },
        { "name of spaces used whole, note kept with its breaks", "   ", " Two kids\nbedtime 8 ", true,
            "Hi    , are you available to babysit " + day + " from " + nine + " to " + one
                + "? Two kids\nbedtime 8 Reply here when you can, and we'll confirm details." },
        { "only the space splits", "Ana\tLima Stone", "", false,
            "Hi Ana\tLima, are you available to babysit " + day + " from " + nine + " to " + one
                + "? Reply when you can, and I'll confirm details." },
    };
    for (const auto &c : cases)
        EXPECT_EQ(BabysitterMessageTemplate::askText(c.name, start, end, c.note, c.partner, us), c.text) << c.what;
    EXPECT_TRUE(nine.contains("9:00")) << nine.toStdString();
}

TEST(BabysitterMessageTemplate, OtherLocalesKeepTheirOwnOrderWithoutTheWeekday)
{
    const QDateTime start(QDate(2025, 5, 3), QTime(18, 30), Qt::LocalTime);
    const QString german = BabysitterMessageTemplate::day(start, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(german.contains("Mai")) << german.toStdString();
    // 3 May 2025 is a Saturday, so a long German date with its weekday would contain this word.
    EXPECT_FALSE(german.contains("Samstag")) << german.toStdString();
    EXPECT_EQ(BabysitterMessageTemplate::time(start, QLocale(QLocale::German, QLocale::Germany)), "18:30");
}

} // namespace
} // namespace zarvo
