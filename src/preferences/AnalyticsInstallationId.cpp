/*
 * Returns the installation id kept on disk, or makes a random one and tries to store it for later
 * calls.
 */
#include "preferences/AnalyticsInstallationId.h"

#include "core/AtomicFile.h"
#include "core/RegularFile.h"

#include <QStringDecoder>
#include <QUuid>

namespace zarvo::AnalyticsInstallationId {

QString installationID(const QString &rootDirectory)
{
    const QString path = rootDirectory + u'/' + QLatin1String(kFileName);
    if (const auto read = RegularFile::read(path, 4096)) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        // Building the QString runs the conversion, so hasError() on the next line speaks of this
        // text.
        const QString text = QString(decoder.decode(*read.bytes)).trimmed();
        if (!decoder.hasError() && !text.isEmpty())
            return text;
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    (void)AtomicFile::writeAtomically(path, id.toUtf8());
    return id;
}

} // namespace zarvo::AnalyticsInstallationId
