/*
 * Feeds a help overlay and an emoji grid with fixed content, keeps one visibility flag for each,
 * and passes conversation steps on to the pane model. The two flags are independent: turning one
 * on leaves the other as it was.
 */
#include "messagespane/MessagesPaneShortcuts.h"

#include "messagespane/MessagesPaneModel.h"

#include <QVariantMap>

namespace zarvo {

MessagesPaneShortcuts::MessagesPaneShortcuts(MessagesPaneModel *pane, QObject *parent)
    : QObject(parent)
    , m_pane(pane)
{
}

QList<MessagesPaneShortcuts::Row> MessagesPaneShortcuts::table()
{
    // These rows are display text and nothing in this class binds the keys, so changing a row
    // alters what the overlay says and not what a key does.
    return {
        { QStringLiteral("Ctrl+N"), QStringLiteral("New message") },
        { QStringLiteral("Ctrl+F"), QStringLiteral("Search conversations") },
        { QStringLiteral("Ctrl+E"), QStringLiteral("Insert emoji") },
        { QStringLiteral("Alt+↑ / Alt+↓"), QStringLiteral("Previous / next conversation") },
        { QStringLiteral("Enter"), QStringLiteral("Send message") },
        { QStringLiteral("Ctrl+/"), QStringLiteral("Show these shortcuts") },
    };
}

QVariantList MessagesPaneShortcuts::rows() const
{
    // The table is rebuilt as maps whose key names are the contract with the property's readers.
    QVariantList rows;
    for (const Row &row : table())
        rows.append(QVariantMap {
            { QStringLiteral("keys"), row.keys }, { QStringLiteral("description"), row.description } });
    return rows;
}

QStringList MessagesPaneShortcuts::emoji() const
{
    return {
        QStringLiteral("😀"),
        QStringLiteral("😂"),
        QStringLiteral("😊"),
        QStringLiteral("😍"),
        QStringLiteral("😘"),
        QStringLiteral("😉"),
        QStringLiteral("😎"),
        QStringLiteral("🤔"),
        QStringLiteral("😅"),
        QStringLiteral("😢"),
        QStringLiteral("😮"),
        QStringLiteral("🙄"),
        QStringLiteral("👍"),
        QStringLiteral("👎"),
        QStringLiteral("👏"),
        QStringLiteral("🙏"),
        QStringLiteral("👋"),
        QStringLiteral("💪"),
        QStringLiteral("❤️"),
        QStringLiteral("🔥"),
        QStringLiteral("🎉"),
        QStringLiteral("🎂"),
        QStringLiteral("✅"),
        QStringLiteral("⭐"),
    };
}

void MessagesPaneShortcuts::setShowingShortcuts(bool showing)
{
    // An unchanged value emits nothing, so a write made in response to the signal cannot loop.
    if (showing == m_showingShortcuts)
        return;
    // Stored before the signal, since directly connected slots read the getter while it is being
    // emitted.
    m_showingShortcuts = showing;
    emit showingShortcutsChanged();
}

void MessagesPaneShortcuts::setShowingEmoji(bool showing)
{
    if (showing == m_showingEmoji)
        return;
    m_showingEmoji = showing;
    emit showingEmojiChanged();
}

void MessagesPaneShortcuts::stepConversation(int step)
{
    // Without a pane the step is dropped. The pane is not owned and has to outlive this object.
    if (m_pane)
        m_pane->stepSelection(step);
}

} // namespace zarvo
