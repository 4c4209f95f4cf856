/*
 * Checks when the remote hosting card allows a sign-in, which addresses it builds from a stored
 * credential, and what its privacy note says. A real controller runs over in-memory secrets and
 * defaults, with fakes in place of the clipboard and the browser. Tests that need an account save
 * the credential before they make the controller, and then build the card on a reference to it.
 * The account tests compare both the address the card reports and what reached the clipboard or
 * the opener.
 */
#include "settings/RemoteHostingSettingsSection.h"

#include "platform/FakeClipboard.h"
#include "platform/FakeUrlOpener.h"
#include "platform/InMemoryDefaults.h"
#include "platform/InMemorySecretStore.h"
#include "services/RemoteCredentialStore.h"
#include "services/RemoteHostingController.h"
#include "support/VirtualScheduler.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

const QString kOrigin = QStringLiteral("https://relay.example.com");
// Comes to 43 characters, 40 times h and then _-9. The underscore, hyphen and digit let the
// address checks show that the host id is put in unchanged.
const QString kHost = QString(40, QLatin1Char('h')) + QStringLiteral("_-9");

class RemoteHostingCardTest : public ::testing::Test {
protected:
    // The options point at fixture members, which outlive the controller that each test holds as a
    // local. The relay override never calls its callback, so a request would simply stay
    // unanswered.
    std::unique_ptr<RemoteHostingController> makeController(std::optional<QString> origin = std::nullopt)
    {
        RemoteHostingController::Options options;
        options.scheduler = &scheduler;
        options.secrets = &secrets;
        options.defaults = &defaults;
        options.urlOpener = &opener;
        options.configuredRelayOrigin = std::move(origin);
        // No request leaves the test.
        options.relayOverride = [](const RelayHttpRequest &, std::function<void(RelayResult)>) { return RelayCancel {}; };
        return std::make_unique<RemoteHostingController>(std::move(options));
    }
    // Writes through a short-lived store into the same secrets the controller is given. A failed
    // ASSERT leaves only this helper and not the test, so the callers check hasAccount() as well.
    void storeAccount(const QString &origin)
    {
        ASSERT_TRUE(RemoteCredentialStore(secrets).save({ origin, kHost, QStringLiteral("ada"), QString(43, 'c') }).done());
    }

    VirtualScheduler scheduler;
    InMemorySecretStore secrets;
    InMemoryDefaults defaults;
    FakeUrlOpener opener;
    FakeClipboard clipboard;
};

TEST_F(RemoteHostingCardTest, SignInNeedsAValidRelayOrigin)
{
    auto controller = makeController();
    RemoteHostingSettingsSection card(*controller, &clipboard, &opener, QStringLiteral("zarvo.example"));
    // Only a bare https origin passes. A path, query, fragment or user name turns it down, while a
    // port is fine. Outer spaces, a newline at the end and a single closing slash are tolerated,
    // as people often paste them along.
    const struct {
        QString typed;
        bool enabled;
    } cases[] = {
        { QString(), false },
        { QStringLiteral("http://relay.example.com"), false },
        { QStringLiteral("https://relay.example.com/path"), false },
        { QStringLiteral("https://relay.example.com/?q=1"), false },
        { QStringLiteral("https://relay.example.com/#top"), false },
        { QStringLiteral("https://ada@relay.example.com"), false },
        { QStringLiteral("https://relay.example.com"), true },
        { QStringLiteral("  https://relay.example.com  "), true },
        { QStringLiteral("https://relay.example.com\n"), true },
        { QStringLiteral("https://relay.example.com/"), true },
        { QStringLiteral("https://relay.example.com:8443"), true },
    };
    // One card takes all the rows in turn, so canSignIn() has to follow each new text and not keep
    // an earlier answer.
    for (const auto &c : cases) {
        card.setRelayOrigin(c.typed);
        EXPECT_EQ(card.canSignIn(), c.enabled) << c.typed.toStdString();
    }
    // A valid origin is still in the field at this point, yet there is no address: it comes from
    // the stored credential, not from what was typed.
    EXPECT_TRUE(card.mcpUrl().isEmpty()) << "signed out";
}

