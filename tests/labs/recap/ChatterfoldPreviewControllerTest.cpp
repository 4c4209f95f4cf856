/*
 * Runs a toolbar action from start to end: the controller gets the current card's description and
 * an image of the view from a fake source, crops the card and hands it to a real export controller
 * working in a temporary home. The status goes from idle to working, then to success or failed,
 * and back to idle after kResetDelayMs; until then further actions are ignored. Two clocks are in
 * play. Scripts, grabs and writes finish on the real event loop, which finished() waits for, while
 * the reset sits on a virtual scheduler that moves only when a test advances it.
 */
#include "labs/recap/ChatterfoldPreviewController.h"

#include "labs/recap/ChatterfoldCardSource.h"
#include "labs/recap/ChatterfoldPreviewExportController.h"
#include "platform/FakeFileShare.h"
#include "platform/PlatformWording.h"

#include "support/Eventually.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using NativeKind = ChatterfoldPreviewNativeStatus::Kind;
using Action = ChatterfoldPreviewFileAction;

// A web view stand-in: answers the snapshot query and the grab as told, each later from the event
// loop, and counts the questions.
class FakeCardSource final : public QObject, public ChatterfoldCardSource {
public:
    // Tests change these fields to bring about a failure. They are read when the queued call runs,
    // so a change made after the question but before the event loop turns still counts.
    QVariant answer;
    std::optional<QString> scriptError;
    QImage view;
    int scripts = 0;
    int grabs = 0;

    FakeCardSource()
    {
        view = QImage(400, 300, QImage::Format_ARGB32);
        view.fill(Qt::darkRed);
        view.setDevicePixelRatio(2.0); // 200 by 150 points
        // The shape of a good snapshot answer: a flag, then a value with the card's details and
        // its rectangle in points, not pixels. The half point in x makes the rounding of the crop
        // visible.
        answer = QVariantMap { { "ok", true },
            { "value",
                QVariantMap { { "index", 1 }, { "key", "reply-speed" }, { "filename", "chatterfold-02.png" },
                    { "rect", QVariantMap { { "x", 10.5 }, { "y", 20 }, { "width", 100 }, { "height", 50 } } } } } };
    }

    void evaluateScript(const QString &, std::function<void(const ScriptOutcome &)> done) override
    {
        ++scripts;
        // Queued, so done never runs inside evaluateScript. With this object as the context, Qt
        // drops the call if the source is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, done] { done({ answer, scriptError }); }, Qt::QueuedConnection);
    }
    void grabView(std::function<void(const QImage &)> done) override
    {
        ++grabs;
        QMetaObject::invokeMethod(this, [this, done] { done(view); }, Qt::QueuedConnection);
    }
};

// Members are built in the order written, and later ones use earlier ones: the runtime folder
// needs the home, the export controller needs both paths and the fake share. They are destroyed in
// reverse, so the source goes before the controller that was given it.
struct PreviewFixture {
    TempHome home;
    QString runtime = home.mkdir("runtime");
    ScopedEnv runtimeEnv { "XDG_RUNTIME_DIR", runtime.toUtf8().constData() };
    VirtualScheduler scheduler;
    FakeFileShare fileShare;
    ChatterfoldPreviewExportController exports { home.path() + "/Downloads/chatterfold/exports",
        runtime + "/lumaro-chatterfold-share", &fileShare };
    ChatterfoldPreviewController controller { { &scheduler, nullptr } };
    FakeCardSource source;

    PreviewFixture()
    {
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        // Passed twice because the fake is both the QObject and the card source interface.
        controller.setCardSource(&source, &source);
    }

    // Waits for an outcome, not for idle. An outcome stays up until the scheduler is advanced, so
    // it cannot be missed; but a call made while an earlier outcome is still shown returns true at
    // once.
    bool finished()
    {
        return eventually(
            [this] {
                const NativeKind kind = controller.status().kind;
                return kind == NativeKind::success || kind == NativeKind::failed;
            },
            20000);
    }
};

