#include "review/ReviewBubbleHost.h"

#include "drafts/DraftStore.h"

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
            m_models.insert(draftId, model);
            return model;
        }
    }
    return nullptr;
}

void ReviewBubbleHost::refresh()
{
    QHash<QString, const Draft *> byId;
    for (const Draft &draft : m_deps.store->drafts())
        byId.insert(draft.id, &draft);
    for (auto it = m_models.begin(); it != m_models.end();) {
        ReviewBubbleModel *model = *it;
        if (!model) {
            it = m_models.erase(it);
            continue;
        }
        const Draft *draft = byId.value(it.key());
        model->updateDraft(draft ? std::optional<Draft>(*draft) : std::nullopt);
        if (!draft && !model->busy()) {
            model->deleteLater();
            it = m_models.erase(it);
            continue;
        }
        ++it;
    }
}

} // namespace zarvo
