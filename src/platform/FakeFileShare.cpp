/*
 * Notes each call's arguments in order, and answers from the preset outcome even when that is a
 * failure.
 */
#include "platform/FakeFileShare.h"

namespace zarvo {

FileShare::Outcome FakeFileShare::sharePng(const QString &path, const QByteArray &png)
{
    m_shared.append({ path, png });
    return m_outcome;
}

bool FakeFileShare::reveal(const QString &path)
{
    m_revealed.append(path);
    return m_outcome.shown;
}

} // namespace zarvo
