/*
 * Turns handles and stored conversation names into labels fit to show, using names read from a
 * JSON side file. Every lookup goes through canonicalHandle, so the file's keys must already be in
 * that form; loading stores them as they are. resolvedLabels builds the participants' labels,
 * resolveProfileDisplayName picks among them and the stored name, and promptSafeDisplayName puts a
 * last check on that choice.
 */
#include "conversations/ContactNameResolver.h"

#include "core/AppStoragePaths.h"
#include "core/RegularFile.h"
#include "services/ContactAvatarStore.h"

#include <QSet>

#include <nlohmann/json.hpp>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace zarvo {

namespace {

constexpr qint64 kMaxContactsFileBytes = 64 * 1024 * 1024;
// Shared by isNameLike and looksLikeHandle so both draw the same line: four number characters
// still pass as a name, five make a handle.
constexpr int kMaxNameLikeDigits = 4;

int numberCount(const QString &text)
{
    int count = 0;
    for (const char32_t c : text.toUcs4())
        count += QChar::isNumber(c) ? 1 : 0;
    return count;
}

// Expects a label that is already trimmed, as resolvedLabels supplies; a leading space would hide
// a "+".
bool isNameLike(const QString &label)
{
    return !label.contains(QLatin1Char('@')) && !label.startsWith(QLatin1Char('+'))
        && numberCount(label) <= kMaxNameLikeDigits;
}

// Labels that fold to the same text (case and accents ignored, as the current locale sees
// them) share one key: the collation key at primary strength.
class LabelFolding {
public:
    LabelFolding()
    {
        UErrorCode status = U_ZERO_ERROR;
        // The C and POSIX locales collate ASCII by code point, every letter case its own primary
        // weight: fold as the root locale does there.
        icu::Locale locale = icu::Locale::getDefault();
        if (qstrcmp(locale.getVariant(), "POSIX") == 0 || qstrcmp(locale.getLanguage(), "c") == 0
            || qstrlen(locale.getLanguage()) == 0)
            locale = icu::Locale::getRoot();
        m_collator.reset(icu::Collator::createInstance(locale, status));
        // Without a collator, `key` falls back to plain case folding, which still joins "ANNA" and
        // "Anna" but keeps accented spellings apart.
        if (U_FAILURE(status))
            m_collator.reset();
        else
            m_collator->setStrength(icu::Collator::PRIMARY);
    }

    QByteArray key(const QString &label) const
    {
        if (!m_collator)
            return label.toCaseFolded().toUtf8();
        const icu::UnicodeString text(
            reinterpret_cast<const char16_t *>(label.utf16()), int32_t(label.size()));
        QByteArray bytes(256, Qt::Uninitialized);
        // ICU returns the full length the key needs even when the buffer is too small. A key of
        // 300 bytes therefore reports 300 on the first call, and the second call fills a buffer of
        // that size.
        int32_t length
            = m_collator->getSortKey(text, reinterpret_cast<uint8_t *>(bytes.data()), int32_t(bytes.size()));
        if (length > bytes.size()) {
            bytes.resize(length);
            length = m_collator->getSortKey(
                text, reinterpret_cast<uint8_t *>(bytes.data()), int32_t(bytes.size()));
        }
        // Cuts off the unused tail, whose uninitialised bytes would make equal labels compare as
        // different.
        bytes.resize(length);
        return bytes;
    }

private:
    std::unique_ptr<icu::Collator> m_collator;
};

} // namespace

QString ContactNameResolver::sideFilePath()
{
    return AppStoragePaths::contactsSideFile();
}

ContactNameResolver ContactNameResolver::load()
{
    return loadFile(sideFilePath());
}

ContactNameResolver ContactNameResolver::loadFile(const QString &path)
{
    const RegularFile::ReadResult read = RegularFile::read(path, kMaxContactsFileBytes);
    if (!read)
        return {};
    // With exceptions off, malformed text yields a discarded value, which fails the object test
    // below like any other wrong top level.
    const nlohmann::json document = nlohmann::json::parse(
        read.bytes->constBegin(), read.bytes->constEnd(), nullptr, /*allow_exceptions=*/false);
    if (!document.is_object())
        return {};
    const auto handles = document.find("handles");
    if (handles == document.end() || !handles->is_object())
        return {};
    QHash<QString, QString> names;
    for (const auto &[key, value] : handles->items()) {
        // One value that is not a string rejects the whole file, rather than leaving a partly
        // filled resolver.
        if (!value.is_string())
            return {};
        names.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    }
    return ContactNameResolver(std::move(names));
}

