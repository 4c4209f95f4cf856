/*
 * Keeps the set of sent draft ids in a JSON file and recovers what it can from a damaged one.
 * Reading streams the text through a SAX collector rather than building a document, so ids seen
 * before a syntax error survive it. Writing first reads the file at the path again, because a
 * damaged one must be moved aside before it is replaced.
 */
#include "scheduling/ScheduledSentMarkers.h"

#include "core/AppStoragePaths.h"
#include "core/AtomicFile.h"
#include "core/CorruptFile.h"
#include "core/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace zarvo::ScheduledSentMarkers {

namespace {

// Collects the strings directly inside the top-level array and stops at the first syntax
// error, so a cut file gives what was written before the cut. Anything else at the top level,
// and every nested value, marks the file as damaged.
class MarkerCollector final : public nlohmann::json_sax<nlohmann::json> {
public:
    QSet<QString> ids;
    bool damaged = false;

    bool null() override { return other(); }
    bool boolean(bool) override { return other(); }
    bool number_integer(number_integer_t) override { return other(); }
    bool number_unsigned(number_unsigned_t) override { return other(); }
    bool number_float(number_float_t, const string_t &) override { return other(); }
    bool binary(binary_t &) override { return other(); }
    bool string(string_t &value) override
    {
        // Depth 1 is directly inside the outermost container. From ["a",["b"],"c"] the ids a and c
        // are kept, b at depth 2 is not, and the file counts as damaged.
        if (m_depth == 1)
            ids.insert(QString::fromStdString(value));
        else
            damaged = true;
        return true;
    }
    bool start_object(std::size_t) override { return open(); }
    bool key(string_t &) override { return true; }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override
    {
        if (m_depth == 0)
            m_sawArray = true;
        return open();
    }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override
    {
        // Returning false ends the parse but leaves the ids gathered so far in place.
        damaged = true;
        return false;
    }

    bool sawArray() const { return m_sawArray; }

private:
    static constexpr int kMaxDepth = 64;

    bool other()
    {
        damaged = true;
        return true;
    }
    bool open()
    {
        // Only the outermost container may open without damage; one opened inside it is a nested
        // value.
        if (m_depth >= 1)
            damaged = true;
        // The 65th nested level returns false, which stops the parse and makes sax_parse report
        // failure.
        return ++m_depth <= kMaxDepth;
    }
    bool close()
    {
        --m_depth;
        return true;
    }

    int m_depth = 0;
    bool m_sawArray = false;
};

} // namespace

QString defaultPath()
{
    return QDir(AppStoragePaths::realOrrinDataFolder()).filePath(QString::fromLatin1(kFileName));
}

Contents readContents(const QString &path)
{
    const RegularFile::ReadResult file = RegularFile::read(path, kMaxFileBytes);
    // Only a missing file is a clean empty start; other read errors count as damage, so write
    // moves the file aside instead of overwriting it.
    if (!file)
        return { {}, file.error->kind != RegularFile::ErrorKind::NotFound };
    MarkerCollector collector;
    // The final true asks for strict parsing: text after the closing bracket is an error too.
    const bool parsed = nlohmann::json::sax_parse(file.bytes->constData(),
        file.bytes->constData() + file.bytes->size(), &collector, nlohmann::json::input_format_t::json, true);
    // sawArray catches a top level that parses but isn't an array, such as an object. A plain []
    // gives no ids and no damage.
    return { collector.ids, collector.damaged || !parsed || !collector.sawArray() };
}

bool write(const QString &path, const QSet<QString> &ids, const QDateTime &now)
{
    // AtomicFile would make a missing folder; this file must not.
    struct stat folder { };
    const QByteArray parent = QFile::encodeName(QFileInfo(path).path());
    // stat follows symbolic links, so a link to a folder is accepted.
    if (::stat(parent.constData(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return false;
    if (readContents(path).damaged && !CorruptFile::moveAside(path, now))
        return false;
    nlohmann::json array = nlohmann::json::array();
    for (const QString &id : ids)
        array.push_back(id.toStdString());
    return bool(AtomicFile::writeJsonAtomically(path, array, JsonLayout::Compact));
}

} // namespace zarvo::ScheduledSentMarkers
