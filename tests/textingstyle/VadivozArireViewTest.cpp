#include "textingstyle/VadivozArirePane.h"

#include "StyleFixtures.h"
#include "aiclient/VadivozArireKeyControls.h"
#include "aiusage/AIBudgetPrecheck.h"
#include "aiusage/AIUsageLedger.h"
#include "core/RelativeTimeTicker.h"
#include "design/ViewHarness.h"
#include "platform/FakeClipboard.h"
#include "platform/InMemoryDefaults.h"
#include "platform/InMemorySecretStore.h"
#include "preferences/VadivozArireKeychain.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"
#include "textingstyle/VadivozArireController.h"
#include "textingstyle/VadivozArirePaths.h"
#include "textingstyle/VadivozArirePresentation.h"
#include "textingstyle/VadivozArireVoiceFolder.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::style_fixtures;
using P = VadivozArireProvider;

namespace {

struct PaneFixture {
    TempHome home;
    InMemoryDefaults defaults;
    InMemorySecretStore secrets;
    VadivozArireKeychain keychain { secrets };
    std::unique_ptr<VadivozArireKeyControls> keyControls;
    QThreadPool pool;
    VirtualScheduler scheduler { QDateTime(QDate(2026, 5, 4), QTime(12, 0), Qt::UTC) };
    RelativeTimeTicker ticker { scheduler };
    // None: no budget check.
    std::unique_ptr<AIUsageLedger> ledger;
    std::unique_ptr<VadivozArireController> controller;
    FakeClipboard clipboard;
    std::unique_ptr<VadivozArirePane> pane;
    ViewHarness harness;

    ~PaneFixture() { pool.waitForDone(); }

    void make()
    {
        keyControls = std::make_unique<VadivozArireKeyControls>(defaults, keychain,
            [](P, const QString &) { return LLMResult<QList<VadivozArireModelOption>>::failure(VadivozArireLLMError::invalidResponse()); });
        controller = std::make_unique<VadivozArireController>(VadivozArireController::Dependencies { defaults,
            keychain, *keyControls, ledger.get(), nullptr,
            [](const VadivozArireLLMClient &, const QString &, int, std::optional<int>) {
                return LLMResult<QString>::failure(VadivozArireLLMError::timedOut(QStringLiteral("slow")));
            },
            &pool, [this] { return scheduler.now(); } });
        pane = std::make_unique<VadivozArirePane>(
            VadivozArirePane::Dependencies { *controller, nullptr, &clipboard, nullptr, &ticker });
    }

    bool show()
    {
        harness.view().engine()->rootContext()->setContextProperty(QStringLiteral("paneModel"), pane.get());
        QString error;
        const bool loaded = harness.loadInline(R"(
import QtQuick
import Zarvo.TextingStyle
VadivozArireView { width: 900; height: 800; model: paneModel }
)",
            &error);
        EXPECT_TRUE(loaded) << error.toStdString();
        harness.show();
        return loaded;
    }

    QQuickItem *find(const char *name) const { return harness.find(QString::fromLatin1(name)); }

    void writeBase()
    {
        VadivozArireProfile base = profile(QStringLiteral("base"), QStringLiteral("Base texting style"), 120);
        ASSERT_TRUE(VadivozArireBuilder::write(base, QStringLiteral("# Voice\n- short"), VadivozArirePaths::baseDirectory()).ok());
    }
};

} // namespace

// A pane left open keeps the texting style's "Updated … ago" current on the beat, telling it only
// when its words changed.
TEST(VadivozArireViewTest, TheStatusAgeMovesWhileThePaneStaysOpen)
{
    PaneFixture f;
    f.make();
    f.controller->setStatus(VadivozArireStatus::ready(f.scheduler.now().addSecs(-190)));
    ASSERT_EQ(f.controller->statusLabel(), QStringLiteral("Updated 3 min. ago"));
    QSignalSpy told(f.controller.get(), &VadivozArireController::statusChanged);
    f.scheduler.advance(30 * 1000);
    EXPECT_TRUE(told.isEmpty()) << "the same words are not told again";
    f.scheduler.advance(30 * 1000);
    EXPECT_EQ(f.controller->statusLabel(), QStringLiteral("Updated 4 min. ago"));
    EXPECT_EQ(told.size(), 1);
    f.scheduler.advance(30 * 1000);
    EXPECT_EQ(told.size(), 1);
}

