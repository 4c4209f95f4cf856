/*
 * Maps symbol names to bundled SVG drawings and renders them as tinted images. A URL from
 * imageUrl() leads to the provider that installImageProvider() registers, which calls render().
 * That scales the stroke widths in the SVG text, rasterises the result and turns opacity and
 * darkness into the alpha of the wanted colour. The name table and the sorted list are built on
 * first use and only read afterwards.
 */
#include "design/SymbolCatalog.h"

#include "design/SymbolImageProvider.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QUrlQuery>

#include <mutex>

namespace zarvo::SymbolCatalog {

namespace {

// Symbol name → drawing file (without ".svg"). Most names have a drawing of their own; a few
// share one where the design uses two names for the same picture.
struct Entry {
    const char *name;
    const char *file;
};

#include "design/SymbolTable.inc"

// A function-local static is initialised once even when the GUI and reader threads arrive
// together. A name entered twice would keep its last file, since insert() replaces.
const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> t = [] {
        QHash<QString, QString> h;
        for (const Entry &e : entries)
            h.insert(QString::fromLatin1(e.name), QString::fromLatin1(e.file));
        return h;
    }();
    return t;
}

// The bounds are inclusive: weight 300 still gives 1.4, while 600 gives 2.1 and 700 gives 2.5.
double strokeWidthFor(int weight)
{
    if (weight <= 300)
        return 1.4;
    if (weight <= 450)
        return 1.7;
    if (weight <= 550)
        return 1.9;
    if (weight <= 650)
        return 2.1;
    if (weight <= 750)
        return 2.5;
    return 2.8;
}

} // namespace

const QStringList &names()
{
    static const QStringList n = [] {
        QStringList l = table().keys();
        l.sort();
        return l;
    }();
    return n;
}

bool contains(const QString &name)
{
    return table().contains(name);
}

QString resourceFolder()
{
    return QStringLiteral(":/qt/qml/Zarvo/Design/icons");
}

QString resourcePath(const QString &name)
{
    const auto it = table().constFind(name);
    if (it == table().constEnd())
        return {};
    return resourceFolder() + QLatin1Char('/') + it.value() + QStringLiteral(".svg");
}

QUrl imageUrl(const QString &name, const QColor &color, int weight)
{
    QUrl url;
    url.setScheme(QStringLiteral("image"));
    url.setHost(QStringLiteral("symbol"));
    url.setPath(QLatin1Char('/') + name);
    QUrlQuery query;
    // The # of the colour name is percent-encoded because a bare # starts a URL's fragment: opaque
    // red becomes %23ffff0000.
    query.addQueryItem(
        QStringLiteral("color"), QString::fromLatin1(QUrl::toPercentEncoding(color.name(QColor::HexArgb))));
    query.addQueryItem(QStringLiteral("weight"), QString::number(weight));
    url.setQuery(query);
    return url;
}

QImage render(const QString &name, QSize pixels, const QColor &color, int weight)
{
    const QString path = resourcePath(name);
    if (path.isEmpty() || pixels.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    // The drawings use stroke width 2 for the regular line; the weight scales every stroke.
    static const QRegularExpression strokeWidth(QStringLiteral("stroke-width=\"([0-9.]+)\""));
    // Weight 600 gives 2.1 / 2 = 1.05, so a stroke of 2 becomes 2.1; weight 400 gives 0.85 and a
    // stroke of 1.7.
    const double factor = strokeWidthFor(weight) / 2.0;
    QString text = QString::fromUtf8(svg);
    QString scaled;
    qsizetype last = 0;
    for (auto it = strokeWidth.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text between the previous match and this one unchanged; the tail after the
        // last match follows the loop.
        scaled += QStringView(text).mid(last, m.capturedStart() - last);
        scaled += QStringLiteral("stroke-width=\"%1\"").arg(m.captured(1).toDouble() * factor, 0, 'g', 4);
        last = m.capturedEnd();
    }
    scaled += QStringView(text).mid(last);
    QSvgRenderer renderer(scaled.toUtf8());
    if (!renderer.isValid())
        return {};
    QImage drawing(pixels, QImage::Format_ARGB32);
    drawing.fill(Qt::transparent);
    {
        // The enclosing block ends the painter before the pixels are read below.
        QPainter painter(&drawing);
        painter.setRenderHint(QPainter::Antialiasing);
        const int side = qMin(pixels.width(), pixels.height());
        // The centred square keeps the drawing's proportions: an image of 40 × 24 gets a 24-pixel
        // square starting at x = 8.
        const QRectF square((pixels.width() - side) / 2.0, (pixels.height() - side) / 2.0, side, side);
        renderer.render(&painter, square);
    }
    // Black is ink, white is a hole: the coverage of a pixel is its opacity times its darkness.
    QImage image(pixels, QImage::Format_ARGB32);
    const QRgb ink = color.rgb();
    const int inkAlpha = color.alpha();
    for (int y = 0; y < pixels.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(drawing.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const int a = qAlpha(in[x]);
            const int darkness = 255 - qGray(in[x]);
            // Opaque black gives 255, opaque white 0 and black at alpha 128 gives 128; with an ink
            // alpha of 128 that last pixel ends at 64.
            const int coverage = a * darkness / 255;
            out[x] = qRgba(qRed(ink), qGreen(ink), qBlue(ink), coverage * inkAlpha / 255);
        }
    }
    return image;
}

void installImageProvider(QQmlEngine *engine, Drawing drawing)
{
    // The first provider stays, so a later call with another Drawing changes nothing. The engine
    // takes ownership of the new object.
    if (engine && !engine->imageProvider(QStringLiteral("symbol")))
        engine->addImageProvider(QStringLiteral("symbol"),
            new SymbolImageProvider(drawing == Drawing::offTheGuiThread ? SymbolImageProvider::Thread::reader
                                                                         : SymbolImageProvider::Thread::gui));
}

} // namespace zarvo::SymbolCatalog
