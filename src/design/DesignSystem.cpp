#include "design/DesignSystem.h"

#include "design/FontRegistry.h"
#include "design/SymbolCatalog.h"

#include <QCoreApplication>
#include <QJSEngine>

namespace zarvo {

DesignSystem::DesignSystem(QObject *parent)
    : QObject(parent)
    , m_fonts(new DSFonts(this))
{
}

DesignSystem *DesignSystem::create(QQmlEngine *engine, QJSEngine *)
{
    SymbolCatalog::installImageProvider(engine);
    static DesignSystem *shared = new DesignSystem(qApp);
    QJSEngine::setObjectOwnership(shared, QJSEngine::CppOwnership);
    return shared;
}

DSPalette *DesignSystem::paletteFor(ColorScheme scheme)
{
    static DSPalette *light = [] {
        auto *p = new DSPalette(ColorScheme::light, qApp);
        QJSEngine::setObjectOwnership(p, QJSEngine::CppOwnership);
        return p;
    }();
    static DSPalette *dark = [] {
        auto *p = new DSPalette(ColorScheme::dark, qApp);
        QJSEngine::setObjectOwnership(p, QJSEngine::CppOwnership);
        return p;
    }();
    return scheme == ColorScheme::dark ? dark : light;
}

DSPalette *DesignSystem::palette(bool dark) const
{
    return paletteFor(dark ? ColorScheme::dark : ColorScheme::light);
}

QFont DesignSystem::systemFont(double points, int weight, bool monospaced) const
{
    return FontTokens::systemFont(
        points, QFont::Weight(weight), monospaced ? FontDesign::monospaced : FontDesign::standard);
}

QFont DesignSystem::emojiFont(double points) const
{
    return FontTokens::emojiFont(points);
}

QUrl DesignSystem::symbol(const QString &name, const QColor &color, int weight) const
{
    return SymbolCatalog::imageUrl(name, color, weight);
}

QString DesignSystem::emojiFamily() const
{
    return FontRegistry::load().emoji;
}

} // namespace zarvo
