#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

namespace zarvo {

// The line under a bubble: a caption supplied by the embedder (a delivered or read line with a
// time), or the WhatsApp double tick. Views take it as a map {"kind": "text" | "whatsappTicks",
// "text": ...}, so that any record with a kind and a text converts to it without this library
// knowing that record.
struct BubbleReceipt {
    enum class Kind { Text, WhatsAppTicks };

    Kind kind = Kind::Text;
    QString text; // only for Text

    static BubbleReceipt caption(QString text) { return BubbleReceipt { Kind::Text, std::move(text) }; }
    static BubbleReceipt whatsappTicks() { return BubbleReceipt { Kind::WhatsAppTicks, QString() }; }

    bool operator==(const BubbleReceipt &) const = default;

    [[nodiscard]] QVariantMap toVariant() const;
    // A map as above; anything else (no map, an unknown kind) is no receipt.
    [[nodiscard]] static std::optional<BubbleReceipt> fromVariant(const QVariant &value);
};

// "text" or "whatsappTicks".
[[nodiscard]] QString toString(BubbleReceipt::Kind kind);

} // namespace zarvo
