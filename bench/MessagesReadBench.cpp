// The reads of the Messages pane over a large generated Messages database and WhatsApp cache
// (BenchMessagesDatabase.h), each beside the bare statements it runs, through the sqlite3 C API
// on the same file in the same run: the ratio of the two is the figure that matters.
//
//   ZARVO_BENCH_EXPLAIN=1   print EXPLAIN QUERY PLAN of every statement before the runs
//   ZARVO_BENCH_GENERATE_ONLY=1   generate the database and exit
#include "BenchMessagesDatabase.h"
#include "conversationdata/ConversationListLoader.h"
#include "conversations/ConversationPageLoader.h"
#include "conversations/IMessageListReader.h"
#include "conversations/IMessageListStatements.h"
#include "conversations/IMessageTranscriptReader.h"
#include "conversations/IMessageTranscriptStatements.h"
#include "conversations/WhatsAppListReader.h"
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <future>

using namespace zarvo;
using namespace zarvo::bench;

namespace {

// Page sizes given to the readers and bound in the bare statements alike, so both sides of a pair
// ask for the same amount.
constexpr int kListPage = 120;
constexpr int kFirstTranscriptPage = 60;
constexpr int kOlderTranscriptPage = 120;
// Applied to each of the three list statements separately in the bare search, so one run can step
// up to 3 x 4,000 rows.
constexpr int kSearchLimit = 4000;

QString chatDb()
{
    return AppStoragePaths::messagesDatabasePath();
}

QString waCache()
{
    return WhatsAppListReader::cachePath();
}

// The list statement the reader picks for this cache: the indexed one when the cache has an index
// that starts with the thread id, the one-pass one otherwise.
QByteArray waListStatement()
{
    // The choice is made at the first call and kept for the process. That call may come from a
    // worker in bareListPage or bareLists, which is fine because a static local is initialised
    // once even under concurrent calls. The WhatsApp cache must exist by then, so callers run
    // fixture() first. If the cache can't be opened, the one-pass statement is taken.
    static const QByteArray sql = [] {
        SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(waCache());
        const bool indexed = db && WhatsAppListReader::messagesIndexedByThread(*db);
        // Printed to stderr, so it does not mix with benchmark results written to stdout.
        std::fprintf(stderr, "WhatsApp list statement: %s\n", indexed ? "indexed" : "one pass");
        return indexed ? WhatsAppListReader::indexedStatement({}) : WhatsAppListReader::statement({});
    }();
    return sql;
}

// What one transcript page needs bare: its statement parameters and the follow-up statements'.
struct TranscriptPlan {
    // Unset for the newest page. The reader is given this same cursor and limit in transcript(),
    // so it reads the page that the bare statements read.
    std::optional<qint64> cursor;
    int limit = 0;
    QList<BareParam> pageParams;
    QByteArray pageSql;
    // Has one placeholder for each attachment id found on the page, so it fits only
    // attachmentParams of this same plan.
    QByteArray attachmentSql;
    QList<BareParam> attachmentParams;
    QByteArray tapbackSql;
    // The slower statement the fast one is checked against. It takes three parameters for each
    // guid where the fast one takes one, hence the separate parameter list.
    QByteArray tapbackReferenceSql;
    QList<BareParam> tapbackParams;
    QList<BareParam> tapbackReferenceParams;
};

// Runs the page statement once, untimed, to learn which attachment ids and guids the follow-up
// statements are asked for. The bare runs can then replay ready-made SQL and parameters without
// spending timed work on collecting them.
TranscriptPlan planTranscript(qint64 chatID, int limit, std::optional<qint64> cursor)
{
    TranscriptPlan plan;
    plan.cursor = cursor;
    plan.limit = limit;
    plan.pageSql = IMessageTranscriptStatements::page(cursor.has_value());
    // The cursor is bound twice, as parameters 2 and 3, and both are null without one. The binds a
    // few lines below must keep this same order, because the ids are gathered from the page that
    // these parameters select.
    plan.pageParams = { BareParam::of(chatID), cursor ? BareParam::of(*cursor) : BareParam::null(),
        cursor ? BareParam::of(*cursor) : BareParam::null(), BareParam::of(limit) };
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(chatDb());
    SqliteResult<SqliteStatement> statement = db->prepare(plan.pageSql.toStdString());
    (void)statement->bindInt64(1, chatID);
    (void)(cursor ? statement->bindInt64(2, *cursor) && statement->bindInt64(3, *cursor)
                  : statement->bindNull(2) && statement->bindNull(3));
    (void)statement->bindInt(4, limit);
    QList<qint64> attachmentIDs;
    QList<QString> guids;
    while (statement->step() == SqliteStatement::StepResult::Row) {
        // Rows of type 2000 to 3999 give neither an attachment id nor a guid, though they still
        // count towards the limit: a page of 60 rows with 5 of them yields at most 55 guids.
        const int type = statement->columnInt(6);
        if (type >= 2000 && type <= 3999)
            continue;
        // Column 9 is used as an attachment id only when column 10 is 1. Other rows still go on to
        // give their guid.
        if (statement->columnInt(10) == 1)
            attachmentIDs.append(statement->columnInt64(9));
        // A row whose guid is null is left out of the tapback lookup.
        if (const std::optional<QString> guid = statement->columnText(0))
            guids.append(*guid);
    }
    // The placeholder count comes from the same list that fills attachmentParams, so the two
    // agree. With no attachments the parameter list stays empty and bareTranscript skips the
    // statement.
    plan.attachmentSql = IMessageTranscriptStatements::attachments(int(attachmentIDs.size()), true);
    for (qint64 id : attachmentIDs)
        plan.attachmentParams.append(BareParam::of(id));
    // Sorting makes the binding order depend on the guids alone and not on the order of the page's
    // rows.
    std::sort(guids.begin(), guids.end());
    plan.tapbackSql = IMessageTranscriptStatements::tapbacks(int(guids.size()), true);
    plan.tapbackReferenceSql = IMessageTranscriptStatements::tapbacksReference(int(guids.size()), true);
    // Both tapback statements take the chat id first, then the guids. For 60 guids the fast one
    // gets 1 + 60 = 61 parameters and the reference 1 + 3 x 60 = 181.
    plan.tapbackParams = { BareParam::of(chatID) };
    plan.tapbackReferenceParams = { BareParam::of(chatID) };
    for (const QString &guid : guids) {
        plan.tapbackParams.append(BareParam::of(guid.toUtf8()));
        // The reference gets three forms of each guid, one after the other: the guid itself, the
        // guid behind "bp:", and its part pattern. The order within the three and from guid to
        // guid has to match the statement's placeholders.
        plan.tapbackReferenceParams.append(BareParam::of(guid.toUtf8()));
        plan.tapbackReferenceParams.append(BareParam::of(("bp:" + guid).toUtf8()));
        plan.tapbackReferenceParams.append(
            BareParam::of(IMessageTranscriptStatements::partPattern(guid).toUtf8()));
    }
    return plan;
}

// The stored date of the message `depth` rows below the newest of the chat: a deep cursor.
qint64 deepCursor(qint64 chatID, int depth)
{
    // The offset skips `depth` rows, so a depth of 150,000 gives the date of the 150,001st newest
    // message.
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(chatDb());
    SqliteResult<SqliteStatement> statement
        = db->prepare("SELECT message_date FROM chat_message_join WHERE chat_id = ? ORDER BY message_date "
                      "DESC LIMIT 1 OFFSET ?");
    (void)statement->bindInt64(1, chatID);
    (void)statement->bindInt(2, depth);
    // A chat with too few messages gives 0. planTranscript still takes that as a cursor and builds
    // the cursor form of the page statement.
    return statement->step() == SqliteStatement::StepResult::Row ? statement->columnInt64(0) : 0;
}

// What the benchmarks share: the facts of the generated database, and the plans and cursor derived
// from it once, so that each pair measures the same pages.
struct Fixture {
    MessagesDatabaseFacts facts;
    TranscriptPlan first;
    // An older page of 120 rows that starts 150,000 messages below the newest.
    TranscriptPlan deep;
    // Where the tenth list page begins, found by paging through the nine before it.
    std::optional<QDateTime> tenthPageCursor;
};

// Builds everything at the first call and returns the same object afterwards. Benchmarks call it
// before their timed loop; otherwise the generation and planning would be counted in the first
// iteration.
const Fixture &fixture()
{
    // This check has no lock, unlike a static initialiser, so the call belongs on the main thread
    // before any async read is started.
    static std::optional<Fixture> made;
    if (made)
        return *made;
    Fixture f;
    // Has to come first: the plans below need the big chat's id, and they open the database that
    // this call prepares.
    f.facts = prepareMessagesDatabase();
    f.first = planTranscript(f.facts.bigChatID, kFirstTranscriptPage, std::nullopt);
    f.deep = planTranscript(f.facts.bigChatID, kOlderTranscriptPage, deepCursor(f.facts.bigChatID, 150000));
    QList<RecentComposeThread> loaded;
    ConversationListLoader::CursorMemo memo;
    std::optional<QDateTime> cursor;
    // Pages 1 to 9 are loaded and the tenth is not. The cursor is taken each time from all rows
    // loaded so far, and after the ninth round it points to the start of page ten.
    for (int page = 1; page < 10; ++page) {
        loaded += ConversationListLoader::loadPage(cursor, kListPage, true, &memo).page;
        cursor = ConversationPagingPolicy::nextCursor(loaded);
    }
    f.tenthPageCursor = cursor;
    made = f;
    return *made;
}

// Parameters of a list statement: the cursor twice, then the limit. Without a cursor both of the
// first two are null, which asks for the newest rows.
QList<BareParam> pageParams(std::optional<qint64> cursor, int limit)
{
    return { cursor ? BareParam::of(*cursor) : BareParam::null(),
        cursor ? BareParam::of(*cursor) : BareParam::null(), BareParam::of(limit) };
}

// The statements a list page runs, bare and arranged as the loader arranges them: the
// one-to-one, group and WhatsApp statements side by side, then the previews of the listed chats.
void bareListPage(std::optional<QDateTime> before)
{
    // The same instant is converted for each database by its own reader, so the two numbers must
    // not be exchanged between the statements.
    const std::optional<qint64> im
        = before ? std::optional<qint64>(IMessageListReader::cursorFor(*before)) : std::nullopt;
    const std::optional<qint64> wa
        = before ? std::optional<qint64>(WhatsAppListReader::cursorFor(*before)) : std::nullopt;
    // The lambdas hold `im` and `wa` by reference. That works because all three futures are waited
    // for before this function returns. The two chat.db statements ask for 121 rows, one more than
    // the page, and the WhatsApp statement for 120.
    auto oneToOne = std::async(std::launch::async,
        [&] { return runBare(chatDb(), IMessageListStatements::oneToOne(), pageParams(im, kListPage + 1)); });
    auto groups = std::async(std::launch::async,
        [&] { return runBare(chatDb(), IMessageListStatements::groups(), pageParams(im, kListPage + 1)); });
    auto whatsapp = std::async(std::launch::async,
        [&] { return runBare(waCache(), waListStatement(), pageParams(wa, kListPage)); });
    // Waits for all three reads before the previews start. Summing the results makes each of them
    // count as used, so no run can be optimised away.
    benchmark::DoNotOptimize(oneToOne.get() + groups.get() + whatsapp.get());
    // The chat ids the previews are read for: 2 x 121 of them.
    static const QList<BareParam> ids = listedChatIds(kListPage + 1);
    // The id list is built once and does not depend on `before`, so the previews are read for the
    // same chats whichever page is timed.
    benchmark::DoNotOptimize(runBare(chatDb(), IMessageListStatements::previewsOf(int(ids.size())), ids));
}

void ListPageFirst(benchmark::State &state)
{
    fixture();
    // Made outside the loop, so the iterations share one memo and only the first starts with an
    // empty one.
    ConversationListLoader::CursorMemo memo;
    for (auto _ : state)
        benchmark::DoNotOptimize(ConversationListLoader::loadPage(std::nullopt, kListPage, true, &memo));
}

void BareListPageFirst(benchmark::State &state)
{
    fixture();
    for (auto _ : state)
        bareListPage(std::nullopt);
}

void ListPageTenth(benchmark::State &state)
{
    const Fixture &f = fixture();
    // Shared by the iterations as in ListPageFirst, but separate from the memo used while the
    // fixture paged to this cursor.
    ConversationListLoader::CursorMemo memo;
    for (auto _ : state)
        benchmark::DoNotOptimize(ConversationListLoader::loadPage(f.tenthPageCursor, kListPage, true, &memo));
}

void BareListPageTenth(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state)
        bareListPage(f.tenthPageCursor);
}

