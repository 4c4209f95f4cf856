#pragma once

#include "models/Draft.h"
#include "models/DraftList.h"
#include "models/Platform.h"

#include <QList>

#include <QString>
#include <optional>

namespace zarvo {

// How the text of a composer maps onto the draft that autosaves it.
class ComposerAutosavePolicy {
public:
    struct Action {
        enum class Kind { None, Create, Update, Discard };
        Kind kind = Kind::None;
        QString id; // Update, Discard
        QString body; // Create, Update: the trimmed text

        static Action none() { return {}; }
        static Action create(const QString &body) { return { Kind::Create, {}, body }; }
        static Action update(const QString &id, const QString &body) { return { Kind::Update, id, body }; }
        static Action discard(const QString &id) { return { Kind::Discard, id, {} }; }
        bool operator==(const Action &) const = default;
    };

    // Trimmed text and no draft: create; a draft whose body is the trimmed text: nothing;
    // another draft: update it. Blank text: discard the draft, or nothing without one.
    [[nodiscard]] static Action action(const QString &body, const std::optional<Draft> &existing);

    // The source of the drafts that keep a composer's unsent text.
    static constexpr const char *kSource = "Zarvo composer";

    // The unsent autosave draft of one person and transport: the first in list order whose
    // handle has the given handle's contact key (the lower-cased handle when it has none). Two
    // numbers that share their last ten digits but are written in full with different country
    // codes are different people: one never gets the other's text.
    [[nodiscard]] static std::optional<Draft> findDraft(
        const DraftList &drafts, Platform platform, const QString &handle);
};

} // namespace zarvo
