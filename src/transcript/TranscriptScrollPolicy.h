#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// The scroll state a transcript keeps between its changes.
struct TranscriptScrollState {
    // The row that stood first before an older page came in; brought back to the top once.
    std::optional<QString> pendingRestoreAnchorID;
    // The next change of the last row is followed even when the reader has scrolled up.
    bool forceScrollOnNextBottomChange = false;
    // An older page came in: the next change does not follow the bottom (older rules).
    bool suppressNextAutoScroll = false;
    // A direct send's reload came in: the next follow animates (older rules).
    bool pendingDirectSendBottomSnap = false;
    // The bottom marker is on screen.
    bool nearBottom = true;
    // The first snap to the bottom has settled.
    bool initialBottomSnapCompleted = false;

    bool operator==(const TranscriptScrollState &) const = default;
};

enum class TranscriptScrollEvent {
    Appeared, // the transcript's scroll view appeared
    RenderChanged, // anything drawn in the transcript changed
    BottomRowChanged, // the last row or the number of rows of a kind changed
};

// One scroll the view runs on its next turn.
struct TranscriptScrollRequest {
    enum class Kind {
        None,
        LastRow, // the last row's bottom at the viewport's bottom
        Bottom, // the bottom marker at the viewport's bottom, settled again while the first snap is pending
        Anchor, // `rowID`'s top at the viewport's top, never animated
    };
    Kind kind = Kind::None;
    QString rowID;
    bool animated = false;
    // Bottom: the first snap was still pending when the scroll was asked for.
    bool firstSnapPending = false;

    bool operator==(const TranscriptScrollRequest &) const = default;
};

// How a transcript scrolls. Two rule sets: the snapping rules (the default) follow the last row
// only when the reader is at the bottom or has just sent, and keep an older page's anchor; the
// older rules keep the view pinned to the bottom and follow every change.
namespace TranscriptScrollPolicy {

struct Decision {
    TranscriptScrollState state;
    TranscriptScrollRequest request;
};

[[nodiscard]] Decision decide(
    TranscriptScrollEvent event, bool snapRules, const TranscriptScrollState &state);

// The text whose change runs the bottom rule: the last row's id (or "none"), "#", and the numbers
// of visible messages, inline drafts and optimistic messages joined by "-".
[[nodiscard]] QString bottomRowKey(
    const QString &lastRowID, qsizetype messages, qsizetype drafts, qsizetype optimistic);

} // namespace TranscriptScrollPolicy
} // namespace zarvo