// Reads the previews without naming any chats, unlike a list page, which asks only for those of
// the chats it lists.
void Previews(benchmark::State &state)
{
    fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(IMessageListReader::loadIMessagePreviews());
}

void BarePreviews(benchmark::State &state)
{
    fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(runBare(chatDb(), IMessageListStatements::previews(), {}));
}

void DataFingerprint(benchmark::State &state)
{
    fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(ConversationPageLoader::dataFingerprint(true));
}

// Two statements, one for each database, run one after the other on the calling thread.
void BareDataFingerprint(benchmark::State &state)
{
    fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(runBare(chatDb(), IMessageListStatements::fingerprint(), {}));
        benchmark::DoNotOptimize(runBare(waCache(), WhatsAppListReader::fingerprintStatement(), {}));
    }
}

// Takes only the limit and the cursor from the plan. The reader prepares its own statements and
// gathers its own ids, and that work is part of what is compared with bareTranscript.
void transcript(benchmark::State &state, const TranscriptPlan &plan)
{
    const Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            IMessageTranscriptReader::loadIMessageContext(f.facts.bigChatID, plan.limit, plan.cursor));
}

void bareTranscript(benchmark::State &state, const TranscriptPlan &plan)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(runBare(chatDb(), plan.pageSql, plan.pageParams));
        // A page without attachments has nothing to look up, so the statement built for zero ids
        // is not run.
        if (!plan.attachmentParams.isEmpty())
            benchmark::DoNotOptimize(runBare(chatDb(), plan.attachmentSql, plan.attachmentParams));
        benchmark::DoNotOptimize(runBare(chatDb(), plan.tapbackSql, plan.tapbackParams));
    }
}

