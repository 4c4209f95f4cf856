#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringDecoder>

namespace zarvo {

// Looks for a marker in an engine's standard error as the stream arrives, chunk by chunk,
// without keeping the stream: only the last few bytes that could begin the marker are carried to
// the next chunk. The stream also has to read as UTF-8 for the marker to count, since an engine's
// error text is only ever taken as UTF-8 (a stream with an invalid sequence reads as empty).
class EngineMarkerSearch {
public:
    explicit EngineMarkerSearch(QByteArray marker);

    void feed(QByteArrayView chunk);

    // The marker was seen and the stream so far is valid UTF-8.
    [[nodiscard]] bool found() const { return m_seen && !m_invalidUtf8; }

private:
    QByteArray m_marker;
    QByteArray m_carry;
    QStringDecoder m_decoder { QStringDecoder::Utf8 };
    bool m_seen = false;
    bool m_invalidUtf8 = false;
};

} // namespace zarvo
