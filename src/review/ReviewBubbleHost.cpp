/*
 * Creates review models on demand and keeps them in step with the store. modelFor() builds a model
 * the first time a draft is asked for, and refresh() then feeds it each published version, or
 * nullopt once the draft is gone. Both share m_models, whose guarded pointers may turn null, so
 * each reader checks them.
 */
#include "review/ReviewBubbleHost.h"

#include "drafts/DraftStore.h"

#include <QVariantMap>

namespace zarvo {

ReviewBubbleHost::ReviewBubbleHost(ReviewBubbleModel::Dependencies deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
{
    if (m_deps.store)
        connect(m_deps.store, &DraftStore::draftsChanged, this, &ReviewBubbleHost::refresh);
}

ReviewBubbleModel *ReviewBubbleHost::modelFor(const QString &draftId)
{
    // An entry whose model was destroyed falls through, and the insert below replaces it.
    if (auto it = m_models.constFind(draftId); it != m_models.constEnd() && *it)
        return *it;
    if (!m_deps.store)
        return nullptr;
    for (const Draft &draft : m_deps.store->drafts()) {
        if (draft.id == draftId) {
            auto *model = new ReviewBubbleModel(m_deps, draft, this);
            // A model kept for a discard's undo window or a send goes once that has ended and
            // its draft is gone.
            connect(model, &ReviewBubbleModel::settled, this, &ReviewBubbleHost::refresh, Qt::QueuedConnection);
            connect(model, &ReviewBubbleModel::movedNoticeChanged, this, &ReviewBubbleHost::noticesChanged);
            m_models.insert(draftId, model);
            return model;
        }
    }
    return nullptr;
}

QVariantList ReviewBubbleHost::noticesFor(const QString &threadKey, const QString &handleKey) const
{
    QVariantList notices;
    // QHash has no fixed order, so neither does the returned list.
    for (auto it = m_models.cbegin(); it != m_models.cend(); ++it) {
        if (!*it)
            continue;
        const QString text = (*it)->movedNoticeFor(threadKey, handleKey);
        if (!text.isEmpty())
            notices.append(
                QVariantMap { { QStringLiteral("draftId"), it.key() }, { QStringLiteral("text"), text } });
    }
    return notices;
}

// Needs no store check: without a store nothing is connected to this slot, as modelFor() creates
// no model.
void ReviewBubbleHost::refresh()
{
    QHash<QString, const Draft *> byId;
    for (const Draft &draft : m_deps.store->drafts())
        byId.insert(draft.id, &draft);
    bool droppedNotice = false;
    for (auto it = m_models.begin(); it != m_models.end();) {
        ReviewBubbleModel *model = *it;
        if (!model) {
            it = m_models.erase(it);
            continue;
        }
        const Draft *draft = byId.value(it.key());
        // Must precede busy(): nullopt ends a hold or armed state, leaving only a send or an open
        // undo window to keep the model.
        model->updateDraft(draft ? std::optional<Draft>(*draft) : std::nullopt);
        if (!draft && !model->busy()) {
            // A model dropped with its notice takes the notice along.
            droppedNotice = droppedNotice || model->hasMovedNotice();
            model->deleteLater();
            it = m_models.erase(it);
            continue;
        }
        ++it;
    }
    // Told after the loop, so a listener calling noticesFor() no longer finds the dropped models.
    if (droppedNotice)
        emit noticesChanged();
}

} // namespace zarvo
