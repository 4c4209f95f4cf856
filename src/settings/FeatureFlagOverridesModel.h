#pragma once

#include "preferences/LMRFeatureFlag.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <optional>

namespace zarvo {

class FeatureFlagStore;
class RelativeTimeTicker;

// The developer card of Settings: every remote feature flag with the value in force and where it
// comes from, a three-way local override per flag, the remote refresh and the build line. Reads
// and edits the run's FeatureFlagStore only; the last fetch's age ("Fetched 5 min. ago") is told
// again on each beat of the ticker that finds it reading differently. Main thread.
class FeatureFlagOverridesModel : public QObject {
    Q_OBJECT
    // One map per flag, in the flags' order: key, title, description, on, valueLine, choice
    // ("default", "on" or "off").
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool canRefresh READ canRefresh NOTIFY fetchChanged)
    Q_PROPERTY(QString lastFetchDescription READ lastFetchDescription NOTIFY fetchChanged)
    Q_PROPERTY(QString buildLine READ buildLine CONSTANT)

public:
    enum class Choice { useDefault, on, off };

    // buildLine: the application's version and build stamp as the footer shows them. Without a
    // ticker the fetch line ages only with the store's next change.
    FeatureFlagOverridesModel(FeatureFlagStore &store, QString buildLine,
        RelativeTimeTicker *ticker = nullptr, QObject *parent = nullptr);

    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] bool canRefresh() const;
    [[nodiscard]] QString lastFetchDescription() const;
    [[nodiscard]] QString buildLine() const { return m_buildLine; }

    // "default", "on" or "off"; anything else does nothing.
    Q_INVOKABLE void setChoice(const QString &key, const QString &choice);
    Q_INVOKABLE void refresh();

    // The override as a choice and back.
    [[nodiscard]] static Choice choiceFor(std::optional<bool> override);
    [[nodiscard]] static std::optional<bool> overrideFor(Choice choice);
    [[nodiscard]] static QString toString(Choice choice);
    [[nodiscard]] static std::optional<Choice> choiceFromString(const QString &raw);
    // The card's sentence about a flag.
    [[nodiscard]] static QString description(LMRFeatureFlag flag);
    // "on · override", "off · default", ...
    [[nodiscard]] QString valueLine(LMRFeatureFlag flag) const;

    // "Zarvo <version> · <build stamp>".
    [[nodiscard]] static QString makeBuildLine(const QString &appVersion, const QString &buildStamp);

signals:
    void rowsChanged();
    void fetchChanged();

private:
    FeatureFlagStore &m_store;
    QString m_buildLine;
};

} // namespace zarvo
