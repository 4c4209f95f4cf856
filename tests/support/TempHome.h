#pragma once

#include "support/ScopedEnv.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace zarvo {

// A fresh, private folder that serves as both the real home (HOME) and the storage home
// (LUMARO_HOME) for one test, so that nothing a test does reaches the user's own files.
class TempHome {
public:
    TempHome();
    ~TempHome();

    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.filePath(relative); }

    // Creates <home>/<relative> (with parents) and returns its absolute path.
    QString mkdir(const QString &relative) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedEnv> m_home;
    std::unique_ptr<ScopedEnv> m_override;
};

} // namespace zarvo
