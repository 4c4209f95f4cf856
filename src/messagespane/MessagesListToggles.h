#pragma once

#include <QObject>
#include <QString>

namespace zarvo {

class Defaults;
class MessagesPaneModel;

// The list's two remembered switches: hiding conversations that look like businesses
// ("messagesHideBusinessThreads") and the compact rows ("messagesCompact"). Each is written at
// once and the list follows it without reading a database. Main thread.
class MessagesListToggles : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hideBusinessThreads READ hideBusinessThreads WRITE setHideBusinessThreads NOTIFY changed)
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY changed)
    Q_PROPERTY(QString businessTooltip READ businessTooltip NOTIFY changed)
    Q_PROPERTY(QString compactTooltip READ compactTooltip NOTIFY changed)

public:
    static constexpr const char *kHideBusinessKey = "messagesHideBusinessThreads";
    static constexpr const char *kCompactKey = "messagesCompact";

    MessagesListToggles(Defaults &defaults, MessagesPaneModel &pane, QObject *parent = nullptr);

    [[nodiscard]] bool hideBusinessThreads() const;
    void setHideBusinessThreads(bool hide);
    [[nodiscard]] bool compact() const;
    void setCompact(bool compact);
    [[nodiscard]] QString businessTooltip() const;
    [[nodiscard]] QString compactTooltip() const;

signals:
    void changed();

private:
    Defaults &m_defaults;
    MessagesPaneModel &m_pane;
};

} // namespace zarvo
