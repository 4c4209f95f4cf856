#include "design/SymbolCatalog.h"

#include "design/SymbolImageProvider.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QQmlEngine>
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
    // The drawings are made with stroke-width="2"; the weight picks the width actually drawn.
    svg.replace("stroke-width=\"2\"", "stroke-width=\"" + QByteArray::number(strokeWidthFor(weight)) + "\"");
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(pixels.width(), pixels.height());
    const QRectF square((pixels.width() - side) / 2.0, (pixels.height() - side) / 2.0, side, side);
    renderer.render(&painter, square);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    return image;
}

void installImageProvider(QQmlEngine *engine)
{
    if (engine && !engine->imageProvider(QStringLiteral("symbol")))
        engine->addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
}

} // namespace zarvo::SymbolCatalog
