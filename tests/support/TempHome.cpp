/*
 * Redirects HOME and LUMARO_HOME to one temporary folder. The two overrides are declared after the
 * folder, so they are destroyed before it is removed.
 */
#include "support/TempHome.h"

#include <QDir>

namespace zarvo {

TempHome::TempHome()
{
    const QByteArray p = QFile::encodeName(m_dir.path());
    m_home = std::make_unique<ScopedEnv>("HOME", p.constData());
    m_override = std::make_unique<ScopedEnv>("LUMARO_HOME", p.constData());
}

TempHome::~TempHome() = default;

QString TempHome::mkdir(const QString &relative) const
{
    const QString full = m_dir.filePath(relative);
    QDir().mkpath(full);
    return full;
}

} // namespace zarvo
