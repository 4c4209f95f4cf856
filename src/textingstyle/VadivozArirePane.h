#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace zarvo {

class Clipboard;
class DraftHandoff;
class RelativeTimeTicker;
class UrlOpener;
class VadivozArireController;

// The state of the Texting Style pane beyond the controller's: the primer and editor sheets,
// the hand-off notice, and the texts the pane shows. Main thread only; the pane's QML only
// draws what this gives and calls its actions.
class VadivozArirePane : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *controller READ controllerObject CONSTANT)
    Q_PROPERTY(bool showingPrimer READ showingPrimer NOTIFY showingPrimerChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    Q_PROPERTY(QString editingProfileID READ editingProfileID NOTIFY editingChanged)
    Q_PROPERTY(QString editingTitle READ editingTitle NOTIFY editingChanged)
    Q_PROPERTY(QString editingMarkdown READ editingMarkdown NOTIFY editingChanged)
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(bool noticeIsWarning READ noticeIsWarning NOTIFY noticeChanged)
    Q_PROPERTY(QString providerName READ providerName NOTIFY providerChanged)

public:
    struct Dependencies {
        VadivozArireController &controller;
        DraftHandoff *handoff = nullptr;
        Clipboard *clipboard = nullptr;
        UrlOpener *opener = nullptr;
        // Each beat of the ticker tells the controller's "Updated 5 min. ago" again when its words
        // changed; none: it moves with the next change of the status.
        RelativeTimeTicker *ticker = nullptr;
    };

    explicit VadivozArirePane(Dependencies dependencies, QObject *parent = nullptr);

    QObject *controllerObject() const;
    bool showingPrimer() const { return m_showingPrimer; }
    bool editing() const { return m_editing; }
    QString editingProfileID() const { return m_editingProfileID; }
    QString editingTitle() const { return m_editingTitle; }
    QString editingMarkdown() const { return m_editingMarkdown; }
    bool hasNotice() const { return !m_noticeText.isEmpty(); }
    QString noticeText() const { return m_noticeText; }
    bool noticeIsWarning() const { return m_noticeIsWarning; }
    QString providerName() const;

    // The pane came on screen: the primer opens by itself when a key can serve the texting
    // style and no base profile exists yet.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void openPrimer();
    Q_INVOKABLE void closePrimer();
    // Closes the primer, then starts a run.
    Q_INVOKABLE void generateFromPrimer();
    Q_INVOKABLE void edit(const QString &profileID, const QString &title);
    Q_INVOKABLE void closeEditor();
    // Writes the guide exactly as edited and reloads; a failure shows in the status. The
    // editor closes either way.
    Q_INVOKABLE void saveEdit(const QString &profileID, const QString &markdown);
    Q_INVOKABLE void bringToClaude();
    Q_INVOKABLE void bringToCodex();
    // Copies the any-assistant prompt, concealed from clipboard histories; never cleared by a
    // timer.
    Q_INVOKABLE void copyStylePrompt();
    Q_INVOKABLE void openAISettings();
    Q_INVOKABLE void revealFiles();

    Q_INVOKABLE QString percent(double share) const;
    Q_INVOKABLE QString shortDate(const QString &iso) const;
    Q_INVOKABLE QString scopeLabel(const QString &scope) const;
    // The cleaned preview of a profile's guide; empty when it has none (the pane shows its
    // placeholder then).
    Q_INVOKABLE QString guidePreview(const QString &profileID, const QString &fallbackTitle) const;
    Q_INVOKABLE QString textingStylePrompt(const QString &assistant) const;

signals:
    void showingPrimerChanged();
    void editingChanged();
    void noticeChanged();
    void providerChanged();
    // Settings should bring its AI section into view, then the console show Settings.
    void aiSettingsRequested();

private:
    void keysChanged();
    void setNotice(const QString &text, bool warning);

    Dependencies m_deps;
    bool m_showingPrimer = false;
    bool m_editing = false;
    QString m_editingProfileID;
    QString m_editingTitle;
    QString m_editingMarkdown;
    QString m_noticeText;
    bool m_noticeIsWarning = false;
    bool m_couldGenerate = false;
};

} // namespace zarvo
