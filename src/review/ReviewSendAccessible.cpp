/*
 * Presents the review bubble's send control to assistive technology. Once install() has registered
 * the factory, Qt gets this interface for each such control, and names, descriptions and actions
 * are read from the control on every query. Whether the control currently has an action name
 * decides its shape: with one it is a button that can be activated, without one it is static text.
 */
#include "review/ReviewSendAccessible.h"

#include "review/ReviewSendControl.h"

#include <QQuickWindow>

namespace zarvo {

namespace {

// Returning null for other objects lets Qt go on to the factories installed earlier.
QAccessibleInterface *reviewSendFactory(const QString &, QObject *object)
{
    if (auto *control = qobject_cast<ReviewSendControl *>(object))
        return new ReviewSendAccessible(control);
    return nullptr;
}

} // namespace

ReviewSendAccessible::ReviewSendAccessible(ReviewSendControl *control)
    : QAccessibleObject(control)
{
}

void ReviewSendAccessible::install()
{
    // Factories are asked newest first, so this one answers before Qt Quick's general one.
    QAccessible::installFactory(&reviewSendFactory);
}

ReviewSendControl *ReviewSendAccessible::control() const
{
    // The cast holds because the constructor accepts nothing but a ReviewSendControl. object()
    // turns null once the control is destroyed while the interface lives on, so callers test the
    // result.
    return static_cast<ReviewSendControl *>(object());
}

QString ReviewSendAccessible::actionName() const
{
    return control() ? control()->accessibleText("accessibleActionName") : QString();
}

QAccessibleInterface *ReviewSendAccessible::parent() const
{
    ReviewSendControl *c = control();
    if (!c)
        return nullptr;
    // The nearest item above that takes part in accessibility, else the window.
    for (QQuickItem *up = c->parentItem(); up; up = up->parentItem()) {
        // The content item is the root of the scene, which the window itself stands for, so the
        // walk ends there and falls back to the window.
        if (c->window() && up == c->window()->contentItem())
            break;
        // A candidate must also list this control among its children. Otherwise a reader going up
        // and then down again would find a tree that does not match.
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(up);
            iface && iface->isValid() && iface->indexOfChild(this) >= 0)
            return iface;
    }
    return c->window() ? QAccessible::queryAccessibleInterface(c->window()) : nullptr;
}

QAccessibleInterface *ReviewSendAccessible::child(int) const
{
    return nullptr;
}
int ReviewSendAccessible::childCount() const
{
    return 0;
}
int ReviewSendAccessible::indexOfChild(const QAccessibleInterface *) const
{
    return -1;
}

QWindow *ReviewSendAccessible::window() const
{
    return control() ? control()->window() : nullptr;
}

QRect ReviewSendAccessible::rect() const
{
    ReviewSendControl *c = control();
    if (!c || !c->window())
        return {};
    // Mapping the whole rectangle, not just its corner, lets scaling by parent items show in the
    // reported size. Only the top left corner is then moved to screen coordinates.
    const QRectF scene = c->mapRectToScene(QRectF(0, 0, c->width(), c->height()));
    return QRect(c->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

QString ReviewSendAccessible::text(QAccessible::Text t) const
{
    ReviewSendControl *c = control();
    if (!c)
        return {};
    switch (t) {
    case QAccessible::Name:
        return c->accessibleText("accessibleName");
    case QAccessible::Description:
        return c->accessibleText("accessibleDescription");
    default:
        return {};
    }
}

QAccessible::Role ReviewSendAccessible::role() const
{
    // Must agree with actionNames() and doAction(), which also treat an empty action name as
    // having nothing to do.
    return actionName().isEmpty() ? QAccessible::StaticText : QAccessible::Button;
}

QAccessible::State ReviewSendAccessible::state() const
{
    QAccessible::State st;
    ReviewSendControl *c = control();
    if (!c) {
        st.invalid = true;
        return st;
    }
    st.invisible = !c->isVisible();
    st.focusable = c->focusable();
    st.focused = c->hasActiveFocus();
    return st;
}

// The result is a void pointer, so each base must be cast to explicitly; returning plain `this`
// could point at the wrong base subobject. The text interface is offered only in the static text
// form.
void *ReviewSendAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    if (type == QAccessible::TextInterface && role() == QAccessible::StaticText)
        return static_cast<QAccessibleTextInterface *>(this);
    return nullptr;
}

QStringList ReviewSendAccessible::actionNames() const
{
    const QString name = actionName();
    return name.isEmpty() ? QStringList() : QStringList { name };
}

QString ReviewSendAccessible::localizedActionName(const QString &name) const
{
    return name;
}

QString ReviewSendAccessible::localizedActionDescription(const QString &name) const
{
    return name == actionName() ? text(QAccessible::Description) : QString();
}

// The press action is accepted although actionNames() does not list it. Without a current action
// name both are ignored, so a request that arrives late does nothing.
void ReviewSendAccessible::doAction(const QString &name)
{
    // The named action, or a reader's plain press, is one activation.
    if (control() && !actionName().isEmpty() && (name == actionName() || name == pressAction()))
        control()->activate();
}

QStringList ReviewSendAccessible::keyBindingsForAction(const QString &) const
{
    return {};
}

// The readable content is the accessible name, so both ways of reading the control give the same
// words.
QString ReviewSendAccessible::characters() const
{
    return text(QAccessible::Name);
}

} // namespace zarvo