TEST(ChatterfoldPreviewController, ExportWritesTheCroppedCardAndReturnsToIdleAfterTwoAndAHalfSeconds)
{
    PreviewFixture f;
    f.controller.performCurrentCard(Action::exportCard, f.exports);
    // Checked before any event loop turn: the status has to change inside performCurrentCard
    // itself.
    EXPECT_EQ(f.controller.status(), ChatterfoldPreviewNativeStatus::working("Exporting PNG..."));
    ASSERT_TRUE(f.finished());
    EXPECT_EQ(f.controller.status(), ChatterfoldPreviewNativeStatus::success("Saved to Downloads."));

    const QString file = f.home.path() + "/Downloads/chatterfold/exports/chatterfold-02.png";
    QImage written(file);
    ASSERT_FALSE(written.isNull());
    // x 10.5..110.5 and y 20..70 points, rounded outward, at two pixels a point.
    EXPECT_EQ(written.size(), QSize(202, 100));
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_TRUE(f.fileShare.shared().isEmpty());

    // Stops one step short of the delay and then takes that step, which pins the reset to the
    // exact moment.
    f.scheduler.advance(ChatterfoldPreviewController::kResetDelayMs - 1);
    EXPECT_EQ(f.controller.status().kind, NativeKind::success);
    f.scheduler.advance(1);
    EXPECT_EQ(f.controller.status(), ChatterfoldPreviewNativeStatus::idle());
}

// The page's own export says so on the status line for its full time; it never cuts into a
// toolbar action under way.
TEST(ChatterfoldPreviewController, APageExportShowsTheSavedLineForItsOwnTime)
{
    PreviewFixture f;
    f.controller.reportPageExport();
    EXPECT_EQ(f.controller.status(), ChatterfoldPreviewNativeStatus::success("Saved to Downloads."));
    f.scheduler.advance(2000);
    f.controller.reportPageExport();
    // The second report moves the reset to 2000 + kResetDelayMs. The first report's reset would
    // have come due at kResetDelayMs, inside this advance.
    f.scheduler.advance(ChatterfoldPreviewController::kResetDelayMs - 1);
    EXPECT_EQ(f.controller.status().kind, NativeKind::success)
        << "the first line's reset does not end the second";
    f.scheduler.advance(1);
    EXPECT_EQ(f.controller.status(), ChatterfoldPreviewNativeStatus::idle());

    f.controller.performCurrentCard(Action::exportCard, f.exports);
    f.controller.reportPageExport();
    // This is the telling check, since the export under way ends with the same saved line as a
    // page export.
    EXPECT_EQ(f.controller.status().kind, NativeKind::working);
    ASSERT_TRUE(f.finished());
    EXPECT_EQ(f.controller.status(), ChatterfoldPreviewNativeStatus::success("Saved to Downloads."));
}

TEST(ChatterfoldPreviewController, ShareHandsTheFileToTheDesktopAndSaysWhatHappened)
{
    PreviewFixture f;
    f.fileShare.setOutcome({ true, true });
    f.controller.performCurrentCard(Action::shareCard, f.exports);
    EXPECT_EQ(f.controller.status(), ChatterfoldPreviewNativeStatus::working("Preparing share..."));
    ASSERT_TRUE(f.finished());
    EXPECT_EQ(f.controller.status(), ChatterfoldPreviewNativeStatus::success(PlatformWording::chatterfoldCardShared(true)));
    ASSERT_EQ(f.fileShare.shared().size(), 1);
    // The share goes to the folder below the runtime folder, not to the exports in Downloads.
    EXPECT_EQ(f.fileShare.shared().at(0).path, f.runtime + "/lumaro-chatterfold-share/chatterfold-02.png");
    EXPECT_TRUE(f.fileShare.shared().at(0).png.startsWith("\x89PNG"));
}

