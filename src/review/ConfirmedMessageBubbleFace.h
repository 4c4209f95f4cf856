#pragma once

#include "models/Draft.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace zarvo {

class Formatters;

// The texts and the platform of a sent staged draft's bubble, worked out from the draft as
// given. A draft without a platform draws as iMessage.
namespace ConfirmedMessageBubbleFace {

// "Sent " and the abbreviated relative phrase of `sent_at` seen from `now`; "Sent" when it is
// absent or does not parse.
[[nodiscard]] QString sentLabel(const Draft &draft, const Formatters &formatters, const QDateTime &now);
// The medium date and short time of `sent_at` ("Today", "Yesterday" in place of the date where
// they apply, reckoned from `now`, Formatters::dayAndTime); empty when it is absent or does not
// parse.
[[nodiscard]] QString absoluteSent(const Draft &draft, const Formatters &formatters, const QDateTime &now);
// "Sent message. " followed directly by the body.
[[nodiscard]] QString accessibleName(const Draft &draft);
[[nodiscard]] bool isWhatsApp(const Draft &draft);

// What the bubble view reads: id, body, sentLabel, absoluteSent, accessibleName, whatsApp.
[[nodiscard]] QVariantMap toVariant(const Draft &draft, const Formatters &formatters, const QDateTime &now);

} // namespace ConfirmedMessageBubbleFace
} // namespace zarvo
