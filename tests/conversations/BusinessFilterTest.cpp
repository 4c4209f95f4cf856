#include "conversations/BusinessFilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace zarvo;

namespace {

struct HandleCase {
    const char *handle;
    bool expected;
};

const HandleCase handleCases[] = {
    // Short codes: 3 to 6 number characters.
    { "12345", true },
    { "262966", true },
    { "123", true },
    { "12", false },
    { "1234567", false },
    { " 72345\n", true },
    // North American toll-free numbers need all 11 digits.
    { "+1 (800) 555-0199", true },
    { "1-888-555-0199", true },
    { "(800) 555-0199", false },
    { "+1 (212) 555-0199", false },
    { "+44 800 555 0199", false },
    // Number characters of other scripts count (Arabic-Indic and full-width digits).
    { "\u0661\u0662\u0663\u0664\u0665", true },
    { "\uFF11\uFF12\uFF13", true },
    // A digit outside the Basic Multilingual Plane counts once, not twice.
    { "\U0001D7CF\U0001D7D0\U0001D7D1\U0001D7D2", true },
    { "\U0001D7CF\U0001D7D0\U0001D7D1\U0001D7D2\U0001D7D3\U0001D7D4\U0001D7D5", false },
    // E-mail: fragments anywhere, after lower-casing.
    { "No-Reply@Shop.example", true },
    { "info@clinic.example", true },
    // Fragments are plain substrings, so a local part ending in "info" counts too.
    { "dana.info@example.com", true },
    { "info.dana@example.com", false },
    { "statements@billing.bank.example", true },
    { "acme_agent@rbm.goog", true },
    { "dana.morgan@example.com", false },
    // WhatsApp personal ids: only short codes, never toll-free.
    { "72345@s.whatsapp.net", true },
    { "18005550199@s.whatsapp.net", false },
    { "447700900123@s.whatsapp.net", false },
    // A WhatsApp group id goes through the e-mail test.
    { "120363012345678901@g.us", false },
    { "alerts-120363012345678901@g.us", true },
    // Blank or empty.
    { "   \t\n", false },
    { "", false },
};

} // namespace

TEST(BusinessFilter, Handles)
{
    for (const HandleCase &c : handleCases) {
        EXPECT_EQ(BusinessFilter::looksLikeBusinessHandle(QString::fromUtf8(c.handle)), c.expected)
            << c.handle;
        // A business handle is a business whatever the name.
        if (c.expected) {
            EXPECT_TRUE(
                BusinessFilter::looksLikeBusiness(QString::fromUtf8(c.handle), QStringLiteral("Dana")));
        }
    }
}

TEST(BusinessFilter, NamesMatchWholeTokensInAnyCase)
{
    const struct {
        const char *name;
        bool expected;
    } cases[] = {
        { "CHASE Fraud Team", true },
        { "Chasen Miller", false },
        { "Bank of America", true },
        { "Mom's bank account", true },
        { "T-Mobile", true },
        { "Your code is ready", true },
        { "Urgent  care", false },
        { "Dr. Patel's Dental", true },
        { "Spain trip", false },
        { "Dana", false },
        { "", false },
        // Word boundaries are Unicode-aware: a letter with an accent continues the word.
        { "Upsé", false },
        { "UPS", true },
    };
    const QString personalHandle = QStringLiteral("+15551234567");
    for (const auto &c : cases)
        EXPECT_EQ(BusinessFilter::looksLikeBusiness(personalHandle, QString::fromUtf8(c.name)), c.expected)
            << c.name;
}

TEST(BusinessFilter, TokenListIsLowerCaseAndComplete)
{
    EXPECT_EQ(BusinessFilter::nameTokens.size(), 84);
    for (const QString &token : BusinessFilter::nameTokens)
        EXPECT_EQ(token, token.toLower()) << token.toStdString();
    // Every token is found in a name made of it alone.
    for (const QString &token : BusinessFilter::nameTokens)
        EXPECT_TRUE(BusinessFilter::looksLikeBusiness(QStringLiteral("+15551234567"), token.toUpper()))
            << token.toStdString();
}

TEST(BusinessFilter, SafeFromManyThreadsAtOnce)
{
    // The first use builds the shared name pattern; several threads race to it here.
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&wrong, t] {
            for (int i = 0; i < 250; ++i) {
                const bool odd = (i + t) % 2;
                const bool business
                    = BusinessFilter::looksLikeBusiness(QStringLiteral("+1555%1").arg(1000000 + i),
                        odd ? QStringLiteral("Delta Air") : QStringLiteral("Deltas"));
                if (business != odd)
                    ++wrong;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
