#pragma once

#include "console/HistoryFeedItem.h"
#include "models/Draft.h"
#include "models/DraftList.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace zarvo {

class ConsoleDrafts;

// The rows of one History pane while it is on screen. A load reads the feed off the main thread
// from a snapshot of the drafts and is applied only while its token is still the newest, so a
// slow older load never overwrites a newer result. Loads when the pane asks (on screen, refresh)
// and whenever the drafts' ids or sent times change. Main thread.
class HistoryFeedModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("HistoryFeedModel is created by the console")
    // Each row: id, kind, title, detail, preview, platform, systemImage, tint, date.
    Q_PROPERTY(QVariantList items READ itemsForView NOTIFY itemsChanged)

public:
    // Reads the feed for a drafts snapshot; runs off the main thread.
    using Loader = std::function<QList<HistoryFeedItem>(const DraftList &)>;
    // Runs a job off the main thread; the default is the global thread pool.
    using Executor = std::function<void(std::function<void()>)>;

    static constexpr int kLimit = 200;

    HistoryFeedModel(ConsoleDrafts &drafts, Loader loader, Executor executor = {}, QObject *parent = nullptr);
    ~HistoryFeedModel() override;

    // The loader the application uses: the feed under the storage home.
    [[nodiscard]] static Loader homeLoader(const QString &home);
    // One text per draft, in the store's order: id, "-", sent time (empty when unsent).
    [[nodiscard]] static QStringList draftSignature(const DraftList &drafts);

    [[nodiscard]] const QList<HistoryFeedItem> &items() const { return m_items; }
    [[nodiscard]] QVariantList itemsForView() const;

    Q_INVOKABLE void reload();

signals:
    void itemsChanged();

private:
    void onDraftsChanged();

    ConsoleDrafts &m_drafts;
    Loader m_loader;
    Executor m_executor;
    QList<HistoryFeedItem> m_items;
    QStringList m_signature;
    QUuid m_loadToken;
};

} // namespace zarvo
