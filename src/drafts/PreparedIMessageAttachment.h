#pragma once

#include "core/UniqueFd.h"

#include <QString>
#include <QUrl>

namespace zarvo {

// A sealed private copy of one attachment snapshot in the send spool, ready to hand to Messages.
// The holder owns the copy, its entry folder and the spool root through the three descriptors.
// release() (also run by the destructor) removes the copy and its entry folder exactly once.
// Move-only.
class PreparedIMessageAttachment {
public:
    PreparedIMessageAttachment(QUrl fileURL, UniqueFd fileFD, UniqueFd directoryFD, UniqueFd spoolRootFD,
        QString fileName, QString directoryName);
    ~PreparedIMessageAttachment();

    PreparedIMessageAttachment(PreparedIMessageAttachment &&other) noexcept = default;
    PreparedIMessageAttachment &operator=(PreparedIMessageAttachment &&other) noexcept;
    PreparedIMessageAttachment(const PreparedIMessageAttachment &) = delete;
    PreparedIMessageAttachment &operator=(const PreparedIMessageAttachment &) = delete;

    // The path to give Messages; it names the copy through its open identity, not its folders.
    const QUrl &fileURL() const { return m_fileURL; }
    int fileFD() const { return m_fileFD.get(); }
    int directoryFD() const { return m_directoryFD.get(); }
    int spoolRootFD() const { return m_spoolRootFD.get(); }
    const QString &fileName() const { return m_fileName; }
    const QString &directoryName() const { return m_directoryName; }

    // Clears the copy's protection flags, unlinks it from its entry folder, removes the entry
    // folder from the spool root and closes all three descriptors. Later calls do nothing.
    void release();
    bool isReleased() const { return !m_spoolRootFD.isValid(); }

private:
    QUrl m_fileURL;
    UniqueFd m_fileFD;
    UniqueFd m_directoryFD;
    UniqueFd m_spoolRootFD;
    QString m_fileName;
    QString m_directoryName;
};

} // namespace zarvo
