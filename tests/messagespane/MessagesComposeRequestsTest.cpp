/*
 * Drives the object that turns requests left on the view state into action: opening the compose
 * sheet, opening the new-message picker, or selecting a person's conversation. A request for a
 * person is matched against the loaded list first, then against an all-time search, and ends in a
 * made-up conversation if neither knows the person. Two manual runners keep the work apart: the
 * fixture's runner carries the pane's list reads, and searchRunner carries the draft grouping and
 * the all-time search. Tests drain them in chosen orders to show which late answers count and
 * which are dropped.
 */
#include "messagespane/MessagesComposeRequests.h"

#include "MessagesPaneTestFixture.h"
#include "support/DraftFileBuilder.h"

namespace zarvo {
namespace {

using testing::idsOf;
using testing::listedThread;

class ComposeRequestsTest : public testing::MessagesPaneTestFixture {
protected:
    ComposeRequestsTest()
    {
        MessagesComposeRequests::Options options = requestOptions();
        options.drafts = [this] { return store->drafts(); };
        options.whatsappEnabled = [this] { return whatsapp; };
        options.searchAllTime = [this](bool includeWhatsApp, int limit) {
            searches.append({ includeWhatsApp, limit });
            return allTime;
        };
        // Uses a runner of its own, so a test can finish a list read while a search is still
        // outstanding, or the other way round.
        options.runner = searchRunner.runner();
        requests = std::make_unique<MessagesComposeRequests>(std::move(options));
    }

    // Null while no sheet is open. Fetch it again after dismiss() or stage(), since the tests
    // expect the sheet to be gone then.
    GlobalComposeSheetModel *sheet() const { return presenter->sheetModel(); }