TEST_F(RemoteHostingCardTest, McpUrlAndAccountLinkFromTheStoredCredential)
{
    storeAccount(kOrigin);
    auto controller = makeController();
    ASSERT_TRUE(controller->hasAccount());
    RemoteHostingSettingsSection card(*controller, &clipboard, &opener, QStringLiteral("zarvo.example"));
    EXPECT_EQ(card.mcpUrl(), kOrigin + QStringLiteral("/mcp/hosts/") + kHost);
    EXPECT_EQ(card.manageAccountUrl(), QUrl(kOrigin + QStringLiteral("/account")));

    (void)clipboard.setText(QStringLiteral("something else"), ClipboardSensitivity::Normal);
    // The clipboard holds other text beforehand, so the match below can come only from this call.
    card.copyMcpUrl();
    EXPECT_EQ(clipboard.text(), kOrigin + QStringLiteral("/mcp/hosts/") + kHost);

    card.openManageAccount();
    // Has to stop the test on failure, because first() must not be called on an empty list.
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(opener.opened().first().url, QUrl(kOrigin + QStringLiteral("/account")));
}

TEST_F(RemoteHostingCardTest, AnOriginThatNoLongerValidatesHidesOnlyTheAccountLink)
{
    // A plain http origin, which the sign-in field would turn down. Saving it still works, so the
    // card has to cope with an account like this.
    storeAccount(QStringLiteral("http://relay.example"));
    auto controller = makeController();
    ASSERT_TRUE(controller->hasAccount());
    RemoteHostingSettingsSection card(*controller, &clipboard, &opener, QStringLiteral("zarvo.example"));
    EXPECT_TRUE(card.manageAccountUrl().isEmpty());
    // The MCP address is still joined from the stored origin and host id, while the account link
    // is held to the origin rules. With that link empty, openManageAccount() opens nothing.
    EXPECT_EQ(card.mcpUrl(), QStringLiteral("http://relay.example/mcp/hosts/") + kHost);
    card.openManageAccount();
    EXPECT_TRUE(opener.opened().isEmpty());
}

// Uses its own locals and a null clipboard, because it only reads a text and never copies. The
// fakes are declared before the controller so that they are destroyed after it.
TEST(RemoteHostingCardTexts, ThePrivacyNoteNamesTheSiteAndNoMacKeyStore)
{
    VirtualScheduler scheduler;
    InMemorySecretStore secrets;
    InMemoryDefaults defaults;
    FakeUrlOpener opener;
    RemoteHostingController::Options options;
    options.scheduler = &scheduler;
    options.secrets = &secrets;
    options.defaults = &defaults;
    options.urlOpener = &opener;
    RemoteHostingController controller(std::move(options));
    RemoteHostingSettingsSection card(controller, nullptr, &opener, QStringLiteral("zarvo.example"));
    // The phrase runs past the site name into the next sentence, so it also checks that the name
    // sits in the right place with its full stop.
    EXPECT_TRUE(card.privacyNote().contains(QStringLiteral("seven days at zarvo.example. Anyone")));
    EXPECT_TRUE(card.privacyNote().contains(QStringLiteral(
        "keyring. Suspected 2FA codes and sign-in links are hidden on this computer before results "
        "leave it. Filtering may miss unfamiliar formats.")));
    EXPECT_FALSE(card.privacyNote().contains(QStringLiteral("Keychain")));
    // The search is case-sensitive and matches inside words: "machine" would pass, but "Machine"
    // at the start of a sentence would fail.
    EXPECT_FALSE(card.privacyNote().contains(QStringLiteral("Mac")));
}

} // namespace
} // namespace zarvo
