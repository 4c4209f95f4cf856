/*
 * Loads one QML item into a QQuickView and gives tests and the gallery ways to show, search and
 * photograph it. Both loaders end in finishLoad, which settles the item's size and clears the last
 * error, while a failed load stores its messages there and returns false. root(), find() and
 * grab() then work on the view's current content.
 */
#include "design/ViewHarness.h"

#include "design/Appearance.h"
#include "design/FontRegistry.h"
#include "design/SymbolCatalog.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace zarvo {

ViewHarness::ViewHarness()
    : m_view(std::make_unique<QQuickView>())
{
    prepareEngine(*m_view->engine());
    m_view->setResizeMode(QQuickView::SizeViewToRootObject);
    m_view->setColor(Qt::transparent);
}

ViewHarness::~ViewHarness() = default;

// Static, so an engine outside the harness can be given the same setup.
void ViewHarness::prepareEngine(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    SymbolCatalog::installImageProvider(&engine);
    (void)FontRegistry::load();
}

bool ViewHarness::loadInline(const QByteArray &qml, QString *error)
{
    QQmlComponent component(m_view->engine());
    // The made-up URL gives the source a base for relative addresses and a name in error messages.
    component.setData(qml, QUrl(QStringLiteral("qrc:/harness/Inline.qml")));
    if (component.isError()) {
        m_error = component.errorString();
        if (error)
            *error = m_error;
        return false;
    }
    QObject *object = component.create();
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        // Two cases meet here: creation failed and the component holds the errors, or it made an
        // object that is no item, which has to be deleted because no view takes it over.
        m_error = object ? QStringLiteral("the root object is not an Item") : component.errorString();
        delete object;
        if (error)
            *error = m_error;
        return false;
    }
    m_view->setContent(QUrl(), nullptr, item);
    return finishLoad(error);
}

bool ViewHarness::load(const QUrl &url, QString *error)
{
    m_view->setSource(url);
    // Ready is not enough by itself; without a root object there would be nothing to size or show.
    if (m_view->status() != QQuickView::Ready || !m_view->rootObject()) {
        QStringList messages;
        for (const QQmlError &e : m_view->errors())
            messages << e.toString();
        m_error = messages.join(QLatin1Char('\n'));
        if (error)
            *error = m_error;
        return false;
    }
    return finishLoad(error);
}

bool ViewHarness::finishLoad(QString *error)
{
    QQuickItem *item = root();
    // One missing side replaces both with the implicit size: an item 200 wide and 0 high with
    // implicit size 120 by 40 becomes 120 by 40. The minimum of 1 keeps an item without an
    // implicit size from giving an empty window.
    if (item && (item->width() <= 0 || item->height() <= 0))
        item->setSize(QSizeF(qMax(1.0, item->implicitWidth()), qMax(1.0, item->implicitHeight())));
    if (item)
        m_view->resize(item->size().toSize());
    m_error.clear();
    if (error)
        error->clear();
    return true;
}

void ViewHarness::setAppearance(const QString &mode)
{
    AppearanceAttached::forWindow(m_view.get())->setMode(mode);
}

void ViewHarness::show()
{
    if (!m_shown) {
        m_view->show();
        m_shown = true;
    }
    QCoreApplication::processEvents();
}

QQuickItem *ViewHarness::root() const
{
    return m_view->rootObject();
}

namespace {

// Depth first, with the item itself tested before its children; among several items of one name
// the first in that order wins.
QQuickItem *findInTree(QQuickItem *item, const QString &objectName)
{
    if (!item)
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findInTree(child, objectName))
            return found;
    }
    return nullptr;
}

} // namespace

QQuickItem *ViewHarness::find(const QString &objectName) const
{
    // The visual tree of the whole window: items made by repeaters and popups shown in the
    // window's overlay are found as well as plain children.
    if (QQuickItem *found = findInTree(m_view->contentItem(), objectName))
        return found;
    // The second search follows QObject parents instead, which reaches items that are owned by the
    // root but not placed in the visual tree.
    QQuickItem *r = root();
    return r ? r->findChild<QQuickItem *>(objectName) : nullptr;
}

QImage ViewHarness::grab()
{
    // Showing first also processes pending events, so changes made since the last call can reach
    // the picture.
    show();
    return m_view->grabWindow();
}

QPoint ViewHarness::centreOf(const QQuickItem *item)
{
    // For an item 100 by 40 whose corner lies at (10, 20) in the scene, unscaled and unrotated,
    // this gives (60, 40).
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace zarvo
