#pragma once

#include "review/ReviewBubbleModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace zarvo {

// The registry of review bubble models, one per draft id, made once per run. Views ask it for
// the model of their draft; two views of one draft share one model, so a draft is reviewed and
// sent once whichever view acts. Models follow the store's published drafts; a model whose
// draft is gone is dropped unless a send or a discard is still under way.
class ReviewBubbleHost : public QObject {
    Q_OBJECT
public:
    ReviewBubbleHost(ReviewBubbleModel::Dependencies deps, QObject *parent = nullptr);

    // The model of a draft the store publishes; null for an unknown id.
    Q_INVOKABLE zarvo::ReviewBubbleModel *modelFor(const QString &draftId);

    // The notices a conversation shows for drafts readdressed while the user reviewed them there,
    // given the conversation's draft thread key and handle key: each {draftId, text}.
    Q_INVOKABLE QVariantList noticesFor(const QString &threadKey, const QString &handleKey) const;

signals:
    // A notice of noticesFor() came or went.
    void noticesChanged();

private:
    void refresh();

    ReviewBubbleModel::Dependencies m_deps;
    QHash<QString, QPointer<ReviewBubbleModel>> m_models;
};

} // namespace zarvo
