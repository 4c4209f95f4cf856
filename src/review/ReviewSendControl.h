#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The holdable part of a review bubble as assistive technology sees it: a button whose one named
// action ("Send" or "Approve") is the bubble's accessibility activation, with what would be sent,
// the armed state and the hint folded into its description. The model's announcements (a change
// of the draft, sent, approved, refused and why) are posted on `announcer`, a status element kept
// out of sight: Qt 6.4 has no announcement request, so the element works as a live region. It
// takes the text as its name and reports the change of name (which carries the new name on the
// desktop bus) and an alert, then is hidden and shown again, since readers speak an alert as it
// comes into view.
//
// `model` is a review bubble model or anything with its properties: accessibleName,
// accessibleDescription, accessibleActionName, focusable, announcement, the signals changed() and
// announced() and the method activate().
class ReviewSendControl : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QQuickItem *announcer READ announcer WRITE setAnnouncer NOTIFY announcerChanged)

public:
    explicit ReviewSendControl(QQuickItem *parent = nullptr);

    [[nodiscard]] QObject *model() const { return m_model; }
    void setModel(QObject *model);
    [[nodiscard]] QQuickItem *announcer() const { return m_announcer; }
    void setAnnouncer(QQuickItem *announcer);

    // What the accessible interface reads and does.
    [[nodiscard]] QString accessibleText(const char *property) const;
    [[nodiscard]] bool focusable() const;
    // The named action, when the bubble offers one; false when it offers none.
    bool activate();

signals:
    void modelChanged();
    void announcerChanged();

private slots:
    void onModelChanged();
    void onAnnounced();

private:
    QPointer<QObject> m_model;
    QPointer<QQuickItem> m_announcer;
};

} // namespace zarvo
