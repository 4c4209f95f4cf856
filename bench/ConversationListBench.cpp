// The conversation list page over a large Messages database, beside the bare reference
// statements on the same file.
//
// The database is the shared generated one (BenchMessagesDatabase.h: sizes from the
// environment), generated once per size under /tmp and reused.
#include "BenchMessagesDatabase.h"
#include "conversations/ConversationPageLoader.h"
#include "conversations/IMessageListReader.h"
#include "conversations/IMessageListStatements.h"
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <stdexcept>

using namespace zarvo;

namespace {

// Called before each timed loop, because the readers and runStatement find the file through the
// storage home that this call sets. The returned facts are dropped, as no benchmark here needs the
// big chat's id.
void prepareDatabase()
{
    (void)bench::prepareMessagesDatabase();
}

// Steps every row of one statement; the rows as text, for the equality check.
QStringList runStatement(const QByteArray &sql, const QList<std::optional<qint64>> &params)
{
    // Each call opens its own connection, so opening and preparing are part of every measured
    // pass, as is building the text rows.
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(AppStoragePaths::messagesDatabasePath());
    if (!db)
        throw std::runtime_error("open failed");
    SqliteResult<SqliteStatement> statement
        = db->prepare(std::string_view(sql.constData(), std::size_t(sql.size())));
    if (!statement)
        throw std::runtime_error(statement.error().message.toStdString());
    // SQLite numbers parameters from 1 while the list starts at 0. An empty optional is bound as
    // NULL, which is how a first page passes "no cursor".
    for (qsizetype i = 0; i < params.size(); ++i) {
        const bool bound
            = params[i] ? statement->bindInt64(int(i + 1), *params[i]) : statement->bindNull(int(i + 1));
        if (!bound)
            throw std::runtime_error("bind failed");
    }
    QStringList rows;
    while (statement->step() == SqliteStatement::StepResult::Row) {
        QStringList cells;
        for (int c = 0; c < statement->columnCount(); ++c) {
            // Blobs become hex so that bytes which are not valid text still compare exactly, and
            // NULL gets its own mark so that it differs from an empty text. A row of 5, NULL and
            // the blob 01 FF reads "5|<null>|01ff".
            if (statement->columnType(c) == SqliteStatement::ColumnType::Blob)
                cells.append(QString::fromLatin1(statement->columnBlob(c).value_or(QByteArray()).toHex()));
            else
                cells.append(statement->isNull(c) ? QStringLiteral("<null>")
                                                  : statement->columnText(c).value_or(QString()));
        }
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

// The page statements take the cursor twice, as parameters 1 and 2, and the row limit as parameter
// 3. Both cursors are NULL for the first page; the limit matches the 120 that the page benchmarks
// ask for.
const QList<std::optional<qint64>> kFirstPage = { std::nullopt, std::nullopt, 120 };

void ConversationPageFirst(benchmark::State &state)
{
    prepareDatabase();
    for (auto _ : state) {
        ConversationPageRead page = ConversationPageLoader::loadPage(std::nullopt, 120);
        benchmark::DoNotOptimize(page);
    }
}

void ConversationPageSecond(benchmark::State &state)
{
    prepareDatabase();
    // Read once before the loop, so that only the second page is timed. If the first page gave no
    // further cursor, the loop would load the first page again.
    const std::optional<qint64> cursor = ConversationPageLoader::loadPage(std::nullopt, 120).nextCursorRaw;
    for (auto _ : state) {
        ConversationPageRead page = ConversationPageLoader::loadPage(cursor, 120);
        benchmark::DoNotOptimize(page);
    }
}

// Asks for 121 rows, one more than the 120 bound in ReferenceOneToOneSql, which matters when the
// two times are compared.
void OneToOneReader(benchmark::State &state)
{
    prepareDatabase();
    for (auto _ : state)
        benchmark::DoNotOptimize(IMessageListReader::loadIMessage(121));
}

// Uses the same limit of 121 as OneToOneReader; its bare counterpart, ReferenceGroupSql, binds
// 120.
void GroupReader(benchmark::State &state)
{
    prepareDatabase();
    for (auto _ : state)
        benchmark::DoNotOptimize(IMessageListReader::loadIMessageGroups(121));
}

// Takes no limit or cursor, just as ReferencePreviewSql binds no parameters.
void PreviewReader(benchmark::State &state)
{
    prepareDatabase();
    for (auto _ : state)
        benchmark::DoNotOptimize(IMessageListReader::loadIMessagePreviews());
}

void Fingerprint(benchmark::State &state)
{
    prepareDatabase();
    for (auto _ : state)
        benchmark::DoNotOptimize(IMessageListReader::imessageFingerprint());
}

// The reference statements, bare: prepare, bind and step every row, nothing else.
void ReferenceOneToOneSql(benchmark::State &state)
{
    prepareDatabase();
    for (auto _ : state)
        benchmark::DoNotOptimize(runStatement(IMessageListStatements::oneToOneReference(), kFirstPage));
}

void ReferenceGroupSql(benchmark::State &state)
{
    prepareDatabase();
    for (auto _ : state)
        benchmark::DoNotOptimize(runStatement(IMessageListStatements::groupsReference(), kFirstPage));
}

void ReferencePreviewSql(benchmark::State &state)
{
    prepareDatabase();
    for (auto _ : state)
        benchmark::DoNotOptimize(runStatement(IMessageListStatements::previewsReference(), {}));
}

// The statements the readers run give the reference rows on this database too.
void SameRowsAsReference(benchmark::State &state)
{
    prepareDatabase();
    // Supplies the second cursor of the check, so the statements are compared both with NULL and
    // with a real bound. A fault that shows only once a cursor is set would be missed by the first
    // page alone.
    const std::optional<qint64> cursor = ConversationPageLoader::loadPage(std::nullopt, 120).nextCursorRaw;
    bool same = true;
    for (auto _ : state) {
        for (const std::optional<qint64> &before : { std::optional<qint64>(), cursor }) {
            const QList<std::optional<qint64>> params = { before, before, 120 };
            // Compares whole lists, so the order of the rows must agree as well as their content.
            // Once a pair differs, the short circuit skips the remaining statements and the result
            // stays false.
            same = same
                && runStatement(IMessageListStatements::oneToOne(), params)
                    == runStatement(IMessageListStatements::oneToOneReference(), params)
                && runStatement(IMessageListStatements::groups(), params)
                    == runStatement(IMessageListStatements::groupsReference(), params);
        }
        // Stands outside the cursor loop because the preview statements take no parameters; one
        // comparison per pass covers them.
        same = same
            && runStatement(IMessageListStatements::previews(), {})
                == runStatement(IMessageListStatements::previewsReference(), {});
    }
    // The counter is 1 or 0. A mismatch also marks the run as failed, so that it is reported as an
    // error and not as a time.
    state.counters["identical"] = same ? 1 : 0;
    if (!same)
        state.SkipWithError("the fast statements differ from the reference statements");
}

} // namespace

BENCHMARK(ConversationPageFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(ConversationPageSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(OneToOneReader)->Unit(benchmark::kMillisecond);
BENCHMARK(GroupReader)->Unit(benchmark::kMillisecond);
BENCHMARK(PreviewReader)->Unit(benchmark::kMillisecond);
BENCHMARK(Fingerprint)->Unit(benchmark::kMillisecond);
// A fixed count of three passes stops the library from choosing its own number of iterations for
// the reference statements.
BENCHMARK(ReferenceOneToOneSql)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReferenceGroupSql)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReferencePreviewSql)->Unit(benchmark::kMillisecond)->Iterations(3);
// One pass is enough, since the outcome is whether the rows agree and not how long that took.
BENCHMARK(SameRowsAsReference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
