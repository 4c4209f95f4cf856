/*
 * Works out which scroll answers an event and how the scroll state changes, without touching a
 * view. decide() leaves the state it is given alone and returns the next one beside the request,
 * so the caller has to store it, or flags meant for one use would act again. With snapRules on,
 * changes of the bottom row drive the scrolling and render changes are ignored; with it off, it is
 * the other way round.
 */
#include "transcript/TranscriptScrollPolicy.h"

namespace zarvo::TranscriptScrollPolicy {

namespace {

// The caller must have checked that an anchor is pending, since it is read unconditionally.
// Clearing it in the returned state makes the restore happen once.
Decision anchor(TranscriptScrollState state)
{
    TranscriptScrollRequest request;
    request.kind = TranscriptScrollRequest::Kind::Anchor;
    request.rowID = *state.pendingRestoreAnchorID;
    state.pendingRestoreAnchorID.reset();
    return { state, request };
}

Decision bottom(TranscriptScrollState state, bool animated)
{
    TranscriptScrollRequest request;
    request.kind = TranscriptScrollRequest::Kind::Bottom;
    request.animated = animated;
    request.firstSnapPending = !state.initialBottomSnapCompleted;
    return { state, request };
}

} // namespace

Decision decide(TranscriptScrollEvent event, bool snapRules, const TranscriptScrollState &state)
{
    switch (event) {
    case TranscriptScrollEvent::Appeared:
        if (snapRules) {
            TranscriptScrollRequest request;
            request.kind = TranscriptScrollRequest::Kind::LastRow;
            return { state, request };
        }
        return bottom(state, false);
    case TranscriptScrollEvent::BottomRowChanged: {
        if (!snapRules)
            return { state, {} };
        // A pending anchor goes before following the bottom, and the other flags stay set for the
        // next change.
        if (state.pendingRestoreAnchorID)
            return anchor(state);
        TranscriptScrollState next = state;
        // Taken from the old flags before they are cleared; they are used up even when no scroll
        // follows.
        const bool follow = state.forceScrollOnNextBottomChange || state.nearBottom;
        next.forceScrollOnNextBottomChange = false;
        next.suppressNextAutoScroll = false;
        next.pendingDirectSendBottomSnap = false;
        if (!follow)
            return { next, {} };
        TranscriptScrollRequest request;
        request.kind = TranscriptScrollRequest::Kind::LastRow;
        request.animated = state.initialBottomSnapCompleted;
        return { next, request };
    }
    case TranscriptScrollEvent::RenderChanged: {
        if (snapRules)
            return { state, {} };
        if (state.pendingRestoreAnchorID)
            return anchor(state);
        TranscriptScrollState next = state;
        // Uses up one change only, and leaves a pending direct-send snap for the next one.
        if (state.suppressNextAutoScroll) {
            next.suppressNextAutoScroll = false;
            return { next, {} };
        }
        next.pendingDirectSendBottomSnap = false;
        // The flag is read from `state` because `next` has already lost it.
        return bottom(next, state.pendingDirectSendBottomSnap);
    }
    }
    return { state, {} };
}

QString bottomRowKey(const QString &lastRowID, qsizetype messages, qsizetype drafts, qsizetype optimistic)
{
    // Row "a" with 3 messages, 1 draft and 0 optimistic rows gives "a#3-1-0"; an empty transcript
    // gives "none#0-0-0".
    return (lastRowID.isEmpty() ? QStringLiteral("none") : lastRowID) + QLatin1Char('#')
        + QString::number(messages) + QLatin1Char('-') + QString::number(drafts) + QLatin1Char('-')
        + QString::number(optimistic);
}

} // namespace zarvo::TranscriptScrollPolicy
