#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace zarvo {

class RelativeTimeTicker;

// The transcript rules as the QML widgets call them, over the map forms of TranscriptVariants.
// Times are relative to `now`, which follows the clock unless a fixed moment is set (tests and
// the gallery do), in the system time zone and locale. Views pass `now` as the `now` argument of
// the time functions, so their bindings follow it: it is announced when the fixed moment changes
// and, while the widgets follow a beat of relative times, when the local day has turned, the one
// thing their words ("Today", "Yesterday", a time alone for today) depend on.
class TranscriptWidgets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QDateTime fixedNow READ fixedNow WRITE setFixedNow NOTIFY fixedNowChanged)
    Q_PROPERTY(QDateTime now READ now NOTIFY nowChanged)

public:
    // The one shared object; QML gets it too (the constructor is private so that the engine uses
    // create() rather than making its own).
    static TranscriptWidgets *instance();
    static TranscriptWidgets *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QDateTime fixedNow() const { return m_fixedNow; }
    void setFixedNow(const QDateTime &now);
    // The fixed moment, else the followed ticker's clock, else the system clock.
    [[nodiscard]] QDateTime now() const;
    // From now on the clock is the ticker's and each of its beats that finds a new local day
    // announces `now`; none (or once it is gone): the system clock, and no beat.
    void followRelativeTimes(RelativeTimeTicker *ticker);
    // The given moment when valid, else now().
    [[nodiscard]] QDateTime nowOr(const QDateTime &given) const { return given.isValid() ? given : now(); }

    // Bubble.
    Q_INVOKABLE QString senderLabel(const QVariant &message) const;
    Q_INVOKABLE QString bodyText(const QVariant &message) const;
    Q_INVOKABLE bool hasTextBubble(const QVariant &message) const;
    Q_INVOKABLE QVariantList videoLinks(const QVariant &message) const;
    // The time text, empty for a message without a readable time.
    Q_INVOKABLE QString timestampText(const QVariant &message, const QDateTime &now = {}) const;
    Q_INVOKABLE QString accessibilityLabel(const QVariant &message, const QDateTime &now = {}) const;
    // "outgoingIMessage", "outgoingWhatsApp", "incomingIMessage", "incomingWhatsApp".
    Q_INVOKABLE QString bubbleStyle(bool fromMe, const QString &platform) const;
    Q_INVOKABLE bool timeLineHasTicks(bool fromMe, const QString &platform) const;
    // {kind: "text" | "whatsappTicks", text}, or an empty map for no receipt.
    Q_INVOKABLE QVariantMap receipt(const QVariant &value) const;

    // Reactions: [{id, glyph, count}], and the spoken label.
    Q_INVOKABLE QVariantList reactionGroups(const QVariant &reactions) const;
    Q_INVOKABLE QString reactionLabel(const QVariant &reactions) const;

    // Separator: {day, time}.
    Q_INVOKABLE QVariantMap separatorLabel(const QDateTime &date, const QDateTime &now = {}) const;

    // Avatar and badges.
    Q_INVOKABLE QString monogram(const QString &title) const;
    Q_INVOKABLE QString serviceLabel(const QVariant &serviceName) const;
    Q_INVOKABLE QColor monogramTop(bool dark) const;
    Q_INVOKABLE QColor monogramBottom(bool dark) const;
    Q_INVOKABLE QString platformName(const QString &platform) const;

    // Video cards.
    Q_INVOKABLE QColor providerColor(const QString &provider, bool dark) const;

signals:
    void fixedNowChanged();
    void nowChanged();

private:
    explicit TranscriptWidgets(QObject *parent = nullptr);

    QDateTime m_fixedNow;
    QPointer<RelativeTimeTicker> m_relativeTimes;
};

} // namespace zarvo
