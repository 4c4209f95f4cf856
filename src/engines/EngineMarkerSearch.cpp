#include "engines/EngineMarkerSearch.h"

#include <algorithm>

namespace zarvo {

EngineMarkerSearch::EngineMarkerSearch(QByteArray marker)
    : m_marker(std::move(marker))
{
}

void EngineMarkerSearch::feed(QByteArrayView chunk)
{
    if (chunk.isEmpty())
        return;
    if (!m_invalidUtf8) {
        // The decoded text is not kept; the decoder only tells whether the bytes are UTF-8, also
        // across a sequence split between chunks.
        const QString decoded = m_decoder.decode(chunk);
        Q_UNUSED(decoded)
        m_invalidUtf8 = m_decoder.hasError();
    }
    if (m_seen || m_marker.isEmpty())
        return;
    QByteArray window = m_carry;
    window.append(chunk.data(), chunk.size());
    if (window.contains(m_marker)) {
        m_seen = true;
        m_carry.clear();
        return;
    }
    const qsizetype keep = std::min<qsizetype>(m_marker.size() - 1, window.size());
    m_carry = window.right(keep);
}

} // namespace zarvo
