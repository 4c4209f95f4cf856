/*
 * Covers the path from service states to the rows of the attention banner and on to the actions
 * behind them. WhatsAppAttention first turns a status, a recovery flag and a connection state into
 * two yes-or-no answers; Banner::rowsFor() combines such a value with the iMessage status and the
 * two switches into rows. The last test puts a live banner over changeable inputs, where refresh()
 * picks up the changes and run() obeys only rows on show.
 */
#include "permissions/DaemonAttentionBanner.h"
#include "permissions/WhatsAppAttention.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace zarvo;
using Banner = DaemonAttentionBanner;

TEST(WhatsAppAttention, Rules)
{
    struct Case {
        const char *name;
        DaemonStatus status;
        bool recovery;
        std::optional<QString> state;
        bool reconnect;
        bool attention;
    };
    // A reconnect is asked for by logged_out, session_unreadable or the recovery flag, and in
    // these cases it comes with attention. A crash loop or a stopped service needs attention
    // without a reconnect. Backing off, starting and idle raise neither by themselves.
    const Case cases[] = {
        { "running, connected", DaemonStatus::running(7), false, QStringLiteral("connected"), false, false },
        { "running, logged out", DaemonStatus::running(7), false, QStringLiteral("logged_out"), true, true },
        { "unreadable session", DaemonStatus::running(7), false, QStringLiteral("session_unreadable"), true, true },
        { "recovery", DaemonStatus::idle(), true, std::nullopt, true, true },
        { "crash loop", DaemonStatus::crashLooping(5), false, std::nullopt, false, true },
        { "stopped", DaemonStatus::stopped(), false, QStringLiteral("reconnecting"), false, true },
        { "backing off", DaemonStatus::backingOff(4, 2), false, std::nullopt, false, false },
        { "starting", DaemonStatus::starting(), false, std::nullopt, false, false },
        { "idle", DaemonStatus::idle(), false, QStringLiteral("connecting"), false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WhatsAppAttention attention { c.status, c.recovery, c.state };
        EXPECT_EQ(attention.needsReconnect(), c.reconnect);
        EXPECT_EQ(attention.needsUserAttention(), c.attention);
    }
}

// Flattens a row to title and action, as in "WhatsApp disconnected / Restart", so a table can list
// the expected rows as strings. The detail is left out and checked separately.
QStringList titles(const QList<Banner::Row> &rows)
{
    QStringList out;
    for (const Banner::Row &row : rows)
        out << row.title + QStringLiteral(" / ") + row.actionText;
    return out;
}

TEST(DaemonAttentionBanner, RowsForTheServicesStates)
{
    struct Case {
        const char *name;
        Banner::Inputs inputs;
        QStringList rows;
    };
    const WhatsAppAttention looping { DaemonStatus::crashLooping(5), false, std::nullopt };
    const WhatsAppAttention loggedOut { DaemonStatus::running(9), false, QStringLiteral("logged_out") };
    const WhatsAppAttention stoppedPlain { DaemonStatus::stopped(), false, std::nullopt };
    const WhatsAppAttention healthy { DaemonStatus::running(9), false, QStringLiteral("connected") };
    const QString imessageRow = QStringLiteral("iMessage sender stopped / Restart");
    const QString disconnected = QStringLiteral("WhatsApp disconnected / Restart");
    const QString reconnect = QStringLiteral("WhatsApp needs to reconnect / Reconnect");
    // The order matters: the checks after the loop pick the first and the sixth entry by index, so
    // a new case belongs at the end. The inputs are the iMessage switch and status, then the
    // WhatsApp switch and attention value.
    const Case cases[] = {
        { "both down, iMessage first", { true, DaemonStatus::stopped(), true, looping }, { imessageRow, disconnected } },
        { "iMessage crash loop", { true, DaemonStatus::crashLooping(5), false, looping }, { imessageRow } },
        { "iMessage backing off", { true, DaemonStatus::backingOff(2, 1), true, healthy }, {} },
        { "iMessage starting", { true, DaemonStatus::starting(), true, healthy }, {} },
        { "iMessage idle", { true, DaemonStatus::idle(), true, healthy }, {} },
        { "WhatsApp logged out while running", { true, DaemonStatus::running(3), true, loggedOut }, { reconnect } },
        { "WhatsApp stopped", { false, DaemonStatus::stopped(), true, stoppedPlain }, { disconnected } },
        { "both switched off", { false, DaemonStatus::stopped(), false, looping }, {} },
        { "nothing wrong", { true, DaemonStatus::running(3), true, healthy }, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titles(Banner::rowsFor(c.inputs)), c.rows);
    }
    const QList<Banner::Row> rows = Banner::rowsFor(cases[0].inputs);
    EXPECT_EQ(rows[0].detail, QStringLiteral("Drafts can't send until it's running again."));
    EXPECT_EQ(rows[1].detail, QStringLiteral("Drafts can't send until it reconnects."));
    // Index 5 is the logged-out case, whose single row comes from WhatsApp because iMessage is
    // running; hence row 0.
    EXPECT_EQ(Banner::rowsFor(cases[5].inputs)[0].detail,
        QStringLiteral("Scan a new QR code to send WhatsApp drafts again."));
}

// A banner over inputs the test changes, recording what its actions did.
struct BannerRig {
    // Starts with both services switched on and running, so the banner has nothing to show. It is
    // declared before banner, whose first callback hands out the current value, so a test changes
    // the fields and then calls refresh().
    Banner::Inputs inputs { true, DaemonStatus::running(1), true, { DaemonStatus::running(2), false, std::nullopt } };
    QStringList actions;
    Banner banner { { [this] { return inputs; }, [this] { actions << "restart imessage"; },
        [this] { actions << "restart whatsapp"; }, [this](const QString &window) { actions << "open " + window; } } };
};

TEST(DaemonAttentionBanner, ActionsFollowTheRowsShown)
{
    BannerRig rig;
    // Attached before the first change; two rows appearing in one refresh() count as one signal.
    QSignalSpy changes(&rig.banner, &Banner::rowsChanged);
    EXPECT_FALSE(rig.banner.shown());

    rig.inputs.imessageStatus = DaemonStatus::stopped();
    rig.inputs.whatsapp.connectionState = QStringLiteral("logged_out");
    rig.banner.refresh();
    ASSERT_EQ(rig.banner.rows().size(), 2);
    EXPECT_EQ(changes.count(), 1);
    const QVariantList view = rig.banner.rowsForView();
    EXPECT_EQ(view[0].toMap().value("id").toString(), QStringLiteral("restartIMessage"));
    // The accessible text joins the button and the title: "Reconnect" plus "WhatsApp needs to
    // reconnect".
    EXPECT_EQ(view[1].toMap().value("accessibleAction").toString(),
        QStringLiteral("Reconnect WhatsApp needs to reconnect"));

    rig.banner.run(QStringLiteral("restartIMessage"));
    rig.banner.run(QStringLiteral("reconnectWhatsApp"));
    // Not a row on show: the WhatsApp row asks for a reconnect, not a restart.
    rig.banner.run(QStringLiteral("restartWhatsApp"));
    EXPECT_EQ(rig.actions, (QStringList { "restart imessage", "open whatsapp-pairing" }));

    // The kill switch keeps iMessage stopped after its restart: the row stays.
    rig.inputs.whatsapp.connectionState = QStringLiteral("connected");
    // The connected state has taken away the reason to reconnect, and the crash loop now brings
    // the disconnected row, so the restart id that was ignored above takes effect.
    rig.inputs.whatsapp.status = DaemonStatus::crashLooping(5);
    rig.banner.refresh();
    rig.banner.run(QStringLiteral("restartWhatsApp"));
    EXPECT_EQ(rig.actions.last(), QStringLiteral("restart whatsapp"));
    EXPECT_EQ(titles(rig.banner.rows()),
        (QStringList { "iMessage sender stopped / Restart", "WhatsApp disconnected / Restart" }));

    rig.inputs.imessageStatus = DaemonStatus::running(4);
    // WhatsApp is still in its crash loop here; switching it off is enough to drop its row, and
    // with iMessage running the banner disappears.
    rig.inputs.whatsappEnabled = false;
    rig.banner.refresh();
    EXPECT_FALSE(rig.banner.shown());
}

} // namespace
