/*
 * Decides what a contact avatar and its badges show, from plain values and without any state. The
 * monogram is built by splitting the title into words, taking the first grapheme of up to two of
 * them and checking that the result holds a letter. The remaining rules are direct choices on the
 * platform, the service name or the appearance.
 */
#include "design/ContactAvatarPolicy.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace zarvo {

namespace {

bool isSeparator(QChar c)
{
    return c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('_');
}

QString firstGrapheme(const QString &text)
{
    if (text.isEmpty())
        return {};
    // A plain left(1) could cut a surrogate pair or drop a combining accent; the boundary finder
    // returns the end of the whole visible character.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return end <= 0 ? text.left(1) : text.left(end);
}

bool hasLetter(const QString &text)
{
    // Goes by code points, so letters stored as surrogate pairs count too.
    for (const char32_t code : text.toUcs4()) {
        if (QChar::isLetter(code))
            return true;
    }
    return false;
}

} // namespace

QString ContactAvatarPolicy::monogram(const QString &title)
{
    QStringList words;
    QString current;
    for (const QChar c : title) {
        if (isSeparator(c)) {
            if (!current.isEmpty())
                words.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The last word has no separator after it and is added here.
    if (!current.isEmpty())
        words.append(current);

    QStringList initials;
    for (const QString &word : words) {
        if (initials.size() == 2)
            break;
        initials.append(firstGrapheme(word).toUpper());
    }
    // Reached for an empty title or one made of separators alone: "--" gives "-".
    if (initials.isEmpty())
        return firstGrapheme(title).toUpper();
    const QString joined = initials.join(QString());
    // "Anna-Maria Smith" gives "AM" and "7 Eleven" gives "7E", but "24 7" has no letter in "27"
    // and gives just "2".
    return hasLetter(joined) ? joined : initials.front();
}

bool ContactAvatarPolicy::showsPhoto(bool isGroup, bool hasPhoto)
{
    return !isGroup && hasPhoto;
}

bool ContactAvatarPolicy::showsPlatformBadge(Platform platform)
{
    return platform == Platform::WhatsApp;
}

QColor ContactAvatarPolicy::monogramGradientTop(bool dark)
{
    return dark ? QColor::fromRgbF(0.46f, 0.49f, 0.53f) : QColor::fromRgbF(0.71f, 0.74f, 0.78f);
}

QColor ContactAvatarPolicy::monogramGradientBottom(bool dark)
{
    return dark ? QColor::fromRgbF(0.36f, 0.39f, 0.43f) : QColor::fromRgbF(0.56f, 0.60f, 0.65f);
}

std::optional<QString> ContactAvatarPolicy::serviceLabel(const std::optional<QString> &serviceName)
{
    if (!serviceName)
        return std::nullopt;
    // The upper-cased copy is also the result, so "sms" is shown as "SMS".
    const QString upper = serviceName->toUpper();
    if (upper == QLatin1String("SMS") || upper == QLatin1String("RCS"))
        return upper;
    return std::nullopt;
}

QString ContactAvatarPolicy::platformBadgeAccessibilityLabel(Platform platform)
{
    return displayName(platform) + QStringLiteral(" draft");
}

QString ContactAvatarPolicy::platformBadgeSymbol(Platform platform)
{
    return platform == Platform::WhatsApp ? QStringLiteral("circle.fill") : QStringLiteral("message.fill");
}

} // namespace zarvo
