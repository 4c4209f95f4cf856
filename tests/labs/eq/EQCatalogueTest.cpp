/*
 * Pins down the fixed tables of the EQ lab: the presets and their categories, the text form of the
 * enums, the sample size of each depth and the sentences shown for errors. The tests call the
 * lookup functions directly and share no state, so their order doesn't matter. Many expected texts
 * are written out in full, so rewording one of them means changing it here too.
 */
#include "labs/eq/EQContextDepthText.h"
#include "labs/eq/EQError.h"
#include "labs/eq/EQPreset.h"
#include "labs/eq/EQRelationshipType.h"

#include <QSet>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(EQCatalogue, PresetsAreNineteenInSixCategoriesEachWithOnePlaceholder)
{
    const QList<EQPreset> &all = EQPreset::all();
    // Stops on a wrong count, since first() and last() need a list that isn't empty.
    ASSERT_EQ(all.size(), 19);
    EXPECT_EQ(all.first().id, "better-friend");
    EXPECT_EQ(all.last().id, "their-side");
    QSet<QString> ids;
    for (const EQPreset &preset : all) {
        ids.insert(preset.id);
        EXPECT_EQ(preset.prompt.count(QStringLiteral("{person}")), 1) << preset.id.toStdString();
        // Filling in has to use up the placeholder: the name appears once and no brace is left
        // over.
        const QString filled = EQPreset::filledIn(preset.prompt, QStringLiteral("Ana Lima"));
        EXPECT_EQ(filled.count(QStringLiteral("Ana Lima")), 1);
        EXPECT_FALSE(filled.contains(QLatin1Char('{')) || filled.contains(QLatin1Char('}')));
        // Plain ASCII is required; a curly quote (U+2019) or a long dash (U+2014) would fail.
        for (const QChar c : preset.prompt + preset.title)
            EXPECT_LT(c.unicode(), 128) << preset.id.toStdString();
    }
    // A set drops duplicates, so 19 ids mean that none is used twice.
    EXPECT_EQ(ids.size(), 19);
    EXPECT_EQ(EQPreset::byID("how-weve-changed").title, "How we've changed");

    // In the order of kAllEQPresetCategories, adding up to 4 + 5 * 3 = 19. A further category
    // needs its own number here, or the index below runs past the list.
    const QList<int> sizes { 4, 3, 3, 3, 3, 3 };
    for (std::size_t i = 0; i < kAllEQPresetCategories.size(); ++i)
        EXPECT_EQ(EQPreset::presets(kAllEQPresetCategories[i]).size(), sizes[qsizetype(i)]);
    QStringList growth;
    for (const EQPreset &preset : EQPreset::presets(EQPresetCategory::Growth))
        growth.append(preset.id);
    EXPECT_EQ(growth, QStringList({ "patterns", "how-weve-changed", "their-side" }));
    // An unknown id falls back to the first preset.
    EXPECT_EQ(EQPreset::byID("no-such-preset"), all.first());
}

TEST(EQCatalogue, RawValuesReadBackExactlyAndNothingElse)
{
    struct Case {
        QString text;
        bool category, relationship, depth;
    };
    // The three flags say which reader accepts the text. Matching is exact: "Past year" is a
    // depth, while a change of case or a space at the end gives no value from any reader.
    const Case cases[] = {
        { "Past year", false, false, true },
        { "past year", false, false, false },
        { "PAST YEAR", false, false, false },
        { "Past year ", false, false, false },
        { "Thread arc", false, false, true },
        { "Conflict & Repair", true, false, false },
        { "conflict & repair", false, false, false },
        { "Spouse / partner", false, true, false },
        { "Other", false, true, false },
        { "", false, false, false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(eqPresetCategoryFromString(c.text).has_value(), c.category) << c.text.toStdString();
        EXPECT_EQ(eqRelationshipTypeFromString(c.text).has_value(), c.relationship) << c.text.toStdString();
        EXPECT_EQ(EQContextDepthText::fromString(c.text).has_value(), c.depth) << c.text.toStdString();
    }
    // The way back: each listed value is written out and read again, so one whose text its reader
    // doesn't know would fail.
    for (const EQPresetCategory category : kAllEQPresetCategories)
        EXPECT_EQ(eqPresetCategoryFromString(toString(category)), category);
    for (const EQRelationshipType type : kAllEQRelationshipTypes)
        EXPECT_EQ(eqRelationshipTypeFromString(toString(type)), type);
    for (const EQContextDepth depth : EQContextDepthText::kAll)
        EXPECT_EQ(EQContextDepthText::fromString(EQContextDepthText::label(depth)), depth);
}

TEST(EQCatalogue, DepthsCarryTheirSampleSizesAndNotes)
{
    EXPECT_EQ(EQContextDepthText::maximumSample(EQContextDepth::Recent), 80);
    EXPECT_EQ(EQContextDepthText::maximumSample(EQContextDepth::PastYear), 220);
    EXPECT_EQ(EQContextDepthText::maximumSample(EQContextDepth::ThreadArc), 260);
    // The 220 in the sentence repeats the maximumSample of the same depth, so the two have to
    // change together.
    EXPECT_EQ(EQContextDepthText::note(EQContextDepth::PastYear),
        "Samples up to 220 messages from the past year. Best for current patterns.");
}

TEST(EQCatalogue, ErrorSentences)
{
    // api() passes its message through as it is, while sqlitePrepare() puts a sentence of its own
    // before the detail.
    const std::pair<EQError, QString> cases[] = {
        { EQError::sqlitePrepare("no such table: chat"), "Could not scan Messages. no such table: chat" },
        { EQError::chatDbMissing(), "Messages database not found." },
        { EQError::noAPIKey(), "Add a Claude or ChatGPT API key in Settings first." },
        { EQError::noPerson(), "Choose a person first." },
        { EQError::noMessages(), "No readable messages found for that thread." },
        { EQError::invalidResponse(), "The model returned an unreadable response." },
        { EQError::api("Invalid x-api-key"), "Invalid x-api-key" },
    };
    for (const auto &[error, text] : cases)
        EXPECT_EQ(error.userFacingText(), text);
    // Just the two ends are checked, which leaves the text between them free to change.
    const QString open = EQError::sqliteOpen("unable to open database file").userFacingText();
    EXPECT_TRUE(open.startsWith("Could not read Messages. ")) << open.toStdString();
    EXPECT_TRUE(open.endsWith("unable to open database file"));
}

} // namespace
} // namespace zarvo
