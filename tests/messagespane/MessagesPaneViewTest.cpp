/*
 * Builds a pane model by hand, without the shared fixture, and checks what its QML draws from it.
 * The model gets its three conversations from a scripted loader once the manual runner is drained,
 * and only then is the window loaded. The one test then goes through row count, empty detail,
 * avatars and an unsuccessful search on the same window.
 */
#include "messagespane/MessagesPaneModel.h"

#include "design/ContactPhotos.h"
#include "design/ViewHarness.h"
#include "support/Eventually.h"
#include "support/VirtualScheduler.h"
#include "viewstate/MessagesViewState.h"
#include "viewstate/ViewStateFixtures.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(MessagesPaneView, DrawsTheRowsWithTheirNamesAndShowsTheEmptyDetailWithoutATranscript)
{
    QTemporaryDir dir;
    VirtualScheduler scheduler { testing::startTime() };
    testing::ManualRunner runner;
    ConversationDataLoaders loaders;
    // Ignores the paging arguments and returns the same three people whatever is asked for.
    loaders.loadPage = [](std::optional<QDateTime>, qsizetype, bool) {
        ConversationPage page;
        for (const char *id : { "Ada", "Ben", "Cy" })
            page.page.append(testing::conversation(QString::fromLatin1(id)).recent);
        return page;
    };
    MessagesViewState state(scheduler, loaders, dir.filePath("read.json"), runner.runner());
    MessagesPaneModel::Options options;
    options.viewState = &state;
    options.scheduler = &scheduler;
    options.loaders = loaders;
    options.runner = runner.runner();
    MessagesPaneModel model(std::move(options));
    model.reloadConversations();
    // reloadConversations() only queues the read; the list is filled when the runner is drained.
    runner.drain();

    ViewHarness harness;
    harness.view().rootContext()->setContextProperty("paneModel", &model);
    QString error;
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Zarvo.MessagesPane\nMessagesPane { width: 900; "
                                   "height: 600; model: paneModel }",
        &error))
        << error.toStdString();
    harness.show();
    QQuickItem *list = harness.find("conversationList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->property("count").toInt(), 3);
    EXPECT_TRUE(harness.find("emptyDetail")->isVisible());
    EXPECT_EQ(model.listModel().rows()[0].value("accessibleName").toString(), QStringLiteral("Ada, 0 sec. ago"));

    // Each row shows its person's avatar: the photo once there is one, else the initials.
    QImage photo(34, 34, QImage::Format_RGB32);
    photo.fill(QColor(0x20, 0x60, 0xC0));
    // The lookup belongs to a process-wide instance and captures the local photo by reference. It
    // is taken out again below, or later callers would reach a dead object.
    ContactPhotos::instance()->setLookup([&](const QString &handle) {
        return handle == QStringLiteral("Ben@example.com") ? photo : QImage();
    });
    QCoreApplication::processEvents();
    QMap<QString, bool> showsPhoto;
    const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        if (item->objectName() == QStringLiteral("conversationAvatar")) {
            EXPECT_TRUE(item->isVisible());
            EXPECT_DOUBLE_EQ(item->width(), 34);
            // Keyed by title, so a missing row or an unexpected one also breaks the comparison
            // below, not just a wrong flag.
            showsPhoto.insert(item->property("title").toString(), item->property("showsPhoto").toBool());
        }
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(list);
    EXPECT_EQ(showsPhoto, (QMap<QString, bool> { { "Ada", false }, { "Ben", true }, { "Cy", false } }));
    ContactPhotos::instance()->setLookup({});

    // None of Ada, Ben and Cy contains this text, so the list must empty.
    model.setSearch(QStringLiteral("zzz"));
    QCoreApplication::processEvents();
    EXPECT_EQ(list->property("count").toInt(), 0);
    // The view may take a turn of polishing to follow the emptied list.
    EXPECT_TRUE(eventually([&] { return harness.find("emptyState")->isVisible(); }));
}

} // namespace
} // namespace zarvo
