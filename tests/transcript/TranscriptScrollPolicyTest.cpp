/*
 * Runs the scroll policy's decision function over a table of starting states and checks the scroll
 * request and the follow-up state it returns. Each row pairs one event and one of two rule sets
 * with the state before, and the loop compares both halves of the decision, so a flag that is
 * wrongly kept or cleared fails even when the scroll itself is right. Every row starts from its
 * own state, so no result carries over to the next. A second test pins the text format of the key
 * built from the last row and three counts.
 */
#include "transcript/TranscriptScrollPolicy.h"

#include <gtest/gtest.h>

using namespace zarvo;
using Kind = TranscriptScrollRequest::Kind;
using Event = TranscriptScrollEvent;

namespace {

struct Case {
    const char *name;
    Event event;
    bool snapRules;
    TranscriptScrollState before;
    TranscriptScrollRequest request;
    TranscriptScrollState after;
};

// The defaults describe a settled transcript with nothing pending, so state(true) and state(false)
// differ only in whether the reader is near the bottom. An expected state written that short also
// asserts that the flags and the anchor are cleared.
TranscriptScrollState state(bool nearBottom, bool force = false, bool suppress = false,
    bool directSnap = false, bool settled = true, std::optional<QString> anchor = std::nullopt)
{
    TranscriptScrollState s;
    s.nearBottom = nearBottom;
    s.forceScrollOnNextBottomChange = force;
    s.suppressNextAutoScroll = suppress;
    s.pendingDirectSendBottomSnap = directSnap;
    s.initialBottomSnapCompleted = settled;
    s.pendingRestoreAnchorID = anchor;
    return s;
}

// Takes animated before rowID, while the braces fill the request with the row id first; keep the
// two orders apart when adding a field.
TranscriptScrollRequest request(
    Kind kind, bool animated = false, QString rowID = {}, bool firstSnapPending = false)
{
    return { kind, std::move(rowID), animated, firstSnapPending };
}

const QString kAnchor = QStringLiteral("msg-a");

TEST(TranscriptScrollPolicy, BothRuleSets)
{
    // The anchor outranks the other flags. Under the older rules it takes two render changes to
    // use up: state(true, false, true, false, true, kAnchor) scrolls to the anchor and drops it
    // but keeps the suppression, then state(true, false, true) scrolls nowhere and ends as
    // state(true).
    const Case cases[] = {
        // Snapping rules.
        { "opening jumps to the last row", Event::Appeared, true, state(true, false, false, false, false),
            request(Kind::LastRow), state(true, false, false, false, false) },
        { "a new row at the bottom is followed, animated once settled", Event::BottomRowChanged, true,
            state(true), request(Kind::LastRow, true), state(true) },
        { "before the first snap settles the follow jumps", Event::BottomRowChanged, true,
            state(true, false, false, false, false), request(Kind::LastRow, false),
            state(true, false, false, false, false) },
        { "a scrolled-up reader stays put", Event::BottomRowChanged, true, state(false), request(Kind::None),
            state(false) },
        { "a direct send is followed from anywhere and clears its flags", Event::BottomRowChanged, true,
            state(false, true, true, true), request(Kind::LastRow, true), state(false) },
        { "an older page keeps its anchor and nothing else", Event::BottomRowChanged, true,
            state(true, true, true, false, true, kAnchor), request(Kind::Anchor, false, kAnchor),
            state(true, true, true) },
        { "render changes alone do nothing", Event::RenderChanged, true,
            state(true, false, false, false, true, kAnchor), request(Kind::None),
            state(true, false, false, false, true, kAnchor) },
        // Older rules.
        { "opening pins the bottom and settles while pending", Event::Appeared, false,
            state(true, false, false, false, false), request(Kind::Bottom, false, {}, true),
            state(true, false, false, false, false) },
        { "every render change follows the bottom, even scrolled up", Event::RenderChanged, false,
            state(false), request(Kind::Bottom), state(false) },
        { "a direct send's reload animates once", Event::RenderChanged, false,
            state(false, false, false, true), request(Kind::Bottom, true), state(false) },
        { "an older page's anchor comes first and leaves the suppression", Event::RenderChanged, false,
            state(true, false, true, false, true, kAnchor), request(Kind::Anchor, false, kAnchor),
            state(true, false, true) },
        { "the change after the anchor does not scroll", Event::RenderChanged, false,
            state(true, false, true), request(Kind::None), state(true) },
        { "bottom-row changes alone do nothing", Event::BottomRowChanged, false, state(false, true),
            request(Kind::None), state(false, true) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TranscriptScrollPolicy::Decision d
            = TranscriptScrollPolicy::decide(c.event, c.snapRules, c.before);
        EXPECT_EQ(d.request, c.request);
        EXPECT_EQ(d.state, c.after);
    }
}

TEST(TranscriptScrollPolicy, BottomRowKeyNamesTheLastRowAndTheCounts)
{
    // An empty id becomes "none", and the counts follow the # in argument order, so a changed
    // count gives a new key even under the same last row.
    EXPECT_EQ(TranscriptScrollPolicy::bottomRowKey({}, 0, 0, 0), QStringLiteral("none#0-0-0"));
    EXPECT_EQ(TranscriptScrollPolicy::bottomRowKey(QStringLiteral("optimistic-x"), 12, 1, 2),
        QStringLiteral("optimistic-x#12-1-2"));
}

} // namespace