TEST(ChatterfoldPreviewController, CallsWhileNotIdleAreIgnored)
{
    PreviewFixture f;
    f.controller.performCurrentCard(Action::shareCard, f.exports);
    f.controller.performCurrentCard(Action::exportCard, f.exports); // while "Preparing share..."
    ASSERT_TRUE(f.finished());
    f.controller.performCurrentCard(Action::shareCard, f.exports); // while the outcome is shown
    QCoreApplication::processEvents(); // what a stray call would have posted
    // One script and one share mean that only the first call got through, and the missing export
    // file shows that the second action did not run beside it.
    EXPECT_EQ(f.source.scripts, 1);
    EXPECT_EQ(f.fileShare.shared().size(), 1);
    EXPECT_FALSE(QFile::exists(f.home.path() + "/Downloads/chatterfold/exports/chatterfold-02.png"));

    f.scheduler.advance(ChatterfoldPreviewController::kResetDelayMs);
    f.controller.performCurrentCard(Action::exportCard, f.exports);
    ASSERT_TRUE(f.finished());
    // The first share and this export make two. A higher count would mean an ignored call had been
    // kept and run later.
    EXPECT_EQ(f.source.scripts, 2);
}

TEST(ChatterfoldPreviewController, EachFailureShowsItsMessageAndWritesNothing)
{
    // Complete except for the width, so it fails when the snapshot is read.
    const QVariantMap zeroWidth { { "ok", true },
        { "value",
            QVariantMap { { "index", 0 }, { "key", "cover" }, { "filename", "c.png" },
                { "rect", QVariantMap { { "x", 0 }, { "y", 0 }, { "width", 0 }, { "height", 50 } } } } } };
    // A well-formed rectangle, but x 5000 lies far beyond the view's 200 points, so the crop has
    // nothing to take. It therefore fails at the capture, with a different message from width 0.
    const QVariantMap outside { { "ok", true },
        { "value",
            QVariantMap { { "index", 0 }, { "key", "cover" }, { "filename", "c.png" },
                { "rect", QVariantMap { { "x", 5000 }, { "y", 0 }, { "width", 10 }, { "height", 50 } } } } } };
    const struct {
        const char *name;
        // Runs on a fresh fixture, after the source is set and before the action starts.
        std::function<void(PreviewFixture &)> arrange;
        const char *message;
    } cases[] = {
        { "no web view", [](PreviewFixture &f) { f.controller.clearCardSource(&f.source); }, "Preview is still loading." },
        { "no snapshot API", [](PreviewFixture &f) { f.source.scriptError = QStringLiteral("ReferenceError"); },
            "Regenerate Chatterfold to enable export." },
        { "the page threw", [](PreviewFixture &f) { f.source.answer = QVariantMap { { "ok", false } }; },
            "Regenerate Chatterfold to enable export." },
        { "width 0", [zeroWidth](PreviewFixture &f) { f.source.answer = zeroWidth; }, "Could not read the current card." },
        { "no grab", [](PreviewFixture &f) { f.source.view = QImage(); }, "Could not capture this card." },
        { "card outside the view", [outside](PreviewFixture &f) { f.source.answer = outside; },
            "Could not capture this card." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PreviewFixture f;
        c.arrange(f);
        f.controller.performCurrentCard(Action::exportCard, f.exports);
        ASSERT_TRUE(f.finished());
        EXPECT_EQ(f.controller.status(), ChatterfoldPreviewNativeStatus::failed(c.message));
        // The folder itself must be missing, which shows that the action gave up before anything
        // was prepared for a write.
        EXPECT_FALSE(QDir(f.home.path() + "/Downloads/chatterfold/exports").exists());
        f.scheduler.advance(ChatterfoldPreviewController::kResetDelayMs);
        EXPECT_EQ(f.controller.status().kind, NativeKind::idle);
    }
}

TEST(ChatterfoldPreviewController, AViewThatIsGoneCountsAsNoView)
{
    PreviewFixture f;
    auto other = std::make_unique<FakeCardSource>();
    f.controller.setCardSource(other.get(), other.get());
    // Destroyed without clearCardSource, so the controller must not keep using the pointer. The
    // fixture's own source was replaced above and is no fallback.
    other.reset();
    f.controller.performCurrentCard(Action::exportCard, f.exports);
    // No wait is needed: without a view the action fails inside the call.
    EXPECT_EQ(f.controller.status(), ChatterfoldPreviewNativeStatus::failed("Preview is still loading."));
}

} // namespace
} // namespace zarvo
