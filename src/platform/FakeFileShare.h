#pragma once

#include "platform/FileShare.h"

#include <QList>
#include <QStringList>

namespace zarvo {

// Records what it is asked to share and reveal; the outcome is set by the test.
class FakeFileShare final : public FileShare {
public:
    struct Shared {
        QString path;
        QByteArray png;
    };

    [[nodiscard]] Outcome sharePng(const QString &path, const QByteArray &png) override;
    bool reveal(const QString &path) override;

    void setOutcome(Outcome outcome) { m_outcome = outcome; }
    const QList<Shared> &shared() const { return m_shared; }
    const QStringList &revealed() const { return m_revealed; }

private:
    Outcome m_outcome { true, true };
    QList<Shared> m_shared;
    QStringList m_revealed;
};

} // namespace zarvo
