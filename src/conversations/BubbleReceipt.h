#pragma once

#include <QString>

namespace zarvo {

// The receipt line under an outgoing transcript bubble: a text ("Delivered", "Read 3:42 PM"),
// or WhatsApp's tick marks, which the bubble draws itself. A plain value.
struct BubbleReceipt {
    enum class Kind { Text, WhatsAppTicks };

    Kind kind = Kind::Text;
    // The line shown; empty for the tick marks.
    QString text;

    [[nodiscard]] static BubbleReceipt textLine(QString line) { return { Kind::Text, std::move(line) }; }
    [[nodiscard]] static BubbleReceipt whatsappTicks() { return { Kind::WhatsAppTicks, QString() }; }

    bool operator==(const BubbleReceipt &) const = default;
};

} // namespace zarvo
