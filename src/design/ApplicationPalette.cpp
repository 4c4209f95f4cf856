/*
 * Builds a QPalette from a scheme's design tokens and installs it for the whole application, once
 * when follow() is called and again on each darkChanged of the scope given. The application has a
 * single palette, so with several scopes followed the last one to apply wins.
 */
#include "design/ApplicationPalette.h"

#include "design/Appearance.h"
#include "design/DSPalette.h"
#include "design/DesignSystem.h"

#include <QGuiApplication>
#include <QPointer>

namespace zarvo::ApplicationPalette {

QPalette forScheme(ColorScheme scheme)
{
    const DSPalette *p = DesignSystem::paletteFor(scheme);
    QPalette palette;
    const QColor window = p->zarvoShellContent();
    const QColor base = p->g050();
    const QColor text = p->ink();
    const QColor button = p->zarvoShellControl();
    // Without a colour group, setColor() sets the role for active, inactive and disabled widgets
    // alike.
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, p->g100());
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, p->ink3());
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, p->red());
    palette.setColor(QPalette::ToolTipBase, p->g160());
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, p->blue());
    palette.setColor(QPalette::HighlightedText, QColor(Qt::white));
    palette.setColor(QPalette::Link, p->blue());
    palette.setColor(QPalette::Light, p->g160());
    palette.setColor(QPalette::Midlight, p->g130());
    palette.setColor(QPalette::Mid, p->line());
    palette.setColor(QPalette::Dark, p->lineStrong());
    palette.setColor(QPalette::Shadow, scheme == ColorScheme::dark ? QColor(Qt::black) : p->ink4());
    // Has to come after the calls above, which would otherwise overwrite the disabled text colours
    // again.
    for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, p->ink3());
    return palette;
}

void follow(AppearanceAttached *window)
{
    if (!window)
        return;
    QPointer<AppearanceAttached> scope(window);
    const auto apply = [scope] {
        if (scope)
            QGuiApplication::setPalette(forScheme(scope->scheme()));
    };
    // The signal below reports changes only, so the scheme already in effect is applied here.
    apply();
    // The scope is the context object too, so the connection ends with it. A second follow() on
    // the same scope would add a second connection.
    QObject::connect(window, &AppearanceAttached::darkChanged, window, apply);
}

} // namespace zarvo::ApplicationPalette
