// The texting style's local half over a large generated Messages database
// (BenchMessagesDatabase.h): the sent-message reader beside its bare statement on the same file,
// and the fingerprint measures over the 10,000 messages a run reads.
#include "BenchMessagesDatabase.h"
#include "core/AppStoragePaths.h"
#include "textingstyle/VadivozArireBuildRun.h"
#include "textingstyle/VadivozArireMeasures.h"
#include "textingstyle/VadivozArireMessageReader.h"
#include "textingstyle/VadivozArireVoiceRenderer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace zarvo;
using namespace zarvo::bench;

namespace {

const MessagesDatabaseFacts &fixture()
{
    static const MessagesDatabaseFacts facts = prepareMessagesDatabase();
    return facts;
}

const QList<VoiceMessage> &sample()
{
    static const QList<VoiceMessage> messages = [] {
        fixture();
        return VadivozArireBuilder::loadRecentOutboundMessages(VadivozArireBuilder::kRowsRead).value.value_or(QList<VoiceMessage>());
    }();
    return messages;
}

void ReaderRecentOutbound(benchmark::State &state)
{
    fixture();
    for (auto _ : state) {
        auto read = VadivozArireBuilder::loadRecentOutboundMessages(VadivozArireBuilder::kRowsRead);
        if (!read.ok())
            state.SkipWithError("the reader failed");
        benchmark::DoNotOptimize(read.value);
    }
}

void BareRecentOutbound(benchmark::State &state)
{
    fixture();
    const QByteArray sql(VadivozArireBuilder::kRecentOutboundStatement.data(),
        qsizetype(VadivozArireBuilder::kRecentOutboundStatement.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(runBare(AppStoragePaths::messagesDatabasePath(), sql,
            { BareParam::of(qint64(VadivozArireBuilder::kRowsRead)) }));
}

// One profile's measures over the whole sample: what the base profile costs.
void MeasuresBaseProfile(benchmark::State &state)
{
    const QList<VoiceMessage> &messages = sample();
    state.counters["messages"] = double(messages.size());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        const VadivozArireProfile profile = VadivozArireBuilder::buildProfile(messages, QStringLiteral("base"),
            QStringLiteral("Base texting style"), QStringLiteral("all-outbound-imessage"), now);
        benchmark::DoNotOptimize(VadivozArireBuilder::renderVoice(profile));
    }
}

// The bare floor of the measures: one pass over the same texts touching every UTF-16 unit.
void BareTextPass(benchmark::State &state)
{
    const QList<VoiceMessage> &messages = sample();
    for (auto _ : state) {
        qint64 sum = 0;
        for (const VoiceMessage &message : messages)
            for (const QChar c : message.text)
                sum += c.unicode();
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(ReaderRecentOutbound)->Unit(benchmark::kMillisecond);
BENCHMARK(BareRecentOutbound)->Unit(benchmark::kMillisecond);
BENCHMARK(MeasuresBaseProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(BareTextPass)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
