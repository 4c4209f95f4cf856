/*
 * Holds the symbol names in the QML sources, the symbol catalogue and the SVG files on disk to one
 * another, then checks what is drawn from them. A line-by-line text scan of the sources collects
 * the names, and the first test compares them with the catalogue, and the catalogue with the icon
 * directory in both directions. The other tests render symbols directly, through the image
 * provider by URL, and through a QML Image whose picture is ready at once or arrives later.
 */
#include "design/SymbolCatalog.h"
#include "design/DesignSystem.h"
#include "design/SymbolImageProvider.h"
#include "support/Eventually.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <memory>

namespace zarvo {
namespace {

// The symbol names the views use: string literals in `symbol:`, `icon:`, `symbolName:` and
// `systemImage:` bindings and in DS.symbol() calls, leaving out literals that are compared
// against (`x === "name" ? ...`).
// The binding's own expression: the text up to the next binding on the same line (after ";"),
// the end of its object ("}") or the next key of an object literal (", key:"), quotes respected.
QString ownExpression(const QString &rest)
{
    // Anchored at the comma, so the comma in "f(a, b)" does not end the expression but the one in
    // ", label: x" does. Static, because the function runs for each matching line.
    static const QRegularExpression nextKey(QStringLiteral(R"(^,\s*[A-Za-z_]\w*\s*:)"));
    bool quoted = false;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        // Inside a string, separators are plain characters; without this a literal holding ";" or
        // "}" would be cut in two.
        if (quoted)
            continue;
        // For `"plus"; text: "Add"` this returns `"plus"`, so that "Add" is not taken for a symbol
        // name.
        if (c == QLatin1Char(';') || c == QLatin1Char('}'))
            return rest.left(i);
        if (c == QLatin1Char(',') && nextKey.match(rest.mid(i)).hasMatch())
            return rest.left(i);
    }
    return rest;
}

QMap<QString, QString> symbolNamesInQml()
{
    QMap<QString, QString> found; // name -> first place it is used
    // Both patterns capture the rest of the line, which ownExpression then cuts down to what
    // belongs to the binding or call.
    const QRegularExpression binding(QStringLiteral(R"(\b(?:symbol|icon|symbolName|systemImage)\s*:(.*)$)"));
    const QRegularExpression call(QStringLiteral(R"(DS\.symbol\((.*)$)"));
    // Group 1 is a comparison operator in front of the literal, if there is one, and group 2 the
    // literal's content. The longer operators come first since alternation takes the first that
    // fits. The raw string needs its own delimiter because the pattern itself contains `)"`.
    const QRegularExpression literal(QStringLiteral(R"re((===|!==|==|!=)?\s*"([^"]*)")re"));
    QDirIterator it(QStringLiteral(ZARVO_SOURCE_DIR "/src"), { QStringLiteral("*.qml") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        int lineNo = 0;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            ++lineNo;
            if (line.trimmed().startsWith(QLatin1String("//")))
                continue;
            for (const auto &re : { binding, call }) {
                const QRegularExpressionMatch m = re.match(line);
                if (!m.hasMatch())
                    continue;
                for (auto lit = literal.globalMatch(ownExpression(m.captured(1))); lit.hasNext();) {
                    const QRegularExpressionMatch l = lit.next();
                    // In `mode === "open" ? "xmark" : "plus"` the first literal has "===" in group
                    // 1 and is skipped, while "xmark" and "plus" are kept. An empty literal means
                    // no symbol.
                    if (!l.captured(1).isEmpty() || l.captured(2).isEmpty())
                        continue;
                    found.insert(l.captured(2),
                        QDir(QStringLiteral(ZARVO_SOURCE_DIR)).relativeFilePath(path) + QLatin1Char(':')
                            + QString::number(lineNo));
                }
            }
        }
    }
    return found;
}

TEST(SymbolCatalog, EveryNameInTheViewsHasADrawingAndEveryDrawingAName)
{
    const QMap<QString, QString> used = symbolNamesInQml();
    EXPECT_TRUE(
        used.contains(QStringLiteral("chevron.up.chevron.down"))); // the scan finds the controls' symbols
    for (auto it = used.cbegin(); it != used.cend(); ++it)
        EXPECT_TRUE(SymbolCatalog::contains(it.key()))
            << it.key().toStdString() << " used at " << it.value().toStdString();

    // Base names without the four characters of ".svg", to compare with completeBaseName() below.
    QSet<QString> files;
    for (const QString &f :
        QDir(QStringLiteral(ZARVO_SOURCE_DIR "/src/design/icons")).entryList({ QStringLiteral("*.svg") }))
        files.insert(f.chopped(4));
    // Two checks for each name: the drawing is built into the program's resources, and it comes
    // from a file in the icon directory.
    for (const QString &name : SymbolCatalog::names()) {
        EXPECT_TRUE(QFile::exists(SymbolCatalog::resourcePath(name))) << name.toStdString();
        EXPECT_TRUE(files.contains(QFileInfo(SymbolCatalog::resourcePath(name)).completeBaseName()))
            << name.toStdString();
    }
    // The other direction: a file that no catalogue name leads to fails too. A set, because
    // several names may share one drawing.
    QSet<QString> referenced;
    for (const QString &name : SymbolCatalog::names())
        referenced.insert(QFileInfo(SymbolCatalog::resourcePath(name)).completeBaseName());
    for (const QString &file : files)
        EXPECT_TRUE(referenced.contains(file)) << file.toStdString() << ".svg is in no catalogue entry";
    EXPECT_TRUE(SymbolCatalog::resourcePath(QStringLiteral("no.such.symbol")).isEmpty());
}

// Counts pixels more than half opaque, so the faint rim of antialiasing adds nothing.
int opaquePixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return n;
}

TEST(SymbolCatalog, DrawsEverySymbolTintedWithHolesAndWeights)
{
    const QColor teal(0x0B, 0x83, 0x77);
    for (const QString &name : SymbolCatalog::names()) {
        const QImage image = SymbolCatalog::render(name, QSize(48, 48), teal);
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_GT(opaquePixels(image), 20) << name.toStdString() << " draws almost nothing";
    }
    const QImage filled = SymbolCatalog::render(QStringLiteral("xmark.circle.fill"), QSize(48, 48), teal);
    // Ink is the tint; the cross is a hole in the disc.
    const QRgb edge = filled.pixel(24, 6);
    // The alpha is checked apart from the colour because QColor(QRgb) ignores it.
    EXPECT_EQ(qAlpha(edge), 255);
    EXPECT_EQ(QColor(edge).rgb(), teal.rgb());
    EXPECT_LT(qAlpha(filled.pixel(24, 24)), 40);

    // The same symbol at weights 400 and 700: bold must cover over a quarter more, so 100 regular
    // pixels call for at least 126 bold ones.
    const int regular
        = opaquePixels(SymbolCatalog::render(QStringLiteral("checkmark"), QSize(48, 48), teal, 400));
    const int bold
        = opaquePixels(SymbolCatalog::render(QStringLiteral("checkmark"), QSize(48, 48), teal, 700));
    EXPECT_GT(bold, regular * 5 / 4);
    EXPECT_TRUE(SymbolCatalog::render(QStringLiteral("nope"), QSize(24, 24), teal).isNull());
}

TEST(SymbolCatalog, ImageProviderReadsColourAndWeightFromTheUrl)
{
    DesignSystem ds;
    const QUrl url = ds.symbol(QStringLiteral("plus"), QColor(0x0A, 0x7C, 0xFF), 700);
    EXPECT_EQ(url.scheme(), QStringLiteral("image"));
    EXPECT_EQ(url.host(), QStringLiteral("symbol"));
    SymbolImageProvider provider;
    QSize size;
    // Leaves what a QML engine hands to a provider: without scheme and host the URL begins with
    // "/plus", and mid(1) drops the slash but keeps the query with colour and weight.
    const QString id = url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
    const QImage image = provider.requestImage(id, &size, QSize(30, 30));
    EXPECT_EQ(size, QSize(30, 30));
    // Pixel (15, 15) is in the middle of the 30 by 30 picture, where the two bars of the plus
    // cross.
    EXPECT_EQ(QColor(image.pixel(15, 15)).rgb(), QColor(0x0A, 0x7C, 0xFF).rgb());
    EXPECT_EQ(qAlpha(image.pixel(15, 15)), 255);
    // An unknown name gives an empty picture, not a failure.
    const QImage unknown = provider.requestImage(QStringLiteral("unknown?color=%23ff000000"), &size, QSize());
    // The request gave no size, so the picture falls back to 24 by 24. The provider differs here
    // from SymbolCatalog::render, which returns a null image for an unknown name.
    EXPECT_EQ(size, QSize(24, 24));
    EXPECT_EQ(opaquePixels(unknown), 0);
}

TEST(SymbolCatalog, AnImageGetsItsSymbolOnRequestOrFromTheReaderThread)
{
    struct Case {
        const char *name;
        SymbolCatalog::Drawing drawing;
        bool readyAtOnce;
    };
    const Case cases[] = {
        { "drawn on the GUI thread when asked", SymbolCatalog::Drawing::onRequest, true },
        // Not drawn while the view is being built: the picture arrives from the reader thread.
        { "drawn off the GUI thread", SymbolCatalog::Drawing::offTheGuiThread, false },
    };
    // Same order as the status values of QML's Image, since the property is read as an int.
    enum Status { Null, Ready, Loading, Error };
    for (const Case &c : cases) {
        // A new engine for each case, as an image provider belongs to the engine it is installed
        // on.
        QQmlEngine engine;
        SymbolCatalog::installImageProvider(&engine, c.drawing);
        QQmlComponent component(&engine);
        // With "cache: false" the second case can't be answered by the picture the first one
        // loaded.
        component.setData("import QtQuick\n"
                          "Image { sourceSize: Qt.size(30, 30); asynchronous: false; cache: false;"
                          " source: \"image://symbol/plus?color=%23ff0a7cff\" }",
            QUrl());
        const std::unique_ptr<QObject> image(component.create());
        ASSERT_NE(image, nullptr) << c.name << ": " << component.errorString().toStdString();
        // Read straight after create(), before events are processed, so a picture from the reader
        // thread can't have been delivered yet.
        EXPECT_EQ(image->property("status").toInt() == Ready, c.readyAtOnce) << c.name;
        ASSERT_TRUE(eventually([&] { return image->property("status").toInt() == Ready; }, 30000)) << c.name;
        EXPECT_EQ(image->property("implicitWidth").toReal(), 30.0) << c.name;
    }
}

} // namespace
} // namespace zarvo