void TranscriptFirst(benchmark::State &state)
{
    // The argument is evaluated before transcript() is entered, so a fixture built here stays
    // outside the timed loop.
    transcript(state, fixture().first);
}

void BareTranscriptFirst(benchmark::State &state)
{
    bareTranscript(state, fixture().first);
}

void TranscriptDeep(benchmark::State &state)
{
    transcript(state, fixture().deep);
}

void BareTranscriptDeep(benchmark::State &state)
{
    bareTranscript(state, fixture().deep);
}

// The tapback step of the first page alone, with the same guids that ReferenceTapbacksFirst looks
// up through the three-form statement.
void BareTapbacksFirst(benchmark::State &state)
{
    const TranscriptPlan &plan = fixture().first;
    for (auto _ : state)
        benchmark::DoNotOptimize(runBare(chatDb(), plan.tapbackSql, plan.tapbackParams));
}

void ReferenceTapbacksFirst(benchmark::State &state)
{
    const TranscriptPlan &plan = fixture().first;
    for (auto _ : state)
        benchmark::DoNotOptimize(runBare(chatDb(), plan.tapbackReferenceSql, plan.tapbackReferenceParams));
}

void ReferencePageFirst(benchmark::State &state)
{
    // The reference page statement has one text for both cases and takes the same four parameters
    // as the fast one. For this first page the two cursor parameters are null.
    const TranscriptPlan &plan = fixture().first;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            runBare(chatDb(), IMessageTranscriptStatements::pageReference(), plan.pageParams));
}

