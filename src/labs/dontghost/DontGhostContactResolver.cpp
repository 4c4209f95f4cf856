/*
 * Reduces handles and names to comparable keys and looks up contact names by them. load fills the
 * map from the side file, and resolve finds a name through canonical, so the file's keys must
 * already be in canonical form because they are stored as read. contactIdentityKey builds on the
 * same canonical form to tell names from handles.
 */
#include "labs/dontghost/DontGhostContactResolver.h"

#include "core/JsonReader.h"

namespace zarvo {

namespace {

constexpr qint64 kMaxContactsBytes = 32LL * 1024 * 1024;

// isNumber covers every Unicode number character, not just 0 to 9, and such characters are kept
// unconverted.
QString digitsOf(QStringView text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isNumber())
            digits.append(c);
    return digits;
}

// Decomposing splits an accented letter into its base and marks, the marks are dropped, and the
// rest is recomposed and folded: "José" and "JOSE" both become "jose".
QString foldedName(const QString &name)
{
    const QString decomposed = name.normalized(QString::NormalizationForm_D);
    QString kept;
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing
            && c.category() != QChar::Mark_SpacingCombining)
            kept.append(c);
    return kept.normalized(QString::NormalizationForm_C).toCaseFolded().toLower();
}

} // namespace

DontGhostContactResolver DontGhostContactResolver::load(const QString &path)
{
    JsonCaps caps;
    caps.maxBytes = kMaxContactsBytes;
    // The member lookup below relies on the root being an object.
    caps.requireObject = true;
    const JsonReadResult read = JsonReader::readJsonFile(path, caps);
    if (!read)
        return {};
    const auto handles = read.value->find("handles");
    if (handles == read.value->end() || !handles->is_object())
        return {};
    QHash<QString, QString> names;
    for (auto it = handles->begin(); it != handles->end(); ++it) {
        // A single value that is not a string empties the whole map.
        if (!it.value().is_string())
            return {};
        names.insert(QString::fromStdString(it.key()), QString::fromStdString(it.value().get<std::string>()));
    }
    return DontGhostContactResolver(std::move(names));
}

QString DontGhostContactResolver::canonical(const QString &handle)
{
    const QString trimmed = handle.trimmed();
    QString digits;
    const qsizetype at = trimmed.indexOf(QLatin1Char('@'));
    if (at >= 0 && trimmed.endsWith(QLatin1String("@s.whatsapp.net"))) {
        digits = digitsOf(QStringView(trimmed).left(at));
    } else if (at >= 0) {
        return trimmed.toLower();
    } else {
        digits = digitsOf(trimmed);
    }
    // Dropping the front makes a number match with or without its country code: +1 555 010 0199
    // and 555 010 0199 both give 5550100199. Numbers of nine digits or fewer are compared whole.
    return digits.size() > 9 ? digits.right(10) : digits;
}

std::optional<QString> DontGhostContactResolver::resolve(const QString &handle) const
{
    if (m_names.isEmpty())
        return std::nullopt;
    const QString key = canonical(handle);
    if (key.isEmpty())
        return std::nullopt;
    const auto it = m_names.constFind(key);
    if (it == m_names.constEnd())
        return std::nullopt;
    const QString name = it->trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QString contactIdentityKey(const QString &displayName, const QString &handle)
{
    const QString name = displayName.trimmed();
    // A display name with an "@" or any digit has a non-empty canonical form and so does not count
    // as a name: "Ann 2" is keyed by its handle.
    if (name.isEmpty() || !DontGhostContactResolver::canonical(name).isEmpty()) {
        const QString canonical = DontGhostContactResolver::canonical(handle);
        // A handle with neither digits nor "@" has an empty canonical form, so its own text is
        // used: "Support" gives "handle:support".
        return QStringLiteral("handle:") + (canonical.isEmpty() ? handle.trimmed().toLower() : canonical);
    }
    return QStringLiteral("name:") + foldedName(name);
}

} // namespace zarvo
