/*
 * Turns the command line into a single DemoHomeGenerator run, prints that run's one-line message
 * and reports the result through the exit status.
 */
#include "demo-home/DemoHomeGenerator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zarvo-demo-home"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates a demonstration home with generated message history, contacts and staged drafts."));
    parser.addHelpOption();
    const QCommandLineOption output(
        QStringLiteral("output"), QStringLiteral("Folder to create the home in."), QStringLiteral("DIR"));
    const QCommandLineOption force(
        QStringLiteral("force"), QStringLiteral("Rebuild an existing demonstration home."));
    // The parsed value is not read below; declaring the option keeps process() from rejecting it
    // as unknown.
    const QCommandLineOption osascriptOut(QStringLiteral("osascript-out"),
        QStringLiteral("Accepted for the run script; the stand-in osascript is "
                       "installed separately and reads bin/osascript-scenario.json."),
        QStringLiteral("PATH"));
    parser.addOption(output);
    parser.addOption(force);
    parser.addOption(osascriptOut);
    // Ends the process itself for --help or a malformed command line, so the code below sees only
    // options that parsed.
    parser.process(app);

    if (!parser.isSet(output)) {
        std::fprintf(stderr, "zarvo-demo-home: --output DIR is required\n");
        return 2;
    }
    // `now` and `seed` keep their defaults: the seed is the same on each run, while dates follow
    // the current time.
    zarvo::DemoHomeGenerator::Options options;
    options.outputDir = parser.value(output);
    options.force = parser.isSet(force);
    const auto result = zarvo::DemoHomeGenerator::run(options);
    const QByteArray line = ("zarvo-demo-home: " + result.message + "\n").toUtf8();
    std::fputs(
        line.constData(), result.outcome == zarvo::DemoHomeGenerator::Outcome::Failed ? stderr : stdout);
    // LeftAsIs also counts as success, so repeating the command on a finished home gives 0; a
    // missing --output gave 2 above.
    return result.outcome == zarvo::DemoHomeGenerator::Outcome::Failed ? 1 : 0;
}