TEST(VadivozArireViewTest, NoKeyShowsTheMissingKeyCardAndNoPrimer)
{
    PaneFixture f;
    f.make();
    ASSERT_TRUE(f.show());
    EXPECT_TRUE(f.find("missingKeyState")->isVisible());
    EXPECT_FALSE(f.find("readyToGenerateState")->isVisible());
    EXPECT_FALSE(f.pane->showingPrimer());
    QSignalSpy settings(f.pane.get(), &VadivozArirePane::aiSettingsRequested);
    QTest::mouseClick(&f.harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(f.find("openSettings")));
    EXPECT_EQ(settings.count(), 1);
}

TEST(VadivozArireViewTest, PrimerOpensByItselfWithAKeyAndNoProfile)
{
    PaneFixture f;
    EXPECT_FALSE(f.keychain.saveAPIKey(QStringLiteral("sk-ant-x"), P::Anthropic));
    f.make();
    ASSERT_TRUE(f.show());
    EXPECT_TRUE(f.pane->showingPrimer());
    QQuickItem *primer = f.find("primerSheet");
    ASSERT_TRUE(primer);
    EXPECT_EQ(f.find("primerProvider")->property("text").toString(), QStringLiteral("Provider: Claude"));
    EXPECT_FALSE(f.find("primerBack")->isEnabled());
    EXPECT_FALSE(f.find("primerGenerate")->isVisible());
    QTest::mouseClick(&f.harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(f.find("primerNext")));
    QTest::mouseClick(&f.harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(f.find("primerNext")));
    EXPECT_EQ(f.find("primerTitle")->property("text").toString(), QStringLiteral("Privacy"));
    EXPECT_TRUE(f.find("primerBody")->property("text").toString().startsWith(QStringLiteral("Raw message bodies are not sent. Recipient names")));
    ASSERT_TRUE(f.find("primerGenerate")->isVisible());
    QTest::mouseClick(&f.harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(f.find("primerGenerate")));
    EXPECT_FALSE(f.pane->showingPrimer());
    EXPECT_EQ(f.controller->generationLog().value(0), QStringLiteral("Preparing local scan..."));
    // Busy: the ready card shows the status beside the primer button, which waits for the run
    // to end (one run at a time).
    EXPECT_TRUE(f.find("readyStatus")->isVisible());
    EXPECT_FALSE(f.find("reviewPrimer")->isEnabled());
    EXPECT_TRUE(f.find("generationProgress")->isVisible());
    // A primer shown during the run (it also opens by itself when a key arrives) starts nothing.
    f.pane->openPrimer();
    QQuickItem *again = f.find("primerGenerate");
    ASSERT_TRUE(again);
    if (f.controller->isBusy()) {
        EXPECT_FALSE(again->isEnabled());
    }
    f.pane->closePrimer();
    QSignalSpy finished(f.controller.get(), &VadivozArireController::generationFinished);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(30000));
}

TEST(VadivozArireViewTest, AKeyArrivingWhileShownOpensThePrimerOnce)
{
    PaneFixture f;
    f.make();
    ASSERT_TRUE(f.show());
    EXPECT_FALSE(f.pane->showingPrimer());
    f.keyControls->setApiKeyInput(QStringLiteral("sk-ant-api03-abc"));
    f.keyControls->saveInferredAPIKey();
    EXPECT_TRUE(f.controller->canGenerateWithSelectedProvider());
    EXPECT_TRUE(f.pane->showingPrimer());
    f.pane->closePrimer();
    f.keyControls->refreshKeyState();
    EXPECT_FALSE(f.pane->showingPrimer());
}