void ReferencePageDeep(benchmark::State &state)
{
    const TranscriptPlan &plan = fixture().deep;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            runBare(chatDb(), IMessageTranscriptStatements::pageReference(), plan.pageParams));
}

void SearchAllTime(benchmark::State &state)
{
    fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(ConversationListLoader::searchAllTime(true, kSearchLimit));
}

// The three list statements side by side without a cursor and without previews; a caller that
// needs previews runs them afterwards. The limits are captured by reference, which holds because
// the futures are waited for before the function returns.
void bareLists(int oneToOneLimit, int groupLimit, int whatsappLimit)
{
    auto oneToOne = std::async(std::launch::async, [&] {
        return runBare(chatDb(), IMessageListStatements::oneToOne(), pageParams(std::nullopt, oneToOneLimit));
    });
    auto groups = std::async(std::launch::async, [&] {
        return runBare(chatDb(), IMessageListStatements::groups(), pageParams(std::nullopt, groupLimit));
    });
    auto whatsapp = std::async(std::launch::async, [&] {
        return runBare(waCache(), waListStatement(), pageParams(std::nullopt, whatsappLimit));
    });
    benchmark::DoNotOptimize(oneToOne.get() + groups.get() + whatsapp.get());
}

void BareSearchAllTime(benchmark::State &state)
{
    fixture();
    for (auto _ : state)
        bareLists(kSearchLimit, kSearchLimit, kSearchLimit);
}

// The database part of MessageConversation loading: the whole recent list with previews.
void ConversationLoadAll(benchmark::State &state)
{
    fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(ConversationListLoader::loadAll(true));
}

