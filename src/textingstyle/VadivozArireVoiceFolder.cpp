/*
 * Stores and loads the voice folder: one subfolder per profile with a fingerprint, a voice text
 * and a guide. Writers first pass through prepareFolder, then replace files one at a time and
 * report the first failure as a VadivozArireResult. Loaders list the subfolders, skip those
 * without a readable fingerprint and sort what remains. A profile's identity on loading is the id
 * inside its fingerprint, not the folder name.
 */
#include "textingstyle/VadivozArireVoiceFolder.h"

#include "conversations/ContactNameResolver.h"
#include "core/AtomicFile.h"
#include "core/JsonReader.h"
#include "core/RealFolder.h"
#include "core/RegularFile.h"
#include "textingstyle/VadivozArireGuideParsing.h"
#include "textingstyle/VadivozArirePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace zarvo::VadivozArireBuilder {

namespace {

// 4 MiB, or 4194304 bytes, passed to the readers as the largest file they should take.
constexpr qint64 kMaxProfileFileBytes = 4 * 1024 * 1024;
constexpr qint64 kMaxGuideFileBytes = 4 * 1024 * 1024;

using Written = VadivozArireResult<Done>;

// Wraps a message as a write error, so that each writer below fails in the same form.
Written failed(const QString &text)
{
    return Written::failure(VadivozArireError::writeFailed(text));
}

// The folder, created when missing, as long as neither it nor the voice root is a link.
std::optional<QString> prepareFolder(const QString &directory)
{
    // Returns the reason for a refusal; an empty optional means the folder is ready. The checks
    // come before mkpath because creating a path would follow a link.
    const QString root = VadivozArirePaths::voiceRoot();
    if (std::optional<QString> refusal = RealFolder::refusal(root))
        return refusal;
    if (std::optional<QString> refusal = RealFolder::refusal(directory))
        return refusal;
    if (!QDir().mkpath(directory))
        return QStringLiteral("Could not create the folder %1.").arg(directory);
    // Both are looked at again after the creation, so that a link put in place since the first
    // check is refused too.
    if (std::optional<QString> refusal = RealFolder::refusal(root))
        return refusal;
    if (std::optional<QString> refusal = RealFolder::refusal(directory))
        return refusal;
    return std::nullopt;
}

// Gives nothing when the file cannot be read or is not valid UTF-8, so callers never receive text
// with replacement characters put in by the decoder.
std::optional<QString> readText(const QString &path)
{
    const RegularFile::ReadResult read = RegularFile::read(path, kMaxGuideFileBytes);
    if (!read)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end of the file an error instead of a remainder
    // kept for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The QString type matters: decode() returns a lazy object, and the conversion runs on this
    // assignment. Only after it does hasError() say anything about the text.
    QString text = decoder.decode(*read.bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// An unreadable file, a document that is not an object and a failed strict decode all give the
// same empty result, which the loaders take as "no profile here".
std::optional<VadivozArireProfile> readProfile(const QString &folder)
{
    JsonCaps caps;
    caps.maxBytes = kMaxProfileFileBytes;
    caps.requireObject = true;
    const JsonReadResult read
        = JsonReader::readJsonFile(folder + QLatin1Char('/') + QLatin1String(VadivozArirePaths::kFingerprintFile), caps);
    if (!read)
        return std::nullopt;
    return VadivozArireProfile::decode(*read.value);
}

// The profile folders of the voice root in a fixed order; hidden entries and links skipped.
QStringList profileFolders()
{
    const QDir root(VadivozArirePaths::voiceRoot());
    if (!root.exists() || RealFolder::refusal(root.path()))
        return {};
    QStringList folders;
    // Sorting by name makes the scan repeatable, which matters because the stable sorts below keep
    // this order for full ties.
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
        folders.append(root.filePath(name));
    return folders;
}

} // namespace

// Largest sample first, then display name: 90 "Zoe" precedes 40 "Adam", which precedes 40 "Ben".
// The names compare by character code, not by locale, so capitals come before small letters.
void sortSummaries(QList<VadivozArireProfileSummary> &summaries)
{
    std::stable_sort(summaries.begin(), summaries.end(),
        [](const VadivozArireProfileSummary &a, const VadivozArireProfileSummary &b) {
            if (a.sampleSize != b.sampleSize)
                return a.sampleSize > b.sampleSize;
            return a.displayName < b.displayName;
        });
}

VadivozArireResult<Done> write(const VadivozArireProfile &profile, const QString &voice, const QString &directory)
{
    if (std::optional<QString> refusal = prepareFolder(directory))
        return failed(*refusal);
    // Encoding is finished before the first file is touched, so a profile that cannot be encoded
    // leaves the existing files as they were.
    const std::optional<QByteArray> encoded = profile.encodeFile();
    if (!encoded)
        return failed(QStringLiteral("The profile %1 holds a share that is not a number.").arg(profile.profile_id));
    const FileWriteResult fingerprint = AtomicFile::writeAtomically(
        directory + QLatin1Char('/') + QLatin1String(VadivozArirePaths::kFingerprintFile), *encoded);
    if (!fingerprint)
        return failed(fingerprint.error);
    // Each file is replaced on its own: if this second write fails, the new fingerprint stays. The
    // guide is not touched here.
    const FileWriteResult voiceFile = AtomicFile::writeAtomically(
        directory + QLatin1Char('/') + QLatin1String(VadivozArirePaths::kVoiceFile), voice.toUtf8());
    if (!voiceFile)
        return failed(voiceFile.error);
    return Written::success({});
}

VadivozArireResult<Done> writeGuide(const QString &profileID, const QString &markdown)
{
    // The id becomes a folder name, so it is checked before any path is built from it. "base" is
    // let through by name because profileDirectory gives it its own folder.
    if (profileID != QLatin1String("base") && !VadivozArireGuideParsing::isSafeProfileID(profileID))
        return failed(QStringLiteral("The profile id \"%1\" cannot name a folder.").arg(profileID));
    const QString directory = VadivozArirePaths::profileDirectory(profileID);
    if (std::optional<QString> refusal = prepareFolder(directory))
        return failed(*refusal);
    const FileWriteResult guide = AtomicFile::writeAtomically(
        directory + QLatin1Char('/') + QLatin1String(VadivozArirePaths::kGuideFile), markdown.toUtf8());
    if (!guide)
        return failed(guide.error);
    return Written::success({});
}

// Stops at the first failure and returns it; guides written before that stay on disk. QHash has no
// fixed order, so which ones those are can vary between runs. An empty hash succeeds.
VadivozArireResult<Done> writeGuides(const QHash<QString, QString> &guides)
{
    for (auto it = guides.constBegin(); it != guides.constEnd(); ++it) {
        Written written = writeGuide(it.key(), it.value());
        if (!written.ok())
            return written;
    }
    return Written::success({});
}

LoadedProfiles loadProfilesFromDisk()
{
    LoadedProfiles loaded;
    for (const QString &folder : profileFolders()) {
        const std::optional<VadivozArireProfile> profile = readProfile(folder);
        if (!profile)
            continue;
        const QFileInfo fingerprint(folder + QLatin1Char('/') + QLatin1String(VadivozArirePaths::kFingerprintFile));
        const QDateTime modified = fingerprint.lastModified().toUTC();
        // Keeps the newest fingerprint time among the profiles that decoded; folders skipped above
        // do not count, and with no valid time the value stays unset.
        if (modified.isValid() && (!loaded.modifiedAt || *loaded.modifiedAt < modified))
            loaded.modifiedAt = modified;

        // The base profile is kept whole, the others only as summaries. Should two folders carry
        // the id "base", the later one in name order wins.
        if (profile->profile_id == QLatin1String("base")) {
            loaded.base = *profile;
        } else {
            const ContactNameResolver names = ContactNameResolver::load();
            // The prefix of the stored id picks the list: "type-work" goes to types, any other id
            // to specific. Missing handles are passed to the name lookup as an empty list.
            VadivozArireProfileSummary summary;
            summary.id = profile->profile_id;
            summary.displayName = names.resolveProfileDisplayName(
                profile->display_name, profile->participant_handles.value_or(QStringList()));
            summary.scope = profile->scope;
            summary.sampleSize = profile->sample_size;
            summary.windowStart = profile->window_start;
            summary.windowEnd = profile->window_end;
            summary.medianLength = profile->length.median;
            (summary.id.startsWith(QLatin1String("type-")) ? loaded.types : loaded.specific).append(summary);
        }

        // The guide comes first, and the voice file stands in when the guide is missing or
        // unreadable. With neither, the profile is still listed but has no entry in guides.
        std::optional<QString> guide = readText(folder + QLatin1Char('/') + QLatin1String(VadivozArirePaths::kGuideFile));
        if (!guide)
            guide = readText(folder + QLatin1Char('/') + QLatin1String(VadivozArirePaths::kVoiceFile));
        if (guide)
            loaded.guides.insert(profile->profile_id, *guide);
    }
    sortSummaries(loaded.specific);
    sortSummaries(loaded.types);
    return loaded;
}

// Gives the complete profiles where loadProfilesFromDisk gives summaries. Display names stay as
// stored, without contact-name resolution, so ties can sort differently there.
QList<VadivozArireProfile> loadFullProfilesFromDisk()
{
    QList<VadivozArireProfile> profiles;
    for (const QString &folder : profileFolders()) {
        if (std::optional<VadivozArireProfile> profile = readProfile(folder))
            profiles.append(std::move(*profile));
    }
    std::stable_sort(profiles.begin(), profiles.end(), [](const VadivozArireProfile &a, const VadivozArireProfile &b) {
        const bool aBase = a.profile_id == QLatin1String("base");
        const bool bBase = b.profile_id == QLatin1String("base");
        // Exactly one of the two being the base decides at once, whatever the sample sizes. When
        // both or neither are, the order is that of sortSummaries, which keeps the comparison
        // consistent.
        if (aBase != bBase)
            return aBase;
        if (a.sample_size != b.sample_size)
            return a.sample_size > b.sample_size;
        return a.display_name < b.display_name;
    });
    return profiles;
}

} // namespace zarvo::VadivozArireBuilder
