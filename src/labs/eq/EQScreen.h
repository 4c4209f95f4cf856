#pragma once

#include "labs/eq/EQPerson.h"
#include "labs/eq/EQPreset.h"
#include "labs/eq/EQRelationshipType.h"
#include "preferences/EQContextDepth.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace zarvo {

class Clipboard;
class EQController;
class RelativeTimeTicker;
class VadivozArireKeychain;

// The state of the reflection-report screen and every value its views show: the chosen
// person, relationship, depth, question and category, the people search, the texts of the
// header, privacy note, prompt card, preview and report panels. It owns no work of its own:
// loads and runs go to the controller. Main thread only.
class EQScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *controller READ controllerObject CONSTANT)
    // Screen state.
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(qint64 selectedPersonID READ selectedPersonIDValue NOTIFY selectionChanged)
    Q_PROPERTY(QString relationshipType READ relationshipTypeText WRITE setRelationshipType NOTIFY choicesChanged)
    Q_PROPERTY(QString customRelationship READ customRelationship WRITE setCustomRelationship NOTIFY choicesChanged)
    Q_PROPERTY(QString contextDepth READ contextDepthText WRITE setContextDepth NOTIFY choicesChanged)
    Q_PROPERTY(QString selectedPresetID READ selectedPresetID WRITE selectPreset NOTIFY presetChanged)
    Q_PROPERTY(QString presetCategory READ presetCategoryText WRITE setPresetCategory NOTIFY choicesChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    // Derived values.
    Q_PROPERTY(QVariantList filteredPeople READ filteredPeopleList NOTIFY peopleViewChanged)
    Q_PROPERTY(bool hasSelectedPerson READ hasSelectedPerson NOTIFY peopleViewChanged)
    Q_PROPERTY(QString selectedPersonName READ selectedPersonName NOTIFY peopleViewChanged)
    Q_PROPERTY(QString personLabel READ personLabel NOTIFY peopleViewChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY peopleViewChanged)
    Q_PROPERTY(QString promptLine READ promptLine NOTIFY promptViewChanged)
    Q_PROPERTY(QVariantList presetRows READ presetRows NOTIFY promptViewChanged)
    Q_PROPERTY(QVariantList categoryTabs READ categoryTabs NOTIFY choicesChanged)
    Q_PROPERTY(QStringList relationshipOptions READ relationshipOptions CONSTANT)
    Q_PROPERTY(QStringList depthOptions READ depthOptions CONSTANT)
    Q_PROPERTY(QStringList focusChips READ focusChips CONSTANT)
    Q_PROPERTY(bool showsCustomRelationship READ showsCustomRelationship NOTIFY choicesChanged)
    Q_PROPERTY(QString effectiveRelationship READ effectiveRelationship NOTIFY choicesChanged)
    Q_PROPERTY(QString contextLine READ contextLine NOTIFY choicesChanged)
    Q_PROPERTY(QString depthNote READ depthNote NOTIFY choicesChanged)
    Q_PROPERTY(QString costLine READ costLine NOTIFY keyStateChanged)
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY keyStateChanged)
    Q_PROPERTY(QString privacyText READ privacyText NOTIFY keyStateChanged)
    Q_PROPERTY(bool canGenerate READ canGenerate NOTIFY generateStateChanged)
    Q_PROPERTY(QString generateLabel READ generateLabel NOTIFY generateStateChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY generateStateChanged)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY statusChanged)
    Q_PROPERTY(QVariantList previewRows READ previewRows NOTIFY previewChanged)
    Q_PROPERTY(QString report READ report NOTIFY reportChanged)
    Q_PROPERTY(QString reportRichText READ reportRichText NOTIFY reportChanged)