void BareConversationLoadAll(benchmark::State &state)
{
    fixture();
    // Collected once, after fixture() has made the database and before the loop, so finding the
    // ids is not timed. One-to-one chats come first, then groups, each up to the limit that the
    // list statements below use.
    static const QList<BareParam> ids = [] {
        QList<BareParam> out;
        for (const ChatDbThread &row :
            IMessageListReader::loadIMessage(ConversationPageLoader::kAllOneToOneLimit).rows)
            out.append(BareParam::of(*row.thread.threadID));
        for (const ChatDbThread &row :
            IMessageListReader::loadIMessageGroups(ConversationPageLoader::kAllGroupLimit).rows)
            out.append(BareParam::of(*row.thread.threadID));
        return out;
    }();
    for (auto _ : state) {
        bareLists(ConversationPageLoader::kAllOneToOneLimit, ConversationPageLoader::kAllGroupLimit,
            ConversationListLoader::kAllWhatsAppLimit);
        // Runs only after bareLists has waited for its three reads, so the previews add their full
        // time to that of the slowest list.
        benchmark::DoNotOptimize(runBare(chatDb(), IMessageListStatements::previewsOf(int(ids.size())), ids));
    }
}

// The reads the compose sheet makes from its view code when it is shown (on the main thread):
// 40 one-to-one chats and 30 WhatsApp threads, without a cursor.
void ComposeSheetReads(benchmark::State &state)
{
    fixture();
    for (auto _ : state) {
        // The two reads run in turn on the calling thread, so their times add up. The bare version
        // keeps this arrangement and does not use the parallel bareLists.
        benchmark::DoNotOptimize(IMessageListReader::loadIMessage(40));
        benchmark::DoNotOptimize(WhatsAppListReader::loadWhatsApp(30));
    }
}

void BareComposeSheetReads(benchmark::State &state)
{
    fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            runBare(chatDb(), IMessageListStatements::oneToOne(), pageParams(std::nullopt, 40)));
        benchmark::DoNotOptimize(
            runBare(waCache(), waListStatement(), pageParams(std::nullopt, 30)));
    }
}

// The WhatsApp part of a list page alone, beside its bare statement.
void WhatsAppListFirst(benchmark::State &state)
{
    fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(WhatsAppListReader::loadWhatsApp(kListPage));
}

void BareWhatsAppListFirst(benchmark::State &state)
{
    fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(runBare(waCache(), waListStatement(), pageParams(std::nullopt, kListPage)));
}

