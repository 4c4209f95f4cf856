/*
 * Guesses from text alone whether a sender is a business. looksLikeBusiness tries the handle first
 * and matches the name against one large pattern only when the handle gives no sign. The handle
 * test takes three cases in order, namely WhatsApp user ids, other handles with an "@", and
 * everything else, which is judged by its number characters. The toll-free codes, e-mail fragments
 * and compiled pattern are function-local statics, built on first use and only read afterwards.
 */
#include "conversations/BusinessFilter.h"

#include "conversations/WhatsAppHandle.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zarvo::BusinessFilter {

// Each entry is matched literally and without regard to case, so order and overlap do not change
// the verdict: "bank" already covers "bank of america". The list is an ordinary namespace-scope
// object, so the name test must not run from another file's static initialiser, where the list may
// not be built yet.
const QStringList nameTokens = {
    QStringLiteral("doordash"),
    QStringLiteral("door dash"),
    QStringLiteral("ubereats"),
    QStringLiteral("uber"),
    QStringLiteral("lyft"),
    QStringLiteral("amazon"),
    QStringLiteral("instacart"),
    QStringLiteral("grubhub"),
    QStringLiteral("postmates"),
    QStringLiteral("shipt"),
    QStringLiteral("ups"),
    QStringLiteral("fedex"),
    QStringLiteral("usps"),
    QStringLiteral("dhl"),
    QStringLiteral("bank"),
    QStringLiteral("chase"),
    QStringLiteral("wells fargo"),
    QStringLiteral("bank of america"),
    QStringLiteral("amex"),
    QStringLiteral("american express"),
    QStringLiteral("paypal"),
    QStringLiteral("venmo"),
    QStringLiteral("capital one"),
    QStringLiteral("billing"),
    QStringLiteral("receipt"),
    QStringLiteral("invoice"),
    QStringLiteral("payment"),
    QStringLiteral("mortgage"),
    QStringLiteral("insurance"),
    QStringLiteral("geico"),
    QStringLiteral("state farm"),
    QStringLiteral("alert"),
    QStringLiteral("alerts"),
    QStringLiteral("verification"),
    QStringLiteral("verify"),
    QStringLiteral("otp"),
    QStringLiteral("security code"),
    QStringLiteral("verification code"),
    QStringLiteral("your code"),
    QStringLiteral("do not reply"),
    QStringLiteral("no reply"),
    QStringLiteral("noreply"),
    QStringLiteral("donotreply"),
    QStringLiteral("notification"),
    QStringLiteral("notifications"),
    QStringLiteral("unsubscribe"),
    QStringLiteral("airbnb"),
    QStringLiteral("vrbo"),
    QStringLiteral("delta"),
    QStringLiteral("united"),
    QStringLiteral("southwest"),
    QStringLiteral("jetblue"),
    QStringLiteral("american airlines"),
    QStringLiteral("marriott"),
    QStringLiteral("hilton"),
    QStringLiteral("reservation"),
    QStringLiteral("booking"),
    QStringLiteral("one medical"),
    QStringLiteral("medical"),
    QStringLiteral("clinic"),
    QStringLiteral("pharmacy"),
    QStringLiteral("cvs"),
    QStringLiteral("walgreens"),
    QStringLiteral("dentist"),
    QStringLiteral("dental"),
    QStringLiteral("doctor"),
    QStringLiteral("hospital"),
    QStringLiteral("urgent care"),
    QStringLiteral("healthcare"),
    QStringLiteral("kaiser"),
    QStringLiteral("labcorp"),
    QStringLiteral("quest diagnostics"),
    QStringLiteral("appointment"),
    QStringLiteral("salon"),
    QStringLiteral("spa"),
    QStringLiteral("support"),
    QStringLiteral("customer service"),
    QStringLiteral("tech support"),
    QStringLiteral("warranty"),
    QStringLiteral("verizon"),
    QStringLiteral("t-mobile"),
    QStringLiteral("comcast"),
    QStringLiteral("xfinity"),
    QStringLiteral("spectrum"),
};

