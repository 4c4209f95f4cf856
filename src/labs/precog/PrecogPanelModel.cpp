/*
 * Stores a panel's data and selection and emits a signal only for the part that really changed.
 */
#include "labs/precog/PrecogPanelModel.h"

namespace zarvo {

void PrecogPanelModel::setData(const QVariantList &items, const QVariantMap &extra)
{
    if (items != m_items) {
        m_items = items;
        const bool hadSelection = m_selected != -1;
        // Cleared before itemsChanged goes out, so a handler never sees the new items with an old
        // index.
        m_selected = -1;
        emit itemsChanged();
        if (hadSelection)
            emit selectionChanged();
    }
    if (extra != m_extra) {
        m_extra = extra;
        emit extraChanged();
    }
}

void PrecogPanelModel::select(int index)
{
    // A range of 168 accepts indexes 0 to 167 however many items there are.
    const qsizetype range = m_selectionRange > 0 ? m_selectionRange : m_items.size();
    if (index < 0 || index >= range || index == m_selected)
        return;
    m_selected = index;
    emit selectionChanged();
}

} // namespace zarvo
