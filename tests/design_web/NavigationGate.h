#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace zarvo {

// Stands in for the card towards the web player: permits the pages under one address prefix and
// records what the player hands over to be opened outside.
class NavigationGate : public QObject {
    Q_OBJECT
public:
    explicit NavigationGate(QString permittedPrefix)
        : m_prefix(std::move(permittedPrefix))
    {
    }
    Q_INVOKABLE bool permitsNavigation(const QUrl &url) const { return url.toString().startsWith(m_prefix); }
    Q_INVOKABLE void openOutside(const QUrl &url) { opened.append(url); }

    QList<QUrl> opened;

private:
    QString m_prefix;
};

} // namespace zarvo
