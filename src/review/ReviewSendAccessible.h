#pragma once

#include "design/StaticAccessibleText.h"

#include <QAccessible>
#include <QAccessibleObject>

namespace zarvo {

class ReviewSendControl;

// The accessible interface of a review bubble's holdable part: a leaf button with the bubble's
// label and description and its one named action. A draft that cannot be sent reads as static
// text with no action, whose characters are its label.
class ReviewSendAccessible : public QAccessibleObject,
                             public QAccessibleActionInterface,
                             public StaticAccessibleText {
public:
    explicit ReviewSendAccessible(ReviewSendControl *control);

    // Makes review controls answer with this interface; safe to call more than once.
    static void install();

    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QWindow *window() const override;
    QRect rect() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    QString localizedActionName(const QString &name) const override;
    QString localizedActionDescription(const QString &name) const override;
    void doAction(const QString &name) override;
    QStringList keyBindingsForAction(const QString &name) const override;

    QString characters() const override;

private:
    [[nodiscard]] ReviewSendControl *control() const;
    [[nodiscard]] QString actionName() const;
};

} // namespace zarvo