// Steps a statement and keeps its rows as text.
QStringList rowsOf(const QByteArray &sql, const QList<BareParam> &params)
{
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(chatDb());
    SqliteResult<SqliteStatement> statement = db->prepare(sql.toStdString());
    // SQLite numbers its parameters from 1 and the list from 0, hence i + 1. A parameter with
    // neither an integer nor a text is bound as null.
    for (qsizetype i = 0; i < params.size(); ++i) {
        const BareParam &p = params[i];
        (void)(p.integer ? statement->bindInt64(int(i + 1), *p.integer)
                : p.text ? statement->bindText(int(i + 1), QString::fromUtf8(*p.text))
                         : statement->bindNull(int(i + 1)));
    }
    QStringList rows;
    while (statement->step() == SqliteStatement::StepResult::Row) {
        QStringList cells;
        // Cells are written in hex, so the text "ab" becomes 6162. Neither "<null>" nor the
        // separator can occur in hex, so a null stays distinct from an empty cell and two
        // different rows of bytes cannot join into the same string.
        for (int c = 0; c < statement->columnCount(); ++c)
            cells.append(statement->isNull(c)
                    ? QStringLiteral("<null>")
                    : QString::fromLatin1(statement->columnBlob(c).value_or("").toHex()));
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

// On this database too the fast transcript statements return the reference rows: the page rows
// in order, the tapback rows as a set (the reference leaves the order of one instant open).
void SameTranscriptRowsAsReference(benchmark::State &state)
{
    const Fixture &f = fixture();
    bool same = true;
    for (auto _ : state) {
        // Both plans are checked, because the fast page statement has a different text with a
        // cursor and without one.
        for (const TranscriptPlan *plan : { &f.first, &f.deep }) {
            same = same
                && rowsOf(plan->pageSql, plan->pageParams)
                    == rowsOf(IMessageTranscriptStatements::pageReference(), plan->pageParams);
            QStringList fast = rowsOf(plan->tapbackSql, plan->tapbackParams);
            QStringList reference = rowsOf(plan->tapbackReferenceSql, plan->tapbackReferenceParams);
            // Sorting removes the order but keeps repeated rows, so a tapback returned twice by
            // one statement and once by the other still counts as a difference.
            fast.sort();
            reference.sort();
            same = same && fast == reference;
        }
    }
    state.counters["identical"] = same ? 1 : 0;
    // Reports the mismatch as an error of this benchmark, so it shows even to someone who does not
    // read the counter.
    if (!same)
        state.SkipWithError("the fast transcript statements differ from the reference statements");
}

void explainAll()
{
    // The plans are needed because several of the statements have as many placeholders as the big
    // chat's page has ids.
    const Fixture &f = fixture();
    auto show = [](const char *name, const QString &path, const QByteArray &sql) {
        std::printf("### %s\n%s\n", name, qPrintable(explainQueryPlan(path, sql)));
    };
    show("transcript page, first (fast)", chatDb(), f.first.pageSql);
    show("transcript page, cursor (fast)", chatDb(), f.deep.pageSql);
    show("transcript page (reference)", chatDb(), IMessageTranscriptStatements::pageReference());
    show("transcript instant", chatDb(), IMessageTranscriptStatements::instant());
    show("attachments", chatDb(), f.first.attachmentSql);
    show("tapbacks (fast)", chatDb(), f.first.tapbackSql);
    show("tapbacks (reference)", chatDb(), f.first.tapbackReferenceSql);
    show("one-to-one list", chatDb(), IMessageListStatements::oneToOne());
    show("group list", chatDb(), IMessageListStatements::groups());
    // 242 is 2 x 121, the one-to-one and group rows that a list page of 120 asks for.
    show("previews of listed chats", chatDb(), IMessageListStatements::previewsOf(242));
    show("previews of every chat", chatDb(), IMessageListStatements::previews());
    show("chat.db fingerprint", chatDb(), IMessageListStatements::fingerprint());
    show("WhatsApp list (one pass)", waCache(), WhatsAppListReader::statement({}));
    show("WhatsApp list (indexed)", waCache(), WhatsAppListReader::indexedStatement({}));
    show("WhatsApp list (plain)", waCache(), WhatsAppListReader::referenceStatement({}));
    show("one-to-one list (plain)", chatDb(), IMessageListStatements::oneToOneReference());
    show("WhatsApp fingerprint", waCache(), WhatsAppListReader::fingerprintStatement());
}

} // namespace

// Each read is registered next to its bare counterpart, so the two lines stand together in the
// results.
BENCHMARK(ListPageFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BareListPageFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(ListPageTenth)->Unit(benchmark::kMillisecond);
BENCHMARK(BareListPageTenth)->Unit(benchmark::kMillisecond);
BENCHMARK(WhatsAppListFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BareWhatsAppListFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(Previews)->Unit(benchmark::kMillisecond);
BENCHMARK(BarePreviews)->Unit(benchmark::kMillisecond);
BENCHMARK(DataFingerprint)->Unit(benchmark::kMillisecond);
BENCHMARK(BareDataFingerprint)->Unit(benchmark::kMillisecond);
BENCHMARK(TranscriptFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BareTranscriptFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(TranscriptDeep)->Unit(benchmark::kMillisecond);
BENCHMARK(BareTranscriptDeep)->Unit(benchmark::kMillisecond);
BENCHMARK(BareTapbacksFirst)->Unit(benchmark::kMillisecond);
// The reference statements get a fixed three iterations, so the library does not repeat them until
// its minimum time is reached.
BENCHMARK(ReferenceTapbacksFirst)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReferencePageFirst)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReferencePageDeep)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SearchAllTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BareSearchAllTime)->Unit(benchmark::kMillisecond);
BENCHMARK(ConversationLoadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BareConversationLoadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(ComposeSheetReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BareComposeSheetReads)->Unit(benchmark::kMillisecond);
// One iteration is enough, since this compares rows and its time is of no interest.
BENCHMARK(SameTranscriptRowsAsReference)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Only the presence of the variable counts, so setting it to 0 also generates the database and
    // exits. The same holds for the explain variable below.
    if (qEnvironmentVariableIsSet("ZARVO_BENCH_GENERATE_ONLY")) {
        (void)prepareMessagesDatabase();
        return 0;
    }
    // Goes on to the benchmarks afterwards, which then reuse the fixture built for the plans.
    if (qEnvironmentVariableIsSet("ZARVO_BENCH_EXPLAIN"))
        explainAll();
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows, so whatever is left is a mistyped or
    // unknown argument and ends the run with 1 before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
