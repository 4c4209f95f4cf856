#pragma once

#include "aiusage/AIUsageEvent.h"
#include "aiusage/AIUsageBudget.h"
#include "aiusage/AIUsageSummary.h"
#include "preferences/AILab.h"
#include "preferences/VadivozArireProvider.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace zarvo {

class AIUsageLedger;
class LabModelPreferences;

// The "AI usage & costs" block of the Settings pane: this month's spend on the user's own keys,
// the monthly cap and its switch, the spend by feature, cheaper default models per feature, and
// the latest calls. Keeps nothing but the text typed into the cap field; every figure is
// recomputed from the ledger and the model preferences whenever either changes, and every edit
// goes to them. Main thread only.
class AIUsageSettingsSection final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasEvents READ hasEvents NOTIFY changed)
    Q_PROPERTY(QString callCountText READ callCountText NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(bool showsCapProgress READ showsCapProgress NOTIFY changed)
    Q_PROPERTY(double capProgress READ capProgress NOTIFY changed)
    Q_PROPERTY(bool capReached READ capReached NOTIFY changed)
    Q_PROPERTY(QString capCaption READ capCaption NOTIFY changed)
    Q_PROPERTY(QString caveat READ caveat NOTIFY changed)
    Q_PROPERTY(bool hasCap READ hasCap NOTIFY changed)
    Q_PROPERTY(bool enforce READ enforce WRITE setEnforce NOTIFY changed)
    Q_PROPERTY(QString budgetNote READ budgetNote NOTIFY changed)
    Q_PROPERTY(QVariantList breakdown READ breakdown NOTIFY changed)
    Q_PROPERTY(QVariantList downgrades READ downgrades NOTIFY changed)
    Q_PROPERTY(QVariantList recentCalls READ recentCalls NOTIFY changed)
    Q_PROPERTY(QString capText READ capText WRITE setCapText NOTIFY capTextChanged)

public:
    static constexpr int kRecentCallRows = 8;

    // One cheaper-model hint; at most one per lab.
    struct Downgrade {
        AILab lab;
        VadivozArireProvider provider;
        QString recommendedModelID;
        int savingsPct = 0;

        bool operator==(const Downgrade &) const = default;
    };

    // Applies a hint: chooses the model for the lab and vendor (in the application the key
    // controls' model selection, which checks it against the offered models and shows it on the
    // AI keys card).
    using UseModel = std::function<void(const QString &modelID, AILab lab, VadivozArireProvider provider)>;

    // `preferences` may be null: then there are no hints. Without `useModel` a hint is stored
    // straight into the preferences.
    AIUsageSettingsSection(AIUsageLedger &ledger, LabModelPreferences *preferences, UseModel useModel = {},
        QObject *parent = nullptr);

    // The figures, recomputed on each call.
    [[nodiscard]] AIUsageMonthSummary summary() const;
    [[nodiscard]] QList<Downgrade> downgradeSuggestions() const;

    [[nodiscard]] bool hasEvents() const;
    [[nodiscard]] QString callCountText() const;
    [[nodiscard]] QString totalText() const;
    [[nodiscard]] bool showsCapProgress() const;
    [[nodiscard]] double capProgress() const;
    [[nodiscard]] bool capReached() const;
    [[nodiscard]] QString capCaption() const;
    [[nodiscard]] QString caveat() const;
    [[nodiscard]] bool hasCap() const;
    [[nodiscard]] bool enforce() const;
    [[nodiscard]] QString budgetNote() const;
    // {name, detail, cost} per feature, highest cost first.
    [[nodiscard]] QVariantList breakdown() const;
    // {lab, provider, modelID, text, saving} per hint, in lab order.
    [[nodiscard]] QVariantList downgrades() const;
    // {id, feature, model, status, tokens, cost} for the newest eight events of any month.
    [[nodiscard]] QVariantList recentCalls() const;

    [[nodiscard]] QString capText() const { return m_capText; }
    void setCapText(const QString &text);

    // Return or "Set": blanks or "$" alone remove the cap; a number above 0 (C-locale form,
    // the whole text) is stored as typed; anything else puts the stored cap back in the field.
    Q_INVOKABLE void commitCap();
    Q_INVOKABLE void removeCap();
    Q_INVOKABLE void clearHistory();
    void setEnforce(bool enforce);
    Q_INVOKABLE void useSuggestion(int index);
    // The field shows the stored cap: "25" for a whole amount, "12.50" otherwise, empty for none.
    Q_INVOKABLE void syncCapText();

    // The section's text formats.
    [[nodiscard]] static QString usdText(double usd);
    [[nodiscard]] static QString compactTokens(qint64 tokens);
    [[nodiscard]] static QString shortModel(const QString &modelID);
    [[nodiscard]] static QString costLabel(const AIUsageEvent &event);
    [[nodiscard]] static QString estimateCaveat(qint64 estimatedCount, qint64 unknownPriceCount);
    [[nodiscard]] static QString thresholdLabel(const QList<double> &thresholds);
    [[nodiscard]] static QString budgetNote(const AIUsageBudget &budget);
    [[nodiscard]] static QString capFieldText(std::optional<double> cap);
    // The cap the field's text asks for: none for "remove", a value, or a refusal.
    struct CapEntry {
        enum class Kind { Remove, Set, Invalid } kind = Kind::Invalid;
        double value = 0;
    };
    [[nodiscard]] static CapEntry parseCapText(const QString &text);

signals:
    void changed();
    void capTextChanged();

private:
    void ledgerChanged();

    AIUsageLedger &m_ledger;
    LabModelPreferences *m_preferences = nullptr;
    UseModel m_useModel;
    QString m_capText;
    std::optional<double> m_lastCap;
};

} // namespace zarvo