namespace {

// North American toll-free area codes.
bool isTollFreeAreaCode(std::u32string_view code)
{
    // The views point at string literals, which live as long as the program, so keeping them in a
    // static is fine.
    static const std::array<std::u32string_view, 7> codes
        = { U"800", U"833", U"844", U"855", U"866", U"877", U"888" };
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Fragments that mark an automated e-mail sender; the last is the domain RCS business agents
// send from.
const QStringList &noReplyEmailTokens()
{
    // These are matched as plain substrings anywhere in the address, domain included, so "alert"
    // also covers "alerts". Entries must be lower case, because the handle is lowered before the
    // search and the comparison is case-sensitive.
    static const QStringList tokens = {
        QStringLiteral("no-reply"),
        QStringLiteral("noreply"),
        QStringLiteral("no_reply"),
        QStringLiteral("donotreply"),
        QStringLiteral("do-not-reply"),
        QStringLiteral("notifications"),
        QStringLiteral("notification"),
        QStringLiteral("alerts"),
        QStringLiteral("alert"),
        QStringLiteral("support"),
        QStringLiteral("billing"),
        QStringLiteral("receipt"),
        QStringLiteral("receipts"),
        QStringLiteral("info@"),
        QStringLiteral("hello@"),
        QStringLiteral("mailer"),
        QStringLiteral("no.reply"),
        QStringLiteral("account-update"),
        QStringLiteral("rbm.goog"),
    };
    return tokens;
}

// Compiled once, on first use (thread-safe static initialisation); none when the pattern
// cannot be compiled.
const std::optional<QRegularExpression> &nameRegex()
{
    static const std::optional<QRegularExpression> regex = []() -> std::optional<QRegularExpression> {
        QStringList escaped;
        escaped.reserve(nameTokens.size());
        // Escaping keeps characters such as the hyphen in "t-mobile" literal, whatever a later
        // entry contains.
        for (const QString &token : nameTokens)
            escaped.append(QRegularExpression::escape(token));
        // The word boundaries make "ups" match "UPS Store" but not "Groups", and "spa" not match
        // "Spain". With Unicode properties on, accented and other non-ASCII letters count as word
        // characters too; otherwise "spa" would be found inside "spaß".
        QRegularExpression pattern(
            QStringLiteral("\\b(") + escaped.join(QLatin1Char('|')) + QStringLiteral(")\\b"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        if (!pattern.isValid())
            return std::nullopt;
        // Compiles the pattern now, inside the guarded initialisation, so later matches do not
        // bear that cost.
        pattern.optimize();
        return pattern;
    }();
    return regex;
}

// The characters Unicode classes as numbers, in order, as whole code points (so a digit
// outside the Basic Multilingual Plane counts once).
std::u32string numberCharacters(QStringView text)
{
    // Spaces, "+", brackets and letters drop out, so differently formatted numbers give the same
    // string. Unicode's number class is wider than the decimal digits: a character such as "½" is
    // counted as well.
    std::u32string numbers;
    for (uint codePoint : text.toUcs4()) {
        if (QChar::isNumber(char32_t(codePoint)))
            numbers.push_back(char32_t(codePoint));
    }
    return numbers;
}

// Used both for plain handles and for the user part of WhatsApp ids, so a change to the range
// affects both.
bool isShortCode(const std::u32string &numbers)
{
    return numbers.size() >= 3 && numbers.size() <= 6;
}

} // namespace

bool looksLikeBusinessHandle(const QString &raw)
{
    // Normalised once here; the suffix, fragment and number tests below all work on this trimmed,
    // lower-case form.
    const QString handle = raw.trimmed().toLower();

    // This must come before the general "@" case, since these ids contain an "@" as well. The
    // length of the number alone decides: a five-digit user part is a business, a full phone
    // number is not, and toll-free codes are not considered.
    if (WhatsAppHandle::hasUserIdSuffix(handle)) {
        // Only the part before the "@" is counted, so nothing in the suffix can add to the number.
        const QStringView user = QStringView(handle).left(handle.indexOf(QLatin1Char('@')));
        return isShortCode(numberCharacters(user));
    }

    if (handle.contains(QLatin1Char('@'))) {
        for (const QString &token : noReplyEmailTokens()) {
            if (handle.contains(token))
                return true;
        }
        // An address without a known fragment ends here, so digits in an e-mail address are never
        // taken for a short code.
        return false;
    }

    const std::u32string numbers = numberCharacters(handle);
    if (isShortCode(numbers))
        return true;
    // For "+1 800 555 0100" the numbers are "18005550100": eleven characters with a leading 1, and
    // the three after it are "800", a toll-free code. The same number written without the 1 has
    // ten characters and falls through to false.
    if (numbers.size() == 11 && numbers.front() == U'1')
        return isTollFreeAreaCode(std::u32string_view(numbers).substr(1, 3));
    return false;
}

bool looksLikeBusiness(const QString &handle, const QString &name)
{
    if (looksLikeBusinessHandle(handle))
        return true;
    const std::optional<QRegularExpression> &regex = nameRegex();
    // Without a compiled pattern the name test answers no, and the handle test alone decides.
    return regex && regex->match(name).hasMatch();
}

} // namespace zarvo::BusinessFilter
