/*
 * Command line front end that either lists the gallery pages or renders them to a folder. Results
 * go to standard output, one line per page or file, and problems to standard error. The exit
 * status is 0 on success, 1 when rendering reported an error and 2 when the output folder is not
 * given.
 */
#include "GalleryRenderer.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QLocale>
#include <QTextStream>

// zarvo-gallery --output DIR [--filter NAME] [--list]
// Renders the gallery pages to PNG files, offscreen unless a platform is given.
int main(int argc, char **argv)
{
    // Both variables must be set before the application object exists, because Qt picks its
    // platform plugin while constructing it. An empty value counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    // Fixed texts for review: US English dates and times whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the design gallery to PNG files."));
    parser.addHelpOption();
    QCommandLineOption output(
        QStringLiteral("output"), QStringLiteral("Folder for the PNG files."), QStringLiteral("dir"));
    QCommandLineOption filter(QStringLiteral("filter"),
        QStringLiteral("Only pages whose name contains this."), QStringLiteral("name"));
    QCommandLineOption list(QStringLiteral("list"), QStringLiteral("List the pages and exit."));
    parser.addOptions({ output, filter, list });
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Handled before the check for --output, so listing works without a folder.
    if (parser.isSet(list)) {
        for (const auto &page : zarvo::GalleryRenderer::discover())
            out << page.name << '\t' << page.url.toString() << '\n';
        return 0;
    }
    if (!parser.isSet(output)) {
        err << "zarvo-gallery: --output DIR is required\n";
        return 2;
    }
    QStringList errors;
    const QStringList files
        = zarvo::GalleryRenderer::render(parser.value(output), parser.value(filter), &errors);
    for (const QString &f : files)
        out << f << '\n';
    for (const QString &e : errors)
        err << "zarvo-gallery: " << e << '\n';
    // One failed page is enough for status 1, even though the other files were written.
    return errors.isEmpty() ? 0 : 1;
}