TEST(VadivozArireViewTest, CompletedSurfaceAndEditorSave)
{
    PaneFixture f;
    f.writeBase();
    EXPECT_FALSE(f.keychain.saveAPIKey(QStringLiteral("sk-x"), P::OpenAI));
    f.make();
    ASSERT_TRUE(f.show());
    EXPECT_FALSE(f.pane->showingPrimer());
    EXPECT_TRUE(f.find("completedVoiceSurface")->isVisible());
    EXPECT_FALSE(f.find("specificSection")->isVisible());
    EXPECT_EQ(f.find("modelChip")->property("text").toString(), QStringLiteral("Using ") + f.controller->modelDisplayName());

    QTest::mouseClick(&f.harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(f.find("editBase")));
    ASSERT_TRUE(f.pane->editing());
    QQuickItem *text = f.find("editorText");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("# Voice\n- short"));
    EXPECT_FALSE(f.find("editorApply")->isEnabled()); // no instruction yet
    f.find("editorInstruction")->setProperty("text", QStringLiteral(" \n "));
    EXPECT_FALSE(f.find("editorApply")->isEnabled());
    text->setProperty("text", QStringLiteral("  # Mine  "));
    QTest::mouseClick(&f.harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(f.find("editorSave")));
    EXPECT_FALSE(f.pane->editing());
    EXPECT_EQ(readFile(VadivozArirePaths::baseDirectory() + QStringLiteral("/GUIDE.md")), QByteArray("  # Mine  "));
    EXPECT_EQ(f.controller->guides().value(QStringLiteral("base")), QStringLiteral("  # Mine  "));
}

// A revision the budget refuses before any request: the editor's Apply stops spinning and can
// be pressed again, and the refusal shows in the status.
TEST(VadivozArireViewTest, ARevisionTheBudgetRefusesGivesTheEditorBackAtOnce)
{
    PaneFixture f;
    f.writeBase();
    EXPECT_FALSE(f.keychain.saveAPIKey(QStringLiteral("sk-x"), P::OpenAI));
    AIUsageLedger::Options options;
    options.filePath = f.home.file(QStringLiteral("ai-usage.json"));
    f.ledger = std::make_unique<AIUsageLedger>(options);
    f.ledger->setMonthlyCap(0.000001);
    f.ledger->setEnforce(true);
    f.make();
    ASSERT_TRUE(f.show());
    QTest::mouseClick(&f.harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(f.find("editBase")));
    QQuickItem *editor = f.find("guideEditor");
    ASSERT_TRUE(editor);
    f.find("editorInstruction")->setProperty("text", QStringLiteral("warmer"));
    QQuickItem *apply = f.find("editorApply");
    ASSERT_TRUE(apply->isEnabled());
    QTest::mouseClick(&f.harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(apply));
    EXPECT_TRUE(eventually([&] { return !editor->property("applyingPrompt").toBool(); }));
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_EQ(f.find("editorInstruction")->property("text").toString(), QStringLiteral("warmer"));
    EXPECT_EQ(f.controller->status(), VadivozArireStatus::failed(QLatin1String(AIBudgetPrecheck::kBudgetReachedMessage)));
}

