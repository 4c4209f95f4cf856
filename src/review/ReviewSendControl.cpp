#include "review/ReviewSendControl.h"

#include "review/ReviewSendAccessible.h"

#include <QAccessible>

namespace zarvo {

namespace {

bool hasSignal(const QObject *object, const char *signature)
{
    return object->metaObject()->indexOfSignal(signature) >= 0;
}

} // namespace

ReviewSendControl::ReviewSendControl(QQuickItem *parent)
    : QQuickItem(parent)
{
    ReviewSendAccessible::install();
    setActiveFocusOnTab(false);
}

void ReviewSendControl::setModel(QObject *model)
{
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        // Old-style connections: the gallery hands in plain stand-ins with the same signals.
        if (hasSignal(m_model, "changed()"))
            connect(m_model, SIGNAL(changed()), this, SLOT(onModelChanged()));
        if (hasSignal(m_model, "announced()"))
            connect(m_model, SIGNAL(announced()), this, SLOT(onAnnounced()));
    }
    emit modelChanged();
    onModelChanged();
}

void ReviewSendControl::setAnnouncer(QQuickItem *announcer)
{
    if (m_announcer == announcer)
        return;
    m_announcer = announcer;
    emit announcerChanged();
}

QString ReviewSendControl::accessibleText(const char *property) const
{
    return m_model ? m_model->property(property).toString() : QString();
}

bool ReviewSendControl::focusable() const
{
    return m_model && m_model->property("focusable").toBool();
}

bool ReviewSendControl::activate()
{
    if (!m_model || accessibleText("accessibleActionName").isEmpty())
        return false;
    return QMetaObject::invokeMethod(m_model, "activate");
}

void ReviewSendControl::onModelChanged()
{
    // Name, description (armed or not) and role all follow the model.
    for (const auto type : { QAccessible::NameChanged, QAccessible::DescriptionChanged }) {
        QAccessibleEvent event(this, type);
        QAccessible::updateAccessibility(&event);
    }
    QAccessible::State changed;
    changed.focusable = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void ReviewSendControl::onAnnounced()
{
    if (!m_model || !m_announcer)
        return;
    const QString text = m_model->property("announcement").toString();
    // The status element reads the text as its name; the alert asks the reader to speak it.
    m_announcer->setProperty("text", text);
    QAccessibleEvent name(m_announcer, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
    QAccessibleEvent alert(m_announcer, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    // Readers on the desktop bus speak an alert as it comes into view: hiding and showing it
    // again posts that, with the new name already in place.
    m_announcer->setVisible(false);
    m_announcer->setVisible(true);
}

} // namespace zarvo
