#pragma once

#include "messages/VideoLink.h"
#include "models/ContextMessage.h"
#include "models/Platform.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>
#include <vector>

namespace zarvo {

// What a transcript bubble shows for a message, apart from drawing: its sender label, whether it
// has a text bubble, its video links, its time text, its look and its spoken label.
class ContextBubblePolicy {
public:
    // The four looks of a text bubble.
    enum class Style { OutgoingIMessage, OutgoingWhatsApp, IncomingIMessage, IncomingWhatsApp };

    static constexpr double kMaxBubbleWidth = 430;
    static constexpr double kMinSideGap = 30;
    static constexpr double kCornerRadius = 18;
    static constexpr double kReactionInset = 12; // space above a bubble with reactions

    [[nodiscard]] static Style style(bool fromMe, Platform platform);

    // The sender's name, else the handle, else "Unknown".
    [[nodiscard]] static QString senderLabel(const ContextMessage &message);
    // Only for incoming messages, when the embedder asks for it.
    [[nodiscard]] static bool showsSenderLabel(const ContextMessage &message, bool showSender);
    // The body as drawn: without the object replacement characters that stand in it for its
    // attachments (the attachments are drawn themselves), trimmed where one was taken out.
    [[nodiscard]] static QString bodyText(const ContextMessage &message);
    // Whether the message draws a text bubble: any text, blanks included, once the attachment
    // placeholders are taken out.
    [[nodiscard]] static bool hasTextBubble(const ContextMessage &message);

    // The video links of the body; the detector runs only when the lowercased body names one of
    // the two video sites.
    [[nodiscard]] static std::vector<VideoLink> videoLinks(const ContextMessage &message);

    // The time of the message for its time line, help tag and spoken label: the short time for
    // today, "MMM d, h:mm AP" within the year of `now`, with the year otherwise.
    [[nodiscard]] static QString timestamp(const QDateTime &date, const QDateTime &now,
        const QTimeZone &zone = QTimeZone::systemTimeZone(), const QLocale &locale = QLocale());

    // "You" or the sender, the body or "empty message", the reactions, the time; joined with ", ".
    [[nodiscard]] static QString accessibilityLabel(const ContextMessage &message, const QDateTime &now,
        const QTimeZone &zone = QTimeZone::systemTimeZone(), const QLocale &locale = QLocale());

    // The time line carries the double tick for the user's own WhatsApp messages.
    [[nodiscard]] static bool timeLineHasTicks(bool fromMe, Platform platform);
};

[[nodiscard]] QString toString(ContextBubblePolicy::Style style);

} // namespace zarvo
