/*
 * Owns one spooled copy and takes it down from the inside out: flags, file, entry folder. The
 * validity of each descriptor records what is still to be done, so release() can run again after
 * an earlier call without effect.
 */
#include "drafts/PreparedIMessageAttachment.h"

#include "drafts/SpoolFileFlags.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace zarvo {

PreparedIMessageAttachment::PreparedIMessageAttachment(QUrl fileURL, UniqueFd fileFD, UniqueFd directoryFD,
    UniqueFd spoolRootFD, QString fileName, QString directoryName)
    : m_fileURL(std::move(fileURL))
    , m_fileFD(std::move(fileFD))
    , m_directoryFD(std::move(directoryFD))
    , m_spoolRootFD(std::move(spoolRootFD))
    , m_fileName(std::move(fileName))
    , m_directoryName(std::move(directoryName))
{
}

PreparedIMessageAttachment::~PreparedIMessageAttachment()
{
    release();
}

PreparedIMessageAttachment &PreparedIMessageAttachment::operator=(PreparedIMessageAttachment &&other) noexcept
{
    if (this != &other) {
        // The copy held so far must go before its names and descriptors are overwritten; closing
        // the descriptors alone would leave it on disk.
        release();
        m_fileURL = std::move(other.m_fileURL);
        m_fileFD = std::move(other.m_fileFD);
        m_directoryFD = std::move(other.m_directoryFD);
        m_spoolRootFD = std::move(other.m_spoolRootFD);
        m_fileName = std::move(other.m_fileName);
        m_directoryName = std::move(other.m_directoryName);
    }
    return *this;
}

void PreparedIMessageAttachment::release()
{
    if (m_fileFD.isValid()) {
        // Needs the open descriptor, so it comes before the reset, and before the file is
        // unlinked.
        SpoolFileFlags::clear(m_fileFD.get());
        m_fileFD.reset();
    }
    if (m_directoryFD.isValid()) {
        const QByteArray name = QFile::encodeName(m_fileName);
        if (!name.isEmpty())
            (void)::unlinkat(m_directoryFD.get(), name.constData(), 0);
        m_directoryFD.reset();
    }
    if (m_spoolRootFD.isValid()) {
        const QByteArray name = QFile::encodeName(m_directoryName);
        // AT_REMOVEDIR removes only an empty folder, so the file has to be unlinked first.
        if (!name.isEmpty())
            (void)::unlinkat(m_spoolRootFD.get(), name.constData(), AT_REMOVEDIR);
        m_spoolRootFD.reset();
    }
}

} // namespace zarvo
