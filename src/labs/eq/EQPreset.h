#pragma once

#include "labs/eq/EQPresetCategory.h"

#include <QList>
#include <QString>

namespace zarvo {

// One question a report can answer. `prompt` holds the placeholder "{person}" exactly once.
struct EQPreset {
    QString id; // lower-case hyphenated slug, the identity
    QString title;
    QString prompt;
    EQPresetCategory category = EQPresetCategory::Connection;

    bool operator==(const EQPreset &) const = default;

    static constexpr const char *kPersonPlaceholder = "{person}";

    // The 19 presets in their fixed order.
    [[nodiscard]] static const QList<EQPreset> &all();
    // Those of one category, in the order of all().
    [[nodiscard]] static QList<EQPreset> presets(EQPresetCategory category);
    // The preset of that id, else the first one.
    [[nodiscard]] static EQPreset byID(const QString &id);
    // Every "{person}" replaced by `name`.
    [[nodiscard]] static QString filledIn(const QString &prompt, const QString &name);
};

} // namespace zarvo
