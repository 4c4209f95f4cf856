#pragma once

#include <QString>
#include <QStringList>

namespace zarvo {

// A local, deterministic guess that a sender is a business (delivery and ride services,
// banks, airlines, clinics, verification codes, short codes, automated e-mail), from the
// handle alone or from the handle and the conversation's name. Safe on any thread.
namespace BusinessFilter {

// The lower-case business words and names looked for, as whole words, in a name.
extern const QStringList nameTokens;

// Short codes (3 to 6 number characters), North American toll-free numbers, short-code
// WhatsApp ids and automated e-mail senders.
[[nodiscard]] bool looksLikeBusinessHandle(const QString &handle);

// The handle test, else whether the name holds one of `nameTokens` as a whole word, in any
// letter case.
[[nodiscard]] bool looksLikeBusiness(const QString &handle, const QString &name);

} // namespace BusinessFilter
} // namespace zarvo