    struct Search {
        bool includeWhatsApp;
        int limit;
    };
    testing::ManualRunner searchRunner;
    QList<RecentComposeThread> allTime;
    QList<Search> searches;
    bool whatsapp = true;
    // Declared last so that it goes first on teardown, before the runner and the recorded lists
    // that its callbacks reach.
    std::unique_ptr<MessagesComposeRequests> requests;
};

// The first case trims the blanks and the newline around the number but keeps its punctuation, in
// the id too, and its date makes the sheet Scheduled. The second has neither name nor date: the
// handle serves as the title, the id is lowercased while the handle keeps its case, and the sheet
// is a Draft set one hour after the start time.
TEST_F(ComposeRequestsTest, AComposeRequestOpensTheSheetForItsRecipientInTheRequestedMode)
{
    const QDateTime at = testing::startTime().addDays(2);
    const struct {
        PendingComposeRequest request;
        ComposeRecipient recipient;
        ComposeMode mode;
        QDateTime date;
    } cases[] = {
        { { QStringLiteral("  +1 (555) 010-7788 \n"), QStringLiteral("Ana"), at },
            { "deeplink-+1 (555) 010-7788", "Ana", "+1 (555) 010-7788", "+1 (555) 010-7788",
                QStringLiteral("Ana"), std::nullopt, std::nullopt, std::nullopt },
            ComposeMode::Scheduled, at },
        { { QStringLiteral("Ana@Example.com"), std::nullopt, std::nullopt },
            { "deeplink-ana@example.com", "Ana@Example.com", "", "Ana@Example.com", std::nullopt,
                std::nullopt, std::nullopt, std::nullopt },
            ComposeMode::Draft, testing::startTime().addSecs(3600) },
    };
    for (const auto &c : cases) {
        // The request is handled inside this call, so the sheet can be checked on the next lines
        // without draining a runner.
        state->setPendingCompose(c.request);
        EXPECT_FALSE(state->pendingCompose()) << "a request is cleared once read";
        ASSERT_TRUE(sheet());
        EXPECT_EQ(sheet()->selectedRecipient(), c.recipient) << c.recipient.id.toStdString();
        EXPECT_EQ(sheet()->composeMode(), c.mode);
        EXPECT_EQ(sheet()->composeDate(), c.date);
        // Closes the sheet so that the next case has to open one of its own.
        presenter->dismiss();
        EXPECT_FALSE(sheet());
    }
}

TEST_F(ComposeRequestsTest, TheSheetComesUpAtOnceAndItsReviewThreadsArriveFromTheWorker)
{
    // Four drafts give two review threads: a1 and a2 share a number and fold into one, b1 stands
    // alone, and c1 is left out because it has been sent.
    DraftFileBuilder files(home.path());
    const QString staged = QStringLiteral("2026-05-31T08:00:00.000Z");
    files.write(DraftFileBuilder::minimal(QStringLiteral("a1"), QStringLiteral("+12125550143"), QStringLiteral("One"), staged));
    files.write(DraftFileBuilder::minimal(QStringLiteral("a2"), QStringLiteral("+12125550143"), QStringLiteral("Two"), staged));
    files.write(DraftFileBuilder::minimal(QStringLiteral("b1"), QStringLiteral("bo@example.com"), QStringLiteral("Hi"), staged));
    DraftFileFields sent = DraftFileBuilder::minimal(
        QStringLiteral("c1"), QStringLiteral("cy@example.com"), QStringLiteral("Gone"), staged);
    sent.sentAt = staged;
    files.write(sent);
    store->reload();
    // Waits for all four, the sent one included. Opening the sheet any sooner could group an
    // incomplete set of drafts.
    ASSERT_TRUE(eventually([&] { return store->drafts().size() == 4; }));

    state->setPendingCompose(PendingComposeRequest { QStringLiteral("ana@example.com"), {}, {} });
    ASSERT_TRUE(sheet()) << "the sheet does not wait for the grouping";
    EXPECT_TRUE(sheet()->activeRecipients().isEmpty());
    ASSERT_EQ(searchRunner.jobs.size(), 1u) << "the drafts are grouped on the worker";
    searchRunner.drain();
    QStringList handles;
    for (const ComposeRecipient &recipient : sheet()->activeRecipients())
        handles.append(recipient.handle);
    // Sorted because the order of the threads is not what is tested here.
    handles.sort();
    EXPECT_EQ(handles, (QStringList { "+12125550143", "bo@example.com" })) << "one per conversation, unsent only";

    // Grouping that ends after its sheet closed, or after another sheet took its place, is dropped.
    state->setPendingCompose(PendingComposeRequest { QStringLiteral("ana@example.com"), {}, {} });
    presenter->dismiss();
    state->setPendingCompose(PendingComposeRequest { QStringLiteral("bo@example.com"), {}, {} });
    // One job belongs to the dismissed sheet and one to the sheet now open. Running them one at a
    // time shows that the first leaves the open sheet empty and the second fills it with both
    // threads.
    ASSERT_EQ(searchRunner.jobs.size(), 2u);
    searchRunner.runOne();
    EXPECT_TRUE(sheet()->activeRecipients().isEmpty()) << "the first sheet's answer reaches no other";
    searchRunner.runOne();
    EXPECT_EQ(sheet()->activeRecipients().size(), 2);
}

// Spaces, a newline and a tab leave no handle after trimming, and the name alone does not open a
// sheet. The request is still cleared, so it does not linger on the view state.
TEST_F(ComposeRequestsTest, ABlankComposeRequestIsDroppedQuietly)
{
    state->setPendingCompose(
        PendingComposeRequest { QStringLiteral(" \n\t"), QStringLiteral("Ana"), std::nullopt });
    EXPECT_FALSE(state->pendingCompose());
    EXPECT_FALSE(sheet());
}

TEST_F(ComposeRequestsTest, RequestsMadeBeforeThePaneWasThereAreTakenWhenItAppears)
{
    // With the handler gone, both requests stay on the view state and nothing reacts to them.
    requests.reset();
    state->setPendingCompose(PendingComposeRequest { QStringLiteral("ana@example.com"), {}, {} });
    state->setPendingComposeNew(true);
    MessagesComposeRequests::Options options;
    options.viewState = state.get();
    options.pane = pane.get();
    options.scheduler = &scheduler;
    options.presenter = presenter.get();
    requests = std::make_unique<MessagesComposeRequests>(std::move(options));
    // Construction alone does not take a waiting request; appeared() does. One call takes both, so
    // the sheet and the picker are up afterwards.
    EXPECT_FALSE(sheet());
    requests->appeared();
    EXPECT_TRUE(sheet());
    EXPECT_TRUE(requests->showingCompose());
    EXPECT_FALSE(state->pendingComposeNew());
}

// No listed conversation belongs to Ana, so her draft gets a row of its own whose id is built from
// the platform and the handle. That row exists only after the reload, so the runner is drained
// before the selection is read.
TEST_F(ComposeRequestsTest, StagingFromTheSheetSelectsTheDraftsConversationAndReloads)
{
    install({ listedThread(QStringLiteral("imessage-1"), QStringLiteral("bo@example.com"), 5) });
    state->setPendingCompose(PendingComposeRequest { QStringLiteral("ana@example.com"), {}, {} });
    ASSERT_TRUE(sheet());
    sheet()->setComposeBody(QStringLiteral("Happy birthday!"));
    sheet()->stage();
    EXPECT_FALSE(sheet()) << "the sheet closes once it staged";
    runner.drain();
    EXPECT_EQ(selected(), QStringLiteral("draft-imessage|ana@example.com"));
    EXPECT_EQ(idsOf(pane->displayedConversations()),
        (QStringList { "draft-imessage|ana@example.com", "imessage-1" }));
}

// A draft staged for a person with a listed conversation joins that conversation's row, which is
// then the one selected, in either order of the list; a person's later request wins over it.
TEST_F(ComposeRequestsTest, StagingForAListedPersonSelectsThatPersonsConversation)
{
    // Both orders run against one fixture. Each pass ends by discarding its drafts, so the second
    // does not start with the first one's draft already in Ana's row.
    for (const MessagesSortOrder order : { MessagesSortOrder::PriorityFirst, MessagesSortOrder::Recent }) {
        SCOPED_TRACE(int(order));
        state->setSortOrder(order);
        // Bo's newest message is a minute newer than the draft, so Ana's row is not the first,
        // where a selection that found no row would fall.
        install({ listedThread(QStringLiteral("imessage-1"), QStringLiteral("bo@example.com"), -1),
            listedThread(QStringLiteral("imessage-2"), QStringLiteral("ana@example.com"), 4) });
        // Starts on Bo, so that ending on Ana's row proves that staging moved the selection.
        state->setSelectedConversationID(QStringLiteral("imessage-1"));
        state->setPendingCompose(PendingComposeRequest { QStringLiteral("ana@example.com"), {}, {} });
        ASSERT_TRUE(sheet());
        sheet()->setComposeBody(QStringLiteral("Happy birthday!"));
        sheet()->stage();
        ASSERT_FALSE(sheet());
        runner.drain();
        EXPECT_EQ(selected(), QStringLiteral("imessage-2"));
        const QList<MessageConversation> &shown = pane->displayedConversations();
        // Found by id because the row's position depends on the sort order under test.
        const auto ana = std::find_if(shown.begin(), shown.end(),
            [](const MessageConversation &c) { return c.id() == QLatin1String("imessage-2"); });
        ASSERT_NE(ana, shown.end());
        ASSERT_TRUE(ana->draftThread) << "the draft joined the person's row";
        // The next list (a reload of another cause) leaves the user where they are.
        state->setSelectedConversationID(QStringLiteral("imessage-1"));
        pane->reloadConversations(false);
        runner.drain();
        EXPECT_EQ(selected(), QStringLiteral("imessage-1"));
        for (const Draft &draft : store->drafts())
            ASSERT_TRUE(store->discard(draft.id, false));
        runner.drain();
    }
}

// The two sides are compared as contacts, not as text: "(555) 010-2222" matches the loaded
// +15550102222. The email matches nobody in the list, which does no harm because one matching
// handle is enough.
TEST_F(ComposeRequestsTest, AConversationRequestWaitsForAListThenMatchesAnyOfThePersonsNumbers)
{
    const RecentComposeThread ana
        = listedThread(QStringLiteral("imessage-7"), QStringLiteral("+15550102222"), 30);
    state->setPendingConversationHandles(QStringList { "ana@example.com", "(555) 010-2222" });
    EXPECT_TRUE(state->pendingConversationHandles()) << "no list yet: the request waits";

    // Installing the list is what releases the waiting request, and the match is found within this
    // call.
    install({ listedThread(QStringLiteral("imessage-1"), QStringLiteral("bo@example.com"), 1), ana });
    EXPECT_FALSE(state->pendingConversationHandles());
    EXPECT_EQ(selected(), QStringLiteral("imessage-7"));
    EXPECT_TRUE(searchRunner.jobs.empty()) << "no database search for a loaded person";
}

TEST_F(ComposeRequestsTest, AnOldConversationFoundByTheSearchHeadsTheListUntilItsPageLoads)
{
    install({ listedThread(QStringLiteral("imessage-1"), QStringLiteral("bo@example.com"), 1) }, true);
    const RecentComposeThread old
        = listedThread(QStringLiteral("imessage-99"), QStringLiteral("+15550103333"), 9000);
    // The search returns threads of other people as well, so the handler has to pick out the one
    // whose number matches. Taking the first result would select imessage-50.
    allTime = { listedThread(QStringLiteral("imessage-50"), QStringLiteral("cy@example.com"), 8000), old };

    state->setPendingConversationHandles(QStringList { "+1 555 010 3333" });
    searchRunner.drain();
    ASSERT_EQ(searches.size(), 1);
    EXPECT_TRUE(searches[0].includeWhatsApp);
    EXPECT_EQ(searches[0].limit, 4000);
    // The found thread is placed on top although it is far older than Bo's. It is in no loaded
    // page yet, so the selection would otherwise point at a row that is not shown.
    EXPECT_EQ(idsOf(pane->displayedConversations()), (QStringList { "imessage-99", "imessage-1" }));
    EXPECT_EQ(selected(), QStringLiteral("imessage-99"));

    // Paging far enough loads the same person's conversation: it takes the selection.
    olderPage
        = { { listedThread(QStringLiteral("imessage-99"), QStringLiteral("+15550103333"), 9000) }, false };
    pane->loadNextConversationPage();
    runner.drain();
    // Once the page brings the real row, the temporary one goes. The thread drops from the head to
    // its place by date, below Bo, and appears once with the selection unchanged.
    EXPECT_EQ(idsOf(pane->displayedConversations()), (QStringList { "imessage-1", "imessage-99" }));
    EXPECT_EQ(selected(), QStringLiteral("imessage-99"));
    EXPECT_FALSE(pane->pendingNewThread());
}

// A person handed over by another screen stays selected whichever order the lists, an older
// page and the database search's answer come in: no first row is picked while the hand-off is
// being resolved, and the person's loaded conversation wins over the search's older thread.
enum class Step { Handoff, ListWithout, ListWith, PageWith, SearchAnswer };

// One order of events and the number of all-time searches it should cause. That number is 0 when
// the first list to arrive already holds the person, and 1 when a list without the person is there
// at or after the hand-off.
struct HandoffOrder {
    const char *name;
    std::vector<Step> steps;
    int searches;
};

// GoogleTest finds this overload through the argument's namespace and prints the order's name on
// failure where it would otherwise dump the object's bytes.
void PrintTo(const HandoffOrder &order, std::ostream *os)
{
    *os << order.name;
}

class HandoffOrderTest : public ComposeRequestsTest, public ::testing::WithParamInterface<HandoffOrder> { };

// Replays the steps of one order, then checks the end state and everything selected on the way.
// The loaded row is imessage-7 and the search knows the same number as imessage-old-7, so the
// final id tells which source won.
TEST_P(HandoffOrderTest, TheHandedOverPersonEndsSelectedAndNoOtherRowIsPickedMeanwhile)
{
    const RecentComposeThread bo = listedThread(QStringLiteral("imessage-1"), QStringLiteral("bo@example.com"), 1);
    const RecentComposeThread grace
        = listedThread(QStringLiteral("imessage-7"), QStringLiteral("+15550102222"), 30);
    // The search finds the person's thread under another id than the loaded row's (a row folded
    // from several chats has its own).
    allTime = { listedThread(QStringLiteral("imessage-old-7"), QStringLiteral("+15550102222"), 9000) };
    QStringList picked;
    bool handedOver = false;
    // Selections made before the hand-off are ignored, because a list without the person may
    // rightly have its first row selected at that point. Afterwards, even a brief selection of
    // Bo's row counts as a failure.
    QObject::connect(state.get(), &MessagesViewState::selectedConversationIDChanged, [&] {
        if (handedOver)
            picked.append(selected());
    });
    for (const Step step : GetParam().steps) {
        switch (step) {
        case Step::Handoff:
            // Set before the request is made, since the request can change the selection before
            // the call returns.
            handedOver = true;
            state->setPendingConversationHandles(QStringList { "(555) 010-2222" });
            break;
        case Step::ListWithout:
            install({ bo }, true);
            break;
        case Step::ListWith:
            install({ bo, grace });
            break;
        case Step::PageWith:
            // The older page must be in place before the load is asked for; draining the runner
            // then delivers it to the pane.
            olderPage = { { grace }, false };
            pane->loadNextConversationPage();
            runner.drain();
            break;
        case Step::SearchAnswer:
            searchRunner.drain();
            break;
        }
    }
    // Finishes whatever search the order left outstanding. After a SearchAnswer step with nothing
    // queued since, it does nothing.
    searchRunner.drain();
    EXPECT_EQ(selected().toStdString(), "imessage-7") << picked.join(", ").toStdString();
    EXPECT_EQ(pane->selectedIDText().toStdString(), "imessage-7") << "the shown conversation is the person's";
    EXPECT_FALSE(pane->pendingNewThread());
    EXPECT_FALSE(picked.contains(QStringLiteral("imessage-1"))) << picked.join(", ").toStdString();
    EXPECT_EQ(searches.size(), GetParam().searches);
    EXPECT_FALSE(pane->handoffPending());
}

// The last two orders answer the search before the person's row is loaded, so the selection has to
// move from the search's thread to the loaded one. The lambda makes each order's name part of the
// test's name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ComposeRequests, HandoffOrderTest,
    ::testing::Values(HandoffOrder { "BeforeAnyList", { Step::Handoff, Step::ListWith }, 0 },
        HandoffOrder { "BeforeAListWithoutThePerson",
            { Step::Handoff, Step::ListWithout, Step::ListWith, Step::SearchAnswer }, 1 },
        HandoffOrder { "ListInstalledWhileSearching",
            { Step::ListWithout, Step::Handoff, Step::ListWith, Step::SearchAnswer }, 1 },
        HandoffOrder { "PageInstalledWhileSearching",
            { Step::ListWithout, Step::Handoff, Step::PageWith, Step::SearchAnswer }, 1 },
        HandoffOrder { "SearchAnswerBeforeTheList",
            { Step::ListWithout, Step::Handoff, Step::SearchAnswer, Step::ListWith }, 1 },
        HandoffOrder { "SearchAnswerBeforeThePage",
            { Step::ListWithout, Step::Handoff, Step::SearchAnswer, Step::PageWith }, 1 }),
    [](const ::testing::TestParamInfo<HandoffOrder> &info) { return std::string(info.param.name); });

// Both people are in the search results, so the older request would have a thread to open if its
// answer were accepted. Only Dee's thread may end up at the head of the list.
TEST_F(ComposeRequestsTest, ANewerHandOffSupersedesAnOlderOnesSearch)
{
    install({ listedThread(QStringLiteral("imessage-1"), QStringLiteral("bo@example.com"), 1) });
    allTime = { listedThread(QStringLiteral("imessage-50"), QStringLiteral("cy@example.com"), 8000),
        listedThread(QStringLiteral("imessage-60"), QStringLiteral("dee@example.com"), 8000) };
    requests->resolveAndOpenConversation({ QStringLiteral("cy@example.com") }, std::nullopt);
    requests->resolveAndOpenConversation({ QStringLiteral("dee@example.com") }, std::nullopt);
    ASSERT_EQ(searchRunner.jobs.size(), 2u);
    // The newer search answers first; the older one's late answer changes nothing.
    std::swap(searchRunner.jobs.front(), searchRunner.jobs.back());
    searchRunner.drain();
    EXPECT_EQ(selected(), QStringLiteral("imessage-60"));
    EXPECT_EQ(idsOf(pane->displayedConversations()), (QStringList { "imessage-60", "imessage-1" }));
}

// The search results are empty here, so each request ends in a made-up thread. In the first case
// "not a handle" is passed over and the padded email is used: trimmed for the subtitle, lowercased
// as well for the id. In the second there is no name, so the number as typed serves as title and
// subtitle and also follows "new-" in the id.
TEST_F(ComposeRequestsTest, APersonNeverWrittenToGetsAMadeUpConversation)
{
    install({ listedThread(QStringLiteral("imessage-1"), QStringLiteral("bo@example.com"), 1) });
    const struct {
        QStringList handles;
        std::optional<QString> displayName;
        QString id;
        QString title;
        QString subtitle;
    } cases[] = {
        { { "not a handle", " Dee@Example.com " }, QStringLiteral("Dee"), "new-dee@example.com", "Dee",
            "Dee@Example.com" },
        { { "+1 555 010 4444" }, std::nullopt, "new-+1 555 010 4444", "+1 555 010 4444", "+1 555 010 4444" },
    };
    for (const auto &c : cases) {
        requests->resolveAndOpenConversation(c.handles, c.displayName);
        searchRunner.drain();
        ASSERT_TRUE(pane->pendingNewThread());
        const RecentComposeThread &made = *pane->pendingNewThread();
        EXPECT_EQ(made.id, c.id);
        EXPECT_EQ(made.title, c.title);
        EXPECT_EQ(made.subtitle, c.subtitle);
        EXPECT_EQ(made.platform, Platform::IMessage);
        EXPECT_EQ(made.lastMessageDate, scheduler.now());
        EXPECT_EQ(selected(), c.id);
        // The second case also shows replacement: the later made-up thread takes the head of the
        // list and the selection from the earlier one.
        EXPECT_EQ(pane->displayedConversations().first().id(), c.id);
    }
}

// An empty text, a plain word and a group address give nothing a person could be matched by. No
// conversation is made up for them, and the selection stays where it was.
TEST_F(ComposeRequestsTest, HandlesWithoutAnyContactKeyChangeNothing)
{
    install({ listedThread(QStringLiteral("imessage-1"), QStringLiteral("bo@example.com"), 1) });
    state->setPendingConversationHandles(QStringList { "", "hello", "12345-678@g.us" });
    searchRunner.drain();
    EXPECT_FALSE(pane->pendingNewThread());
    EXPECT_EQ(selected(), QStringLiteral("imessage-1"));
    EXPECT_EQ(idsOf(pane->displayedConversations()), QStringList { "imessage-1" });
}

// Dee is unknown to the search, so an answer that was still handled would make up a conversation.
// That makes the drop visible in both the pending thread and the selection.
TEST_F(ComposeRequestsTest, ASearchAnswerArrivingAfterTheRequestsAreGoneIsDropped)
{
    install({ listedThread(QStringLiteral("imessage-1"), QStringLiteral("bo@example.com"), 1) });
    requests->resolveAndOpenConversation({ QStringLiteral("dee@example.com") }, QStringLiteral("Dee"));
    requests.reset();
    searchRunner.drain();
    EXPECT_FALSE(pane->pendingNewThread());
    EXPECT_EQ(selected(), QStringLiteral("imessage-1"));
}

TEST_F(ComposeRequestsTest, PickerChoicesSelectALoadedConversationBeforeMakingOneUp)
{
    const RecentComposeThread ana
        = listedThread(QStringLiteral("imessage-7"), QStringLiteral("ana@example.com"), 30);
    install({ listedThread(QStringLiteral("imessage-1"), QStringLiteral("bo@example.com"), 1), ana });
    const struct {
        MessagesComposePick pick;
        QString selected;
        bool madeUp;
    } cases[] = {
        { MessagesComposePick::conversation(QStringLiteral("imessage-7")), "imessage-7", false },
        { MessagesComposePick::newContact(QStringLiteral("Ana"), QStringLiteral("ANA@example.com")),
            "imessage-7", false },
        { MessagesComposePick::newContact(QStringLiteral("Eve"), QStringLiteral("+44 20 7946 0000")),
            "new-+44 20 7946 0000", true },
    };
    for (const auto &c : cases) {
        // Puts the selection back on Bo, so a pick that did nothing cannot pass on the previous
        // case's result.
        state->setSelectedConversationID(QStringLiteral("imessage-1"));
        requests->handleComposePick(c.pick);
        EXPECT_EQ(selected(), c.selected);
        EXPECT_EQ(pane->pendingNewThread().has_value(), c.madeUp);
        // The pending thread is optional and may be read only in the case that made one up.
        if (c.madeUp) {
            EXPECT_EQ(pane->pendingNewThread()->title, QStringLiteral("Eve"));
        }
    }
    EXPECT_TRUE(searchRunner.jobs.empty());
}

// The request is cleared and the picker is up as soon as the flag is set. Picking the second row,
// not the first, shows that the selection came from the pick.
TEST_F(ComposeRequestsTest, ANewMessageRequestOpensThePickerWhichClosesBeforeItsPickActs)
{
    install({ listedThread(QStringLiteral("imessage-1"), QStringLiteral("bo@example.com"), 1),
        listedThread(QStringLiteral("imessage-2"), QStringLiteral("cy@example.com"), 2) });
    state->setPendingComposeNew(true);
    EXPECT_FALSE(state->pendingComposeNew());
    ASSERT_TRUE(requests->pickerModel());
    requests->pickerModel()->pickConversation(QStringLiteral("imessage-2"));
    EXPECT_FALSE(requests->showingCompose());
    EXPECT_EQ(selected(), QStringLiteral("imessage-2"));
}

} // namespace
} // namespace zarvo
