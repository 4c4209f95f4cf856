#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>

namespace zarvo {

class MessagesPaneModel;

// The Messages pane's keyboard layer: the table of shortcuts its overlay lists, the small emoji
// grid of Ctrl+E, and which of the two shows. Key caps carry the keys' names on this desktop
// (Ctrl, Alt, Enter). Main thread.
class MessagesPaneShortcuts : public QObject {
    Q_OBJECT
    // Rows of maps: keys, description.
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
    Q_PROPERTY(QStringList emoji READ emoji CONSTANT)
    Q_PROPERTY(
        bool showingShortcuts READ showingShortcuts WRITE setShowingShortcuts NOTIFY showingShortcutsChanged)
    Q_PROPERTY(bool showingEmoji READ showingEmoji WRITE setShowingEmoji NOTIFY showingEmojiChanged)

public:
    struct Row {
        QString keys;
        QString description;
    };

    explicit MessagesPaneShortcuts(MessagesPaneModel *pane, QObject *parent = nullptr);

    [[nodiscard]] static QList<Row> table();
    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] QStringList emoji() const;

    [[nodiscard]] bool showingShortcuts() const { return m_showingShortcuts; }
    void setShowingShortcuts(bool showing);
    [[nodiscard]] bool showingEmoji() const { return m_showingEmoji; }
    void setShowingEmoji(bool showing);

    // Moves the selection one row up (-1) or down (+1) the displayed list, stopping at the ends.
    Q_INVOKABLE void stepConversation(int step);

signals:
    void showingShortcutsChanged();
    void showingEmojiChanged();

private:
    MessagesPaneModel *m_pane;
    bool m_showingShortcuts = false;
    bool m_showingEmoji = false;
};

} // namespace zarvo
