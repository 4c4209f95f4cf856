#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

class QQmlEngine;

namespace zarvo {

// The application's symbols: one table from a symbol name (as the views name it, for example
// "chevron.up.chevron.down") to a bundled 24 × 24 stroke drawing. The drawings are black on
// transparent; a symbol is drawn in a colour by tinting, and at a weight by its stroke width.
namespace SymbolCatalog {

// Every name in the table, sorted.
[[nodiscard]] const QStringList &names();
[[nodiscard]] bool contains(const QString &name);

// The resource path of the name's drawing (":/qt/qml/Zarvo/Design/icons/<file>.svg"), or empty
// for a name outside the table.
[[nodiscard]] QString resourcePath(const QString &name);

// The folder of the drawings in the resources.
[[nodiscard]] QString resourceFolder();

// "image://symbol/<name>?color=%23aarrggbb[&weight=<n>]" for an Image of the views.
[[nodiscard]] QUrl imageUrl(const QString &name, const QColor &color, int weight = 600);

// Draws the symbol in `color` into a transparent square image of `pixels`. The weight is a
// QFont::Weight (400 regular, 600 semibold, 700 bold) and sets the stroke width. An unknown name
// gives a null image.
[[nodiscard]] QImage render(const QString &name, QSize pixels, const QColor &color, int weight = 600);

// Where the provider draws: on the GUI thread when an Image asks (what a test or a gallery
// picture relies on: the image is there in the frame that asks for it), or on Qt Quick's image
// reader thread, so a view full of symbols is built without drawing them on the GUI thread.
enum class Drawing { onRequest, offTheGuiThread };

// Adds the "symbol" image provider to an engine that has none yet.
void installImageProvider(QQmlEngine *engine, Drawing drawing = Drawing::onRequest);

} // namespace SymbolCatalog
} // namespace zarvo
