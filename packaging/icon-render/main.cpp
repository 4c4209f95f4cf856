// Renders the application's SVG icon to square PNG files for the hicolor icon theme.
//
//   zarvo-icon-render <icon.svg> <output folder> <size>...
//
// writes <output folder>/<size>x<size>/apps/<icon name>.png for each size, where the icon
// name is the SVG's file name without its extension. Exits non-zero, naming the reason, when the
// SVG cannot be read or a PNG cannot be written; a PNG is written to a temporary name first and
// renamed, so a failed run never leaves a partial file under the final name.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>

namespace {

int fail(const QString &text)
{
    std::fprintf(stderr, "zarvo-icon-render: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4)
        return fail(QStringLiteral("usage: zarvo-icon-render <icon.svg> <output folder> <size>..."));
    const QString svgPath = QString::fromLocal8Bit(argv[1]);
    const QString outputFolder = QString::fromLocal8Bit(argv[2]);
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid())
        return fail(QStringLiteral("cannot read the SVG %1").arg(svgPath));
    const QString name = QFileInfo(svgPath).completeBaseName();

    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&ok);
        if (!ok || size < 1 || size > 4096)
            return fail(QStringLiteral("not a size: %1").arg(QString::fromLocal8Bit(argv[i])));
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            renderer.render(&painter, QRectF(0, 0, size, size));
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(outputFolder).arg(size);
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("cannot create %1").arg(folder));
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
            return fail(QStringLiteral("cannot write %1").arg(path));
    }
    return 0;
}
