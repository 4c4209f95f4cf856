/*
 * Turns the id list, the limit and the holding flag into model rows. Each setter stores its value
 * and calls apply, which builds the complete wanted list and passes it with its keys to applyKeyed
 * of the base model. No separate list of leaving cards exists: the current rows are the memory
 * from which apply works out what has left and where it stood.
 */
#include "labs/dontghost/DontGhostCardRows.h"

#include <QSet>

#include <algorithm>

namespace zarvo {

namespace {

const QString kId = QStringLiteral("id");
const QString kLeaving = QStringLiteral("leaving");

} // namespace

QVariant DontGhostCardRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows().size())
        return {};
    const QVariantMap &row = rows().at(index.row());
    if (role == CardIdRole)
        return row.value(kId);
    if (role == LeavingRole)
        return row.value(kLeaving).toBool();
    return {};
}

QHash<int, QByteArray> DontGhostCardRows::roleNames() const
{
    return { { CardIdRole, QByteArrayLiteral("cardId") }, { LeavingRole, QByteArrayLiteral("leaving") } };
}

void DontGhostCardRows::setIds(const QStringList &ids)
{
    if (ids == m_ids)
        return;
    m_ids = ids;
    // The rows and the count are brought up to date before the signal, so its handlers see the new
    // state.
    apply();
    emit idsChanged();
}

void DontGhostCardRows::setLimit(int limit)
{
    // A negative limit must not reach mid() in apply, where a negative length means the whole
    // list.
    limit = std::max(0, limit);
    if (limit == m_limit)
        return;
    m_limit = limit;
    apply();
    emit limitChanged();
}

void DontGhostCardRows::setHoldsLeaving(bool holds)
{
    if (holds == m_holdsLeaving)
        return;
    m_holdsLeaving = holds;
    apply();
    emit holdsLeavingChanged();
}

void DontGhostCardRows::release(const QString &id)
{
    apply(id);
}

// The cards to show in order; when leaving cards are held, each one that went keeps its place
// after the cards that stood before it.
void DontGhostCardRows::apply(const QString &released)
{
    // The limit is applied before duplicates are dropped: a, a, b with a limit of 2 shows just a.
    // The ids serve as row keys, so they have to be unique.
    QStringList shown = m_ids.mid(0, m_limit);
    shown.removeDuplicates();
    const QSet<QString> staying(shown.cbegin(), shown.cend());

    QList<QVariantMap> next;
    QStringList keys;
    const auto add = [&](const QString &id, bool leaving) {
        next.append({ { kId, id }, { kLeaving, leaving } });
        keys.append(id);
    };
    qsizetype placed = 0;
    // Adds the shown cards up to an index and does nothing for an index already passed, so each
    // one is added once even if the old rows stand in another order.
    const auto placeUpTo = [&](qsizetype at) {
        for (; placed <= at; ++placed)
            add(shown.at(placed), false);
    };
    if (m_holdsLeaving) {
        // Walks the old rows to interleave. With rows A, B, C and new ids A, C, D the result is A,
        // B marked leaving, C, and then D from the final placeUpTo. A leaving row whose id is
        // shown again is added as a staying one.
        for (const QVariantMap &row : rows()) {
            const QString id = row.value(kId).toString();
            if (staying.contains(id))
                placeUpTo(shown.indexOf(id));
            else if (id != released)
                add(id, true);
        }
    }
    placeUpTo(shown.size() - 1);
    applyKeyed(next, keys);

    // Compares against the staying cards, so holding or releasing a leaving card does not change
    // the count.
    if (m_count != shown.size()) {
        m_count = int(shown.size());
        emit countChanged();
    }
}

} // namespace zarvo