public:
    struct Dependencies {
        EQController *controller = nullptr; // required
        const VadivozArireKeychain *keychain = nullptr; // none: no key is saved
        Clipboard *clipboard = nullptr; // none: Copy does nothing
        // On each beat the status line's "Updated 5 min. ago" and the people rows' ages are told
        // again when their words changed; none: they move with the next change.
        RelativeTimeTicker *ticker = nullptr;
    };

    static constexpr int kPreviewRows = 6;

    explicit EQScreen(Dependencies dependencies, QObject *parent = nullptr);

    EQController &controller() const { return *m_deps.controller; }
    QObject *controllerObject() const;

    // --- State ---
    std::optional<qint64> selectedPersonID() const { return m_selectedPersonID; }
    bool hasSelection() const { return m_selectedPersonID.has_value(); }
    qint64 selectedPersonIDValue() const { return m_selectedPersonID.value_or(-1); }
    EQRelationshipType relationshipType() const { return m_relationshipType; }
    QString relationshipTypeText() const;
    void setRelationshipType(const QString &raw);
    void setRelationshipType(EQRelationshipType type);
    const QString &customRelationship() const { return m_customRelationship; }
    void setCustomRelationship(const QString &text);
    EQContextDepth contextDepth() const { return m_contextDepth; }
    QString contextDepthText() const;
    void setContextDepth(const QString &raw);
    void setContextDepth(EQContextDepth depth);
    const QString &selectedPresetID() const { return m_selectedPresetID; }
    EQPresetCategory presetCategory() const { return m_presetCategory; }
    QString presetCategoryText() const;
    void setPresetCategory(const QString &raw);
    const QString &search() const { return m_search; }
    void setSearch(const QString &text);

    // --- Derived ---
    std::optional<EQPerson> selectedPerson() const;
    EQPreset selectedPreset() const { return EQPreset::byID(m_selectedPresetID); }
    QString effectiveRelationship() const;
    QList<EQPerson> filteredPeople() const;
    [[nodiscard]] static QList<EQPerson> filtered(const QList<EQPerson> &people, const QString &search);
    QVariantList filteredPeopleList() const;
    bool hasSelectedPerson() const { return selectedPerson().has_value(); }
    QString selectedPersonName() const;
    QString personLabel() const;
    QString heading() const;
    // The question sent: the preset's prompt with the chosen person's name ("{person}" kept
    // when none is chosen).
    QString question() const;
    // The question as the screen shows it under the presets: with no person chosen, "them" in the
    // person's place (as in the preset rows), never the raw placeholder.
    QString promptLine() const;
    QVariantList presetRows() const;
    QVariantList categoryTabs() const;
    QStringList relationshipOptions() const;
    QStringList depthOptions() const;
    QStringList focusChips() const;
    bool showsCustomRelationship() const { return m_relationshipType == EQRelationshipType::Other; }
    QString contextLine() const;
    QString depthNote() const;
    QString costLine() const;
    bool hasKey() const;
    QString privacyText() const;
    bool canGenerate() const;
    QString generateLabel() const;
    bool isBusy() const;
    QString statusLabel() const;
    QVariantList previewRows() const;
    QString report() const;
    QString reportRichText() const;

    // --- Actions ---
    // The screen came into view: hands over nothing new but reloads people when there are none.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void selectPerson(qint64 id);
    Q_INVOKABLE void selectPreset(const QString &id);
    Q_INVOKABLE void generate();
    Q_INVOKABLE void copyReport();
    // Reads the key store again, so a key saved in Settings shows on the next draw.
    Q_INVOKABLE void recheckKey();

signals:
    void selectionChanged();
    void choicesChanged();
    void presetChanged();
    void searchChanged();
    void peopleViewChanged();
    void promptViewChanged();
    void keyStateChanged();
    void generateStateChanged();
    void statusChanged();
    void previewChanged();
    void reportChanged();

private:
    Dependencies m_deps;
    std::optional<qint64> m_selectedPersonID;
    EQRelationshipType m_relationshipType = EQRelationshipType::Friend;
    QString m_customRelationship;
    EQContextDepth m_contextDepth = EQContextDepth::ThreadArc;
    QString m_selectedPresetID = QStringLiteral("better-friend");
    EQPresetCategory m_presetCategory = EQPresetCategory::Connection;
    QString m_search;
};

} // namespace zarvo
