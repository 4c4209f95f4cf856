#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

namespace zarvo {

// The line under a bubble as the bubble view takes it: a caption supplied by the embedder (a
// delivered or read line with a time), or the WhatsApp double tick. Views take it as a map
// {"kind": "text" | "whatsappTicks", "text": ...}; fromRecord() converts any receipt record with
// a `kind` (Text or WhatsAppTicks) and a `text`, such as the transcript's own receipt value,
// without this library depending on it.
struct BubbleReceiptLine {
    enum class Kind { Text, WhatsAppTicks };

    Kind kind = Kind::Text;
    QString text; // only for Text

    static BubbleReceiptLine caption(QString text)
    {
        return BubbleReceiptLine { Kind::Text, std::move(text) };
    }
    static BubbleReceiptLine whatsappTicks() { return BubbleReceiptLine { Kind::WhatsAppTicks, QString() }; }

    bool operator==(const BubbleReceiptLine &) const = default;

    template <typename Receipt> [[nodiscard]] static BubbleReceiptLine fromRecord(const Receipt &receipt)
    {
        if (receipt.kind == Receipt::Kind::WhatsAppTicks)
            return whatsappTicks();
        return caption(receipt.text);
    }

    [[nodiscard]] QVariantMap toVariant() const;
    // A map as above; anything else (no map, an unknown kind) is no receipt.
    [[nodiscard]] static std::optional<BubbleReceiptLine> fromVariant(const QVariant &value);
};

// "text" or "whatsappTicks".
[[nodiscard]] QString toString(BubbleReceiptLine::Kind kind);

} // namespace zarvo
