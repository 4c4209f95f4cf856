#include "composition/PermissionsSetup.h"

#include "permissions/DaemonAttentionBanner.h"
#include "platform/FakeUrlOpener.h"
#include "platform/ProcfsProcessInspector.h"
#include "preferences/SettingsStore.h"
#include "services/ServiceSupervisor.h"
#include "whatsapp/WhatsAppDaemonController.h"
#include "whatsapp/WhatsAppRecoveryState.h"

#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

class RunningSupervisor final : public ServiceSupervisor {
public:
    void start() override { }
    void stop() override { }
    void stopBlocking() override { }
    void setSuppressedCheck(std::function<bool()>) override { }
    DaemonStatus status() const override { return DaemonStatus::running(1); }
    std::optional<QString> lastError() const override { return std::nullopt; }
};

// The run's pieces over a WhatsApp controller that is never started: what it last heard from
// the service and its recovery marker are set by the test, as the state poll and the marker
// watch set them.
struct PermissionPiecesFixture {
    TempHome home;
    SettingsStore settings { home.path() };
    RunningSupervisor imessage;
    VirtualScheduler scheduler;
    ProcfsProcessInspector processes;
    std::unique_ptr<WhatsAppDaemonController> whatsapp;
    FakeUrlOpener opener;
    QObject owner;
    PermissionPieces pieces;

    PermissionPiecesFixture()
    {
        WhatsAppDaemonController::Options options;
        options.companionFolder = home.mkdir(QStringLiteral("companions"));
        options.home = home.path();
        whatsapp = std::make_unique<WhatsAppDaemonController>(options, scheduler, processes);
        settings.setWhatsappEnabled(true);
        pieces = makePermissionPieces(
            PermissionStores { settings, imessage, *whatsapp, nullptr, QString(), opener, {} }, &owner);
    }

    QList<DaemonAttentionBanner::Action> actions() const
    {
        QList<DaemonAttentionBanner::Action> list;
        for (const DaemonAttentionBanner::Row &row : pieces.attention->rows())
            list << row.action;
        return list;
    }
};

} // namespace

// The Drafts page's attention card follows everything the WhatsApp controller publishes about
// the session, not only its status: a session the phone unlinked, or one being replaced, asks
// for pairing while the service itself is idle or running.
TEST(PermissionsSetup, TheAttentionCardFollowsTheSessionStateAndTheRecoveryMarker)
{
    using Action = DaemonAttentionBanner::Action;
    PermissionPiecesFixture f;
    ASSERT_TRUE(f.pieces.attention);
    EXPECT_TRUE(f.actions().isEmpty());

    f.whatsapp->setBaileysState(QStringLiteral("logged_out"));
    EXPECT_EQ(f.actions(), QList<Action> { Action::reconnectWhatsApp });
    f.whatsapp->setBaileysState(QStringLiteral("open"));
    EXPECT_TRUE(f.actions().isEmpty());

    f.whatsapp->setRecoveryState(WhatsAppRecoveryState::parse(QStringLiteral("reason=session_unreadable")));
    EXPECT_EQ(f.actions(), QList<Action> { Action::reconnectWhatsApp });
    f.settings.setWhatsappEnabled(false);
    EXPECT_TRUE(f.actions().isEmpty());
    f.settings.setWhatsappEnabled(true);
    EXPECT_EQ(f.actions(), QList<Action> { Action::reconnectWhatsApp });
    f.whatsapp->setRecoveryState(std::nullopt);
    EXPECT_TRUE(f.actions().isEmpty());
}
