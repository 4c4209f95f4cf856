#include "design/ReadableTexts.h"

#include "design/QuickItemAccessible.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>

namespace zarvo {

namespace {

constexpr int kLookAgainMs = 500;

// The attached object of Qt Quick's Accessible properties has no public type: it is recognised
// by its class name on the first item that has one, and made for other items through the
// function that type registered.
struct AccessibleAttached {
    const QMetaObject *type = nullptr;
    QQmlAttachedPropertiesFunc make = nullptr;

    QObject *of(QQuickItem *item)
    {
        if (make)
            return qmlAttachedPropertiesObject(item, make, false);
        for (QObject *child : item->children()) {
            if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0) {
                type = child->metaObject();
                make = qmlAttachedPropertiesFunction(item, type);
                return child;
            }
        }
        return nullptr;
    }
};

// Roles whose name already reads what is drawn inside them.
bool readsItsInside(int role)
{
    switch (QAccessible::Role(role)) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::ListItem:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::StaticText:
    case QAccessible::Heading:
    case QAccessible::AlertMessage:
    case QAccessible::EditableText:
    case QAccessible::ButtonMenu:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// Marks the texts this made readable, so that their names follow their texts at every look.
constexpr const char *kMadeReadable = "zarvoMadeReadable";

void visit(QQuickItem *item, bool covered, AccessibleAttached &attached, int &made)
{
    if (!item->isVisible())
        return;
    QObject *own = attached.of(item);
    if (own && own->property("ignored").toBool())
        return;
    if (item->inherits("QQuickText")) {
        // What it draws: styled text reads without its markup.
        const QString text = QuickItemAccessible::shownCharacters(item);
        if (own && item->property(kMadeReadable).toBool()) {
            if (own->property("name").toString() != text)
                own->setProperty("name", text);
        } else if (!own && !covered && attached.make && !text.trimmed().isEmpty()) {
            if (QObject *readable = qmlAttachedPropertiesObject(item, attached.make, true)) {
                readable->setProperty("name", text);
                item->setProperty(kMadeReadable, true);
                ++made;
            }
        }
        return;
    }
    const bool coversInside = covered || (own && readsItsInside(own->property("role").toInt()))
        || item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextInput")
        || item->inherits("QQuickTextEdit");
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        visit(child, coversInside, attached, made);
}

} // namespace

ReadableTexts::ReadableTexts(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(kLookAgainMs);
    connect(&m_timer, &QTimer::timeout, this, &ReadableTexts::exposeEveryWindow);
    m_timer.start();
}

int ReadableTexts::expose(QQuickItem *root)
{
    if (!root)
        return 0;
    AccessibleAttached attached;
    int made = 0;
    // A first pass finds the attached type on an item that uses it; the second makes the texts.
    visit(root, false, attached, made);
    if (made == 0 && attached.make)
        visit(root, false, attached, made);
    return made;
}

void ReadableTexts::exposeEveryWindow()
{
    if (!QAccessible::isActive())
        return;
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->isVisible())
            expose(quick->contentItem());
    }
}

} // namespace zarvo
