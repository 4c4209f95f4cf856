#pragma once

#include "platform/Defaults.h"

#include <QSettings>
#include <memory>

namespace zarvo {

// Defaults kept by QSettings in one JSON file, which keeps the value types (a stored false
// reads back as a boolean, not as the text "false"). Each change is written through at once.
// A file that cannot be read is moved aside as "<name>.corrupt-<stamp>" before anything new
// is written; corruptFilePath() then names it.
class QSettingsDefaults final : public Defaults {
public:
    // "<config>/zarvo/defaults.json", where <config> is AppStoragePaths::configFolder(): inside
    // the storage home when LUMARO_HOME is set, else $XDG_CONFIG_HOME or ~/.config.
    static QString defaultFilePath();

    explicit QSettingsDefaults(const QString &filePath = defaultFilePath());
    ~QSettingsDefaults() override;

    std::optional<QVariant> value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    QStringList keys(const QString &prefix = {}) const override;

    QString filePath() const { return m_path; }
    std::optional<QString> corruptFilePath() const { return m_corruptPath; }

    // The QSettings format that reads and writes the JSON file.
    static QSettings::Format jsonFormat();

private:
    QString m_path;
    std::optional<QString> m_corruptPath;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace zarvo