std::optional<QString> ContactNameResolver::canonicalHandle(const QString &handle)
{
    const QString trimmed = handle.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The contact keys agree on every handle but WhatsApp group ids, which carry no person
    // there; here they key on their lower-case form like any other "@" handle.
    if (trimmed.endsWith(QLatin1String(ContactAvatarStore::kWhatsAppGroupSuffix)))
        return trimmed.toLower();
    return ContactAvatarStore::canonicalKey(trimmed);
}

std::optional<QString> ContactNameResolver::name(const QString &handle) const
{
    const std::optional<QString> key = canonicalHandle(handle);
    if (!key)
        return std::nullopt;
    const auto found = m_names.constFind(*key);
    if (found == m_names.constEnd())
        return std::nullopt;
    // Returned as stored, untrimmed and possibly blank, so the callers here trim it and check for
    // empty.
    return *found;
}

bool ContactNameResolver::looksLikeHandle(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.contains(QLatin1Char('@')) || trimmed.startsWith(QLatin1Char('+'))
        || numberCount(trimmed) > kMaxNameLikeDigits;
}

QString ContactNameResolver::compactLabel(const QStringList &labels, int maxVisible)
{
    // A negative limit counts as zero, and zero gives an empty label even when there are labels.
    // Five labels with a limit of 2 give "A, B +3".
    const qsizetype shown = std::min<qsizetype>(labels.size(), std::max(0, maxVisible));
    if (shown == 0)
        return {};
    QString label = labels.mid(0, shown).join(QStringLiteral(", "));
    if (labels.size() > shown)
        label += QStringLiteral(" +") + QString::number(labels.size() - shown);
    return label;
}

QStringList ContactNameResolver::resolvedLabels(const QStringList &handles) const
{
    QStringList labels;
    for (const QString &handle : handles) {
        QString label;
        if (const std::optional<QString> known = name(handle))
            label = known->trimmed();
        // Also reached when the contact is known but its name is blank.
        if (label.isEmpty())
            label = handle.trimmed();
        if (!label.isEmpty())
            labels.append(label);
    }
    // A collator is costly to make: only two labels or more can repeat one another.
    if (labels.size() < 2)
        return labels;
    const LabelFolding folding;
    QSet<QByteArray> seen;
    QStringList distinct;
    for (const QString &label : std::as_const(labels)) {
        // Compares folded keys but keeps the label as written: "José" followed by "jose" normally
        // leaves just "José".
        const QByteArray key = folding.key(label);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        distinct.append(label);
    }
    return distinct;
}

QString ContactNameResolver::resolveProfileDisplayName(
    const QString &storedName, const QStringList &participantHandles) const
{
    const QString trimmed = storedName.trimmed();
    // The placeholder needs its own test, because "Conversation 7" has a single digit and would
    // pass as a name. A stored name refused here is not lost; it can still be returned near the
    // end.
    if (!trimmed.isEmpty() && !looksLikeHandle(trimmed)
        && !trimmed.startsWith(QStringLiteral("Conversation ")))
        return trimmed;

    // Participants without a contact name are labelled by their handle, so phone numbers and
    // e-mail addresses are filtered out here. The "+N" of the result therefore counts only
    // name-like labels, not all participants.
    QStringList nameLike;
    for (const QString &label : resolvedLabels(participantHandles)) {
        if (isNameLike(label))
            nameLike.append(label);
    }
    if (!nameLike.isEmpty())
        return compactLabel(nameLike, 2);

    QStringList named;
    // The stored name may itself be a list of handles. Pieces without a contact are skipped, and
    // repeated names are not folded here as they are in resolvedLabels.
    for (const QString &piece : trimmed.split(QLatin1Char(','))) {
        const QString handle = piece.trimmed();
        if (handle.isEmpty())
            continue;
        if (const std::optional<QString> known = name(handle)) {
            const QString contact = known->trimmed();
            if (!contact.isEmpty())
                named.append(contact);
        }
    }
    if (!named.isEmpty())
        return compactLabel(named, 2);
    if (!trimmed.isEmpty())
        return trimmed;
    return QStringLiteral("Conversation");
}

QString ContactNameResolver::promptSafeDisplayName(const QString &storedName,
    const std::optional<QStringList> &participantHandles, const QString &fallback) const
{
    const QString resolved
        = resolveProfileDisplayName(storedName, participantHandles.value_or(QStringList()));
    // The resolved name can still be a raw handle when no contact was found, and this check holds
    // it back. A placeholder such as "Conversation 7" passes and is returned in place of the
    // fallback.
    if (!resolved.isEmpty() && !looksLikeHandle(resolved))
        return resolved;
    return fallback;
}

} // namespace zarvo
