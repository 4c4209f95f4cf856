/*
 * Renders QML pages found in the Qt resource system to PNG files, one image for each page,
 * appearance and state. The page list is gathered first, then each page is loaded into a fresh
 * harness per appearance, and its states are applied in turn to that one root. The event loop is
 * pumped after each state change so that finished content is grabbed. Failures become text
 * entries, and the remaining pages still run.
 */
#include "GalleryRenderer.h"

#include "design/Theme.h"
#include "design/ViewHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQmlListReference>
#include <QQuickItem>
#include <QThread>

#include <algorithm>

namespace zarvo {

std::vector<GalleryRenderer::Page> GalleryRenderer::discover()
{
    std::vector<Page> pages;
    QDirIterator it(
        QStringLiteral(":/qt/qml"), { QStringLiteral("*.qml") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // Only the immediate parent folder counts, so a file in gallery/parts/ is left out.
        if (info.dir().dirName() != QLatin1String("gallery"))
            continue;
        // Resource paths start with ":/", so ":/qt/qml/M/gallery/Card.qml" becomes the URL
        // "qrc:/qt/qml/M/gallery/Card.qml" and the name "Card".
        pages.push_back({ info.completeBaseName(), QUrl(QStringLiteral("qrc") + path) });
    }
    std::sort(pages.begin(), pages.end(), [](const Page &a, const Page &b) { return a.name < b.name; });
    return pages;
}

namespace {

void settle(QQmlEngine *engine)
{
    // Lets bindings, layouts and image loads finish, and the views built in slices (a Loader set
    // to build in the background) be whole: a few rounds of the event loop, and more while the
    // engine has objects still being built.
    QElapsedTimer waited;
    waited.start();
    const QQmlIncubationController *incubation = engine ? engine->incubationController() : nullptr;
    // Five rounds run even when nothing is incubating; after that the loop ends once the count
    // reaches zero or 10 seconds have passed, so endless building does not keep it going.
    for (int i = 0;
         i < 5 || (incubation && incubation->incubatingObjectCount() > 0 && waited.elapsed() < 10000); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QStringList stateNames(QQuickItem *root)
{
    QStringList names;
    QQmlListReference states(root, "states");
    for (qsizetype i = 0; i < states.count(); ++i) {
        if (QObject *s = states.at(i))
            names << s->property("name").toString();
    }
    // One empty name makes the caller's loop run once, in the base state.
    if (names.isEmpty())
        names << QString();
    return names;
}

} // namespace

QStringList GalleryRenderer::render(const QString &outputDir, const QString &filter, QStringList *errors)
{
    QStringList written;
    QDir().mkpath(outputDir);
    // Motion off, so that a state change is drawn complete.
    Theme::instance()->setReduceMotion(true);
    for (const Page &page : discover()) {
        if (!filter.isEmpty() && !page.name.contains(filter, Qt::CaseInsensitive))
            continue;
        for (const char *scheme : { "light", "dark" }) {
            ViewHarness harness;
            harness.setAppearance(QString::fromLatin1(scheme));
            QString error;
            if (!harness.load(page.url, &error)) {
                if (errors)
                    *errors << page.name + QStringLiteral(": ") + error;
                // Leaves only the appearance loop: a page that fails in light is not tried in
                // dark, and the next page follows.
                break;
            }
            harness.show();
            for (const QString &state : stateNames(harness.root())) {
                harness.root()->setState(state);
                settle(harness.view().engine());
                const QSize size = harness.root()->size().toSize();
                if (size.isValid() && harness.view().size() != size)
                    harness.view().resize(size);
                // A new window size can trigger another layout, which has to finish before the
                // grab.
                settle(harness.view().engine());
                const QImage image = harness.grab();
                const QString file = QDir(outputDir).filePath(
                    QStringLiteral("%1-%2-%3.png")
                        .arg(page.name, state.isEmpty() ? QStringLiteral("default") : state,
                            QString::fromLatin1(scheme)));
                if (image.isNull() || !image.save(file)) {
                    if (errors)
                        *errors << page.name + QStringLiteral(": cannot write ") + file;
                    continue;
                }
                written << file;
            }
        }
    }
    return written;
}

} // namespace zarvo
