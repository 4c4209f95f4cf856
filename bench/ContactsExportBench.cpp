// The contacts side-file export of a 5,000-card address book beside its bare parts: parsing the
// same vCard text and writing a JSON file of the same size.
#include "core/AtomicFile.h"
#include "core/SystemClock.h"
#include "platform/VCardContactsSource.h"
#include "platform/VCardParser.h"
#include "services/ContactsExporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

using namespace zarvo;

namespace {

constexpr int kCards = 5000;

QByteArray card(int i)
{
    return QStringLiteral(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Family%1;Given%1;;;\r\nTEL;TYPE=CELL:+1 (415) 55%2\r\n"
        "EMAIL:person%1@example.com\r\nBDAY:19%3-0%4-1%5\r\nEND:VCARD\r\n")
        .arg(i)
        .arg(i, 5, 10, QLatin1Char('0'))
        .arg(50 + i % 50)
        .arg(1 + i % 9)
        .arg(i % 10)
        .toUtf8();
}

// Holds the same cards in two forms, one .vcf file each and one joined text, so that folder
// reading and bare parsing work on equal input. The temporary directory and whatever the
// benchmarks write into it are deleted with this object.
struct Book {
    QTemporaryDir dir;
    QByteArray all;
    Book()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("book")));
        for (int i = 0; i < kCards; ++i) {
            const QByteArray text = card(i);
            all += text;
            QFile file(dir.filePath(QStringLiteral("book/%1.vcf").arg(i, 5, 10, QLatin1Char('0'))));
            if (file.open(QIODevice::WriteOnly))
                file.write(text);
        }
    }
};

// Built on the first call and shared by the benchmarks, so the 5,000 files are written once per
// process.
Book &book()
{
    static Book b;
    return b;
}

void ContactsExportFolder(benchmark::State &state)
{
    int argc = 1;
    char name[] = "bench";
    char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    const SystemClock clock;
    for (auto _ : state) {
        // A new source and exporter for each pass keep state held in these objects from carrying
        // over. The output folder sits beside "book", not inside it, so exported files never join
        // the input.
        VCardContactsSource source(book().dir.filePath(QStringLiteral("book")));
        ContactsExporter::Options options;
        options.folder = book().dir.filePath(QStringLiteral("side"));
        // Runs the job on the calling thread, so its work counts in this benchmark's CPU time,
        // which the library takes from the main thread by default.
        options.runInBackground = [](std::function<void()> job) { job(); };
        options.log = [](const QString &) {};
        ContactsExporter exporter(source, clock, options);
        exporter.exportNow();
        // Work the exporter posts to the event loop can only run while events are processed, so
        // the pass ends when the exporter reports itself done.
        while (exporter.isExporting())
            QCoreApplication::processEvents();
        benchmark::DoNotOptimize(exporter.lastExportCount());
    }
}

// The address book's own share of the export: watching the folder and reading every file.
void VCardFolderRead(benchmark::State &state)
{
    for (auto _ : state) {
        VCardContactsSource source(book().dir.filePath(QStringLiteral("book")));
        benchmark::DoNotOptimize(source.allContacts().ok());
    }
}

// Parses the joined text from memory; the gap to VCardFolderRead is the cost of going through the
// source and its files.
void RawVCardParse(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(VCardParser::parse(book().all).contacts.size());
}

void RawSideFileWrite(benchmark::State &state)
{
    // Two handles per card, a phone and an email, make 10,000 entries. They are assembled before
    // the loop, so only the call that writes them is timed.
    nlohmann::json handles = nlohmann::json::object();
    for (int i = 0; i < kCards; ++i) {
        handles[QStringLiteral("41555%1").arg(i, 5, 10, QLatin1Char('0')).toStdString()] = "Given Family";
        handles[QStringLiteral("person%1@example.com").arg(i).toStdString()] = "Given Family";
    }
    const nlohmann::json file = { { "handles", handles }, { "count", handles.size() } };
    const QString path = book().dir.filePath(QStringLiteral("raw.json"));
    for (auto _ : state)
        benchmark::DoNotOptimize(AtomicFile::writeJsonAtomically(path, file).ok);
}

} // namespace

BENCHMARK(ContactsExportFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(VCardFolderRead)->Unit(benchmark::kMillisecond);
BENCHMARK(RawVCardParse)->Unit(benchmark::kMillisecond);
BENCHMARK(RawSideFileWrite)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