// The instruction box grows with its text from one line to three and then scrolls; its text never
// runs over the buttons below it.
TEST(VadivozArireViewTest, TheInstructionBoxGrowsToThreeLinesAndKeepsItsTextInside)
{
    PaneFixture f;
    f.writeBase();
    f.make();
    ASSERT_TRUE(f.show());
    QTest::mouseClick(&f.harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(f.find("editBase")));
    QQuickItem *box = f.find("editorInstructionBox");
    QQuickItem *instruction = f.find("editorInstruction");
    QQuickItem *save = f.find("editorSave");
    ASSERT_TRUE(box && instruction && save);
    QCoreApplication::processEvents();
    const qreal oneLine = box->height();
    EXPECT_GE(oneLine, 58);
    const auto bottomOf = [](QQuickItem *item) { return item->mapToScene(QPointF(0, item->height())).y(); };
    const auto topOf = [](QQuickItem *item) { return item->mapToScene(QPointF(0, 0)).y(); };

    instruction->setProperty("text", QStringLiteral("one\ntwo\nthree"));
    QTRY_VERIFY(box->height() > oneLine);
    const qreal threeLines = box->height();
    instruction->setProperty("text", QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix"));
    QCoreApplication::processEvents();
    QTRY_COMPARE(box->height(), threeLines);
    EXPECT_LE(bottomOf(box), topOf(save)) << "the box stays above the buttons";
    EXPECT_TRUE(box->clip());
}

TEST(VadivozArireViewTest, CopyPromptIsConcealedAndLeftOnTheClipboard)
{
    PaneFixture f;
    f.writeBase();
    f.make();
    ASSERT_TRUE(f.show());
    QTest::mouseClick(&f.harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(f.find("copyPrompt")));
    EXPECT_EQ(f.clipboard.text(), f.pane->textingStylePrompt(QString()));
    EXPECT_EQ(f.clipboard.currentSensitivity(), ClipboardSensitivity::Concealed);
    EXPECT_EQ(f.find("handoffNotice")->property("text").toString(), QStringLiteral("Prompt copied to clipboard"));
    EXPECT_EQ(f.find("modelChip")->property("text").toString(), QStringLiteral("Key needed in Settings"));
    EXPECT_FALSE(f.find("footerRegenerate")->isEnabled());
}

TEST(VadivozArirePresentationTest, PreviewCleaning)
{
    using namespace VadivozArirePresentation;
    EXPECT_EQ(cleanedMarkdownPreview(QStringLiteral("## Overview\n\nShort replies.\n- No emoji\n* Sign off with a dash"), QStringLiteral("F")),
        QStringLiteral("Overview\nShort replies.\nNo emoji\n* Sign off with a dash"));
    EXPECT_EQ(cleanedMarkdownPreview(QStringLiteral("# C# tips\n#NoSpace"), QStringLiteral("F")), QStringLiteral("C tips\nNoSpace"));
    EXPECT_EQ(cleanedMarkdownPreview(QStringLiteral("# Notes on CHAT-12\n# [REDACTED PHONE] calls"), QStringLiteral("F")),
        QStringLiteral("F\nF"));
    EXPECT_EQ(cleanedMarkdownPreview(QStringLiteral("###\nbody"), QStringLiteral("F")), QStringLiteral("\nbody"));
    EXPECT_EQ(cleanedMarkdownPreview(QStringLiteral(" \n\r\n "), QStringLiteral("F")), QStringLiteral("F"));
    QStringList ten;
    for (int i = 1; i <= 10; ++i)
        ten.append(QString::number(i));
    EXPECT_EQ(cleanedMarkdownPreview(ten.join(QLatin1Char('\n')), QStringLiteral("F")), ten.mid(0, 8).join(QLatin1Char('\n')));
}

TEST(VadivozArirePresentationTest, PercentDatesScopesAndPrompt)
{
    using namespace VadivozArirePresentation;
    EXPECT_EQ(percent(0.125), QStringLiteral("13%"));
    EXPECT_EQ(percent(0.5), QStringLiteral("50%"));
    EXPECT_EQ(percent(0.004), QStringLiteral("0%"));
    EXPECT_EQ(shortDate(QStringLiteral("2026-01-01T08:00:00.250Z")), QStringLiteral("2026-01-01T08:00:00.250Z"));
    EXPECT_EQ(shortDate(QStringLiteral("soon")), QStringLiteral("soon"));
    EXPECT_NE(shortDate(QStringLiteral("2026-01-01T08:00:00Z")), QStringLiteral("2026-01-01T08:00:00Z"));
    EXPECT_EQ(scopeLabel(QStringLiteral("conversation-outbound-imessage")), QStringLiteral("Person-specific"));
    EXPECT_EQ(scopeLabel(QStringLiteral("person-type-outbound-imessage")), QStringLiteral("People type"));
    EXPECT_EQ(scopeLabel(QStringLiteral("other")), QStringLiteral("other"));

    const QString bare = textingStylePrompt(std::nullopt, QStringLiteral(" \n "), QStringLiteral("/h/v/base"), QStringLiteral("/h/v"));
    EXPECT_TRUE(bare.endsWith(QStringLiteral("through Zarvo.\n")));
    EXPECT_TRUE(bare.contains(QStringLiteral("\n   /h/v/base/GUIDE.md\n   If that file is missing, fall back to:\n   /h/v/base/VOICE.md\n")));
    EXPECT_TRUE(bare.contains(QStringLiteral("call `get_texting_style` with `profile: \"base\"`. You may also call `list_texting_style_profiles`")));
    const QString inlined = textingStylePrompt(DraftAssistant::Codex, QStringLiteral("\n\n# Mine\n\n"), QStringLiteral("/b"), QStringLiteral("/v"));
    EXPECT_TRUE(inlined.contains(QStringLiteral("For Codex: prefer reading the local guide files")));
    EXPECT_TRUE(inlined.endsWith(QStringLiteral("through Zarvo.\n\nInline fallback base style guide:\n```markdown\n# Mine\n```")));
}
