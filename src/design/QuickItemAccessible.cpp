#include "design/QuickItemAccessible.h"

#include "design/StaticAccessibleText.h"

#include <QTextDocument>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>

namespace zarvo {

namespace {

// Roles of controls a user operates, which read as unavailable while disabled.
bool isOperable(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::ScrollBar:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// Marks an item whose enabled state is told to assistive technology as it changes.
constexpr const char *kEnabledTold = "zarvoAccessibleEnabledTold";

// A reader that keeps what it was told of a control hears when it becomes available or not.
void tellEnabledChanges(QQuickItem *item)
{
    if (item->property(kEnabledTold).toBool())
        return;
    item->setProperty(kEnabledTold, true);
    QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
        if (!QAccessible::isActive())
            return;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        if (!iface || !isOperable(iface->role()))
            return;
        QAccessible::State changed;
        changed.disabled = true;
        QAccessibleStateChangeEvent event(item, changed);
        QAccessible::updateAccessibility(&event);
    });
}

class Interface final : public QAccessibleQuickItem {
public:
    explicit Interface(QQuickItem *item)
        : QAccessibleQuickItem(item)
        , m_characters(*this)
    {
        tellEnabledChanges(item);
    }

    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleQuickItem::state();
        if (item() && !item()->isEnabled() && isOperable(role())) {
            st.disabled = true;
            st.focusable = true;
        }
        return st;
    }

protected:
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && role() == QAccessible::StaticText)
            return static_cast<QAccessibleTextInterface *>(&m_characters);
        return QAccessibleQuickItem::interface_cast(type);
    }

private:
    // A Text reads what it draws; anything else that reads as static text (a row, a chip, a
    // badge) reads its name, which already says what its parts draw.
    class Characters final : public StaticAccessibleText {
    public:
        explicit Characters(const Interface &owner)
            : m_owner(owner)
        {
        }
        QString characters() const override
        {
            const QQuickItem *item = m_owner.item();
            if (!item)
                return {};
            return item->inherits("QQuickText") ? QuickItemAccessible::shownCharacters(item)
                                                : m_owner.text(QAccessible::Name);
        }

    private:
        const Interface &m_owner;
    };

    Characters m_characters;
};

QAccessibleInterface *quickItemFactory(const QString &className, QObject *object)
{
    // Where Qt Quick's own factory answers: at the Qt Quick item class, once the item takes part
    // in accessibility. Interfaces of our own item types are made before, at their own classes.
    if (className != QLatin1String("QQuickItem"))
        return nullptr;
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || !QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    return new Interface(item);
}

// QQuickText's StyledText, which Qt names only in Qt Quick.
constexpr int kStyledText = 4;

} // namespace

void QuickItemAccessible::install()
{
    // Factories are asked newest first, so this one answers before Qt Quick's.
    QAccessible::installFactory(&quickItemFactory);
}

QString QuickItemAccessible::shownCharacters(const QQuickItem *text)
{
    const QString raw = text->property("text").toString();
    const int format = text->property("textFormat").toInt();
    const bool markdown = format == Qt::MarkdownText;
    const bool markup = format == Qt::RichText || format == kStyledText
        || (format == Qt::AutoText && Qt::mightBeRichText(raw));
    if (!markdown && !markup)
        return raw;
    QTextDocument document;
    if (markdown)
        document.setMarkdown(raw);
    else
        document.setHtml(raw);
    return document.toPlainText();
}

} // namespace zarvo
