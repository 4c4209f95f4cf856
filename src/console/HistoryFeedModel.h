#pragma once

#include "console/HistoryFeedItem.h"
#include "models/Draft.h"
#include "models/DraftList.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace zarvo {

class ConsoleDrafts;
class RelativeTimeTicker;

// The rows of one History pane while it is on screen. A load reads the feed off the main thread
// from a snapshot of the drafts and is applied only while its token is still the newest, so a
// slow older load never overwrites a newer result. Loads when the pane asks (on screen, refresh)
// and whenever the drafts' ids or sent times change. On each beat of the ticker the rows' "5 min.
// ago" are told again when their words changed, and a feed loaded on an earlier local day is
// loaded again, since its details say "Today at" and "Yesterday at" as of the day it was read.
// Main thread.
class HistoryFeedModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("HistoryFeedModel is created by the console")
    // Each row: id, kind, title, detail, preview, platform, systemImage, tint, date.
    Q_PROPERTY(QVariantList items READ itemsForView NOTIFY itemsChanged)
    // Each row's time relative to now ("5 min. ago"), in the rows' order.
    Q_PROPERTY(QStringList relativeTimes READ relativeTimes NOTIFY relativeTimesChanged)

public:
    // Reads the feed for a drafts snapshot; runs off the main thread.
    using Loader = std::function<QList<HistoryFeedItem>(const DraftList &)>;
    // Runs a job off the main thread; the default is the application's pool.
    using Executor = std::function<void(std::function<void()>)>;

    static constexpr int kLimit = 200;

    // Without a ticker the relative times are those of the last load, read on the system clock.
    HistoryFeedModel(ConsoleDrafts &drafts, Loader loader, Executor executor = {},
        RelativeTimeTicker *ticker = nullptr, QObject *parent = nullptr);
    ~HistoryFeedModel() override;

    // The loader the application uses: the feed under the storage home.
    [[nodiscard]] static Loader homeLoader(const QString &home);
    // One text per draft, in the store's order: id, "-", sent time (empty when unsent).
    [[nodiscard]] static QStringList draftSignature(const DraftList &drafts);

    [[nodiscard]] const QList<HistoryFeedItem> &items() const { return m_items; }
    [[nodiscard]] QVariantList itemsForView() const;
    [[nodiscard]] QStringList relativeTimes() const { return m_toldRelativeTimes; }

    Q_INVOKABLE void reload();

signals:
    void itemsChanged();
    void relativeTimesChanged();

private:
    void onDraftsChanged();
    void retellRelativeTimes();
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] QStringList relativeTimesNow() const;

    ConsoleDrafts &m_drafts;
    Loader m_loader;
    Executor m_executor;
    QList<HistoryFeedItem> m_items;
    QStringList m_signature;
    QUuid m_loadToken;
    RelativeTimeTicker *m_ticker;
    QStringList m_toldRelativeTimes;
    // The local day the rows on show were read on.
    QDate m_loadedDay;
};

} // namespace zarvo
