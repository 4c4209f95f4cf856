/*
 * Checks the form of the values built into the program, not the values themselves, so the test
 * holds for different builds.
 */
#include "platform/BuildInfo.h"

#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A string_view need not end in a null character, so the length is passed along with the pointer.
QString q(std::string_view v)
{
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

} // namespace

TEST(BuildInfo, ValuesHaveTheirShapes)
{
    using namespace zarvo;
    static_assert(!BuildInfo::shortVersion().empty(), "usable in constant expressions");

    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(q(BuildInfo::shortVersion())).hasMatch())
        << q(BuildInfo::shortVersion()).toStdString();
    EXPECT_FALSE(BuildInfo::buildNumber().empty());
    // A build without a known commit says "unknown"; otherwise 40 to 64 lowercase hex digits are
    // expected.
    EXPECT_TRUE(BuildInfo::buildSha() == "unknown"
        || QRegularExpression("^[0-9a-f]{40,64}$").match(q(BuildInfo::buildSha())).hasMatch());
    EXPECT_EQ(BuildInfo::buildShaKnown(), BuildInfo::buildSha() != "unknown");
    EXPECT_TRUE(
        QRegularExpression("^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$").match(q(BuildInfo::bundleId())).hasMatch());

    const QUrl site(q(BuildInfo::siteOrigin()));
    EXPECT_EQ(site.scheme(), "https");
    EXPECT_FALSE(site.host().isEmpty());
    EXPECT_FALSE(q(BuildInfo::siteOrigin()).endsWith('/'));

    // Having no relay is valid, but an empty one is not.
    if (const auto relay = BuildInfo::relayUrl()) {
        EXPECT_FALSE(relay->empty());
    }
}
