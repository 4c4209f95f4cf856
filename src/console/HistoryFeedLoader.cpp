/*
 * Turns sent drafts, two send audits, an MCP activity log and per-transport witness files into
 * rows of one type, then merges them by date. Each source has a function of its own that returns
 * an empty list when its input cannot be opened or decoded. The log readers go through tailBytes,
 * validUtf8 and lines, then a decode function that rejects a line lacking a required member.
 * load() fixes the order: it collects the ids of sent drafts first, because both audit readers
 * skip them, and reads the activity log before the witness files, which are checked against its
 * rows.
 */
#include "console/HistoryFeedLoader.h"

#include "core/JsonReader.h"
#include "core/SqliteDatabase.h"
#include "core/SystemClock.h"
#include "core/UniqueFd.h"
#include "design/Formatters.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::HistoryFeedLoader {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

// One decoded line or file: the members named in the record, read by type.
struct RawRecord {
    // Stays empty for a witness file, where the transport is known from the file name instead.
    QString transport;
    QString tool;
    // Kept beside the parsed date because the row ids are built from it.
    QString ts; // as written: the text, or the decimal of a numeric time
    QDateTime date;
    std::optional<qint64> pid;
    std::optional<QString> chatdbAccess;
    // Filled by decodeAudit, like the three members below; decodeActivity leaves them empty.
    QString draftId;
    QString toHandle;
    QString bodySha256;
    QString service;
};

// The size cap equals the one used for reading tails, so a line taken from such a tail stays
// within it.
std::optional<nlohmann::json> parseObject(QByteArrayView bytes)
{
    JsonCaps caps;
    caps.maxBytes = kTailBytes;
    caps.maxDepth = 16;
    caps.requireObject = true;
    JsonReadResult result = JsonReader::parse(bytes, caps);
    if (!result)
        return std::nullopt;
    return std::move(*result.value);
}

// A required text member; false when missing, null or of another type.
bool requiredText(const nlohmann::json &object, const char *key, QString &out)
{
    // Null fails is_string() too, so get() below is not reached with a type it would throw on.
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return false;
    out = QString::fromStdString(it->get<std::string>());
    return true;
}

// An optional member: absent or null is fine, another type makes the record unreadable.
bool optionalText(const nlohmann::json &object, const char *key, std::optional<QString> &out)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return true;
    if (!it->is_string())
        return false;
    out = QString::fromStdString(it->get<std::string>());
    return true;
}

// Absent and null leave out unset and still count as success. Text, fractions and numbers above
// the qint64 maximum return false, which makes the caller drop the record.
bool optionalInteger(const nlohmann::json &object, const char *key, std::optional<qint64> &out)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return true;
    // The JSON library stores non-negative integers as unsigned and is_number_integer() is true
    // for them as well, so this test must come first. Otherwise the range check would be skipped
    // and a huge value could turn negative.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v > std::uint64_t(std::numeric_limits<qint64>::max()))
            return false;
        out = qint64(v);
        return true;
    }
    if (!it->is_number_integer())
        return false;
    out = it->get<std::int64_t>();
    return true;
}

// An MCP activity line or a witness file (`transport` required only for the activity log).
std::optional<RawRecord> decodeActivity(QByteArrayView bytes, bool needsTransport)
{
    const auto object = parseObject(bytes);
    if (!object)
        return std::nullopt;
    RawRecord r;
    if (needsTransport && !requiredText(*object, "transport", r.transport))
        return std::nullopt;
    if (!requiredText(*object, "tool", r.tool) || !requiredText(*object, "ts", r.ts))
        return std::nullopt;
    // Read just for its type: a writer_path that is neither text nor null rejects the record, and
    // the value itself is not kept.
    std::optional<QString> writerPath;
    if (!optionalInteger(*object, "pid", r.pid) || !optionalText(*object, "writer_path", writerPath)
        || !optionalText(*object, "chatdb_access", r.chatdbAccess))
        return std::nullopt;
    // The date is the feed's sort key, so a time that cannot be parsed costs the whole record.
    const auto date = parseISO(r.ts);
    if (!date)
        return std::nullopt;
    r.date = *date;
    return r;
}

// A send audit line. Its writer puts `ts` as whole milliseconds since 1970; ISO 8601 text is read
// as well.
std::optional<RawRecord> decodeAudit(QByteArrayView bytes)
{
    const auto object = parseObject(bytes);
    if (!object)
        return std::nullopt;
    RawRecord r;
    if (!requiredText(*object, "draft_id", r.draftId) || !requiredText(*object, "to_handle", r.toHandle)
        || !requiredText(*object, "body_sha256", r.bodySha256)
        || !requiredText(*object, "service", r.service))
        return std::nullopt;
    const auto ts = object->find("ts");
    if (ts == object->end())
        return std::nullopt;
    if (ts->is_string()) {
        r.ts = QString::fromStdString(ts->get<std::string>());
        const auto date = parseISO(r.ts);
        if (!date)
            return std::nullopt;
        r.date = *date;
    } else if (ts->is_number_integer()) {
        // An unsigned value above the qint64 maximum is clamped, where a plain conversion would
        // give a negative time. Other values pass unchanged: 86400000 becomes 1970-01-02 00:00
        // UTC, and "86400000" becomes the end of the row id.
        const qint64 ms = ts->is_number_unsigned() ? qint64(std::min<std::uint64_t>(
                              ts->get<std::uint64_t>(), std::uint64_t(std::numeric_limits<qint64>::max())))
                                                   : ts->get<std::int64_t>();
        r.ts = QString::number(ms);
        r.date = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
        if (!r.date.isValid())
            return std::nullopt;
    } else {
        // A fraction, a boolean or null ends here. A number written with a decimal point is not an
        // integer to the parser, even when its fraction is zero.
        return std::nullopt;
    }
    return r;
}

// Writes a date as "Today at", "Yesterday at" or a medium date, followed by the short time. Pass
// it by reference: without a given clock m_clock points at the object's own m_system, so a copy
// would still point into the original.
class AbsoluteTime {
public:
    explicit AbsoluteTime(const Formatting &f)
        : m_clock(f.clock ? f.clock : &m_system)
        , m_formatters(*m_clock, f.locale, f.zone)
        , m_zone(f.zone)
    {
    }
    QString operator()(const QDateTime &date) const
    {
        // Both days are taken in the same zone before they are compared. With a zone one hour
        // ahead of UTC, 23:30 UTC on 1 March falls on 2 March, so it reads as "Today at" when now
        // is 08:00 UTC on 2 March.
        const QDate day = date.toTimeZone(m_zone).date();
        const QDate today = m_clock->now().toTimeZone(m_zone).date();
        const QString time = m_formatters.shortTime(date);
        if (day == today)
            return QStringLiteral("Today at ") + time;
        if (day == today.addDays(-1))
            return QStringLiteral("Yesterday at ") + time;
        // Future days end up here as well, since just today and the day before it have words of
        // their own.
        return m_formatters.mediumDate(date) + QStringLiteral(" at ") + time;
    }

private:
    // Members are initialised in the order of declaration, and each step needs the one before:
    // m_clock may take the address of m_system, and m_formatters is built from *m_clock. Keep this
    // order.
    SystemClock m_system;
    const Clock *m_clock;
    Formatters m_formatters;
    QTimeZone m_zone;
};

// Splits at line feeds and drops empty lines: "a\n\nb" gives "a" and "b". The views point into
// bytes, so the array must outlive the list and stay unmodified meanwhile.
QList<QByteArrayView> lines(const QByteArray &bytes)
{
    QList<QByteArrayView> out;
    qsizetype start = 0;
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        if (end > start)
            out << QByteArrayView(bytes).sliced(start, end - start);
        start = end + 1;
    }
    return out;
}

// Reads at most maxBytes from the end of a regular file. Returns nothing when opening, checking or
// reading fails, and an empty array for an empty file, so callers can tell the two apart.
std::optional<QByteArray> tailBytes(const QString &path, qint64 maxBytes)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK keeps open() from waiting for a writer when the path is a FIFO, and O_NOFOLLOW
    // makes it fail when the last path component is a symbolic link.
    UniqueFd fd(::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return std::nullopt;
    // The type and size come from the open descriptor, not the path, so they describe the same
    // file that is read below even if the path is replaced meanwhile.
    struct stat st { };
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const qint64 size = qint64(st.st_size);
    // With a cap of 262144, a file of 300000 bytes is read from offset 37856, and one of 1000
    // bytes from 0.
    const qint64 start = size < maxBytes ? 0 : size - maxBytes;
    QByteArray bytes;
    bytes.resize(size - start);
    qint64 done = 0;
    // pread() may return fewer bytes than asked, so the loop goes on from done until the buffer is
    // full. A zero means the file has shrunk since fstat(). Bytes appended after that call are
    // left for the next load.
    while (done < bytes.size()) {
        const ssize_t n
            = ::pread(fd.get(), bytes.data() + done, size_t(bytes.size() - done), off_t(start + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        done += n;
    }
    // Cuts off the part of the buffer that was not filled when the file ended early.
    bytes.truncate(done);
    // A start in the middle of the file can fall inside a line or inside a multi-byte character.
    // Dropping everything through the first line feed removes both, because that byte does not
    // occur within a UTF-8 sequence.
    if (size > maxBytes) {
        const qsizetype lf = bytes.indexOf('\n');
        if (lf >= 0)
            bytes.remove(0, lf + 1);
    }
    return bytes;
}

// Tells whether the whole array decodes as UTF-8; one bad sequence is enough for false, and the
// log readers then give no rows.
bool validUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder call returns a lazy proxy, and decoding happens on conversion to QString. The
    // named variable is needed for that: without it hasError() would be asked before anything was
    // decoded.
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

// Builds the row for both the activity log and the witness files; the caller passes the id, whose
// prefix keeps the two apart. A transport other than the two known words is shown as written and
// leaves platform unset.
HistoryFeedItem mcpItem(const QString &id, const QDateTime &date, const QString &transport,
    const QString &tool, const std::optional<QString> &chatDbAccess, std::optional<qint64> pid,
    const AbsoluteTime &absolute)
{
    HistoryFeedItem item;
    item.id = id;
    item.kind = HistoryFeedItem::Kind::mcpActivity;
    item.date = date;
    QString label = transport;
    if (transport == QLatin1String("imessage")) {
        label = QStringLiteral("iMessage");
        item.platform = Platform::IMessage;
    } else if (transport == QLatin1String("whatsapp")) {
        label = QStringLiteral("WhatsApp");
        item.platform = Platform::WhatsApp;
    }
    item.title = label + QStringLiteral(" MCP: ") + humanToolName(tool);
    QString detail = absolute(date);
    if (pid)
        detail += QStringLiteral(" \u00B7 pid ") + QString::number(*pid);
    // Whether the tool's process could open the Messages database for reading: on this system a
    // matter of the file's permissions.
    if (chatDbAccess) {
        // A word other than these three adds nothing to the detail.
        if (*chatDbAccess == QLatin1String("ok"))
            detail += QStringLiteral(" \u00B7 Messages DB readable");
        else if (*chatDbAccess == QLatin1String("permission_denied"))
            detail += QStringLiteral(" \u00B7 Messages DB not readable");
        else if (*chatDbAccess == QLatin1String("not_found"))
            detail += QStringLiteral(" \u00B7 no Messages DB");
    }
    item.detail = detail;
    // The raw words stay on the row because latestWitnessFallbackItems compares them, which the
    // title's display text would not allow.
    item.activityTransport = transport;
    item.activityTool = tool;
    item.systemImage = QStringLiteral("terminal");
    item.tint = transport == QLatin1String("whatsapp") ? HistoryTint::green : HistoryTint::neutral;
    return item;
}

// One row for each draft with a sent time that parses. The order of the drafts is kept here, as
// load() sorts later.
QList<HistoryFeedItem> sentDraftItems(const DraftList &drafts, const AbsoluteTime &absolute)
{
    QList<HistoryFeedItem> items;
    for (const Draft &draft : drafts) {
        if (!draft.sent_at)
            continue;
        const auto date = Draft::parseISO(*draft.sent_at);
        if (!date)
            continue;
        const bool whatsapp = draft.effectivePlatform() == Platform::WhatsApp;
        HistoryFeedItem item;
        item.id = QStringLiteral("sent-draft-") + draft.id;
        item.kind = HistoryFeedItem::Kind::sentMessage;
        item.date = *date;
        item.title = QStringLiteral("Sent to ") + draft.recipientDisplayName();
        // The service recorded at sending wins; the platform's name is used just when none was
        // recorded.
        const QString service
            = draft.send_service.value_or(whatsapp ? QStringLiteral("WhatsApp") : QStringLiteral("iMessage"));
        item.detail = service + kDot + absolute(*date);
        item.preview = draft.body;
        item.platform = draft.effectivePlatform();
        item.systemImage = QStringLiteral("paperplane.fill");
        item.tint = whatsapp ? HistoryTint::green : HistoryTint::blue;
        items << item;
    }
    return items;
}

QList<HistoryFeedItem> iMessageAuditItems(
    const QString &home, const QSet<QString> &excluded, const AbsoluteTime &absolute)
{
    QList<HistoryFeedItem> items;
    const auto bytes
        = tailBytes(QDir(home).filePath(QStringLiteral(".orrin-mcp/send-audit.log")), kTailBytes);
    if (!bytes || !validUtf8(*bytes))
        return items;
    for (QByteArrayView line : lines(*bytes)) {
        // An excluded id belongs to a draft with a sent time, so its audit line would show the
        // same send a second time.
        const auto r = decodeAudit(line);
        if (!r || excluded.contains(r->draftId))
            continue;
        HistoryFeedItem item;
        // The written time is part of the id, so two sends of one draft at different times get
        // different ids.
        item.id = QStringLiteral("imessage-audit-") + r->draftId + QLatin1Char('-') + r->ts;
        item.kind = HistoryFeedItem::Kind::sendAudit;
        item.date = r->date;
        item.title = r->service + QStringLiteral(" send recorded");
        item.detail = QStringLiteral("To ") + r->toHandle + kDot + absolute(r->date);
        item.preview = QStringLiteral("Body hash ") + r->bodySha256.left(10);
        item.platform = Platform::IMessage;
        item.systemImage = QStringLiteral("checkmark.seal");
        item.tint = HistoryTint::blue;
        items << item;
    }
    return items;
}

QList<HistoryFeedItem> whatsAppAuditItems(
    const QString &home, const QSet<QString> &excluded, const AbsoluteTime &absolute)
{
    QList<HistoryFeedItem> items;
    const QString path = QDir(home).filePath(QStringLiteral(".pelta-mcp/audit.db"));
    if (!QFileInfo(path).isFile())
        return items;
    auto db = SqliteDatabase::openReadOnly(path);
    if (!db)
        return items;
    // The newest 200 sends are picked before excluded drafts are skipped, so fewer rows may come
    // out. The statement is declared after db and is therefore destroyed before it.
    auto statement
        = db->prepare("SELECT ts, draft_id, to_handle, body_sha256, status FROM sends ORDER BY ts DESC "
                      "LIMIT 200");
    if (!statement)
        return items;
    SqliteStatement &st = *statement;
    // The loop ends at the first result other than a row, so an error midway keeps the rows
    // gathered so far.
    while (st.step() == SqliteStatement::StepResult::Row) {
        const qint64 ts = st.columnInt64(0);
        const QString draftId = st.columnText(1).value_or(QString());
        const QString toHandle = st.columnText(2).value_or(QStringLiteral("unknown"));
        const QString sha = st.columnText(3).value_or(QString());
        const QString status = st.columnText(4).value_or(QStringLiteral("ok"));
        if (excluded.contains(draftId))
            continue;
        // A null status was read as "ok" above; other words than "ok" mark the send as failed and
        // give it the amber tint.
        const bool ok = status == QLatin1String("ok");
        HistoryFeedItem item;
        item.id = QStringLiteral("whatsapp-audit-") + draftId + QLatin1Char('-') + QString::number(ts);
        item.kind = HistoryFeedItem::Kind::sendAudit;
        item.date = QDateTime::fromMSecsSinceEpoch(ts, QTimeZone::utc());
        item.title = ok ? QStringLiteral("WhatsApp send recorded") : QStringLiteral("WhatsApp send failed");
        item.detail = QStringLiteral("To ") + prettyWhatsAppHandle(toHandle) + kDot + absolute(item.date);
        if (!sha.isEmpty())
            item.preview = QStringLiteral("Body hash ") + sha.left(10);
        item.platform = Platform::WhatsApp;
        item.systemImage
            = ok ? QStringLiteral("checkmark.seal") : QStringLiteral("exclamationmark.triangle.fill");
        item.tint = ok ? HistoryTint::green : HistoryTint::amber;
        items << item;
    }
    return items;
}

QList<HistoryFeedItem> mcpActivityItems(const QString &home, const AbsoluteTime &absolute)
{
    QList<HistoryFeedItem> items;
    const auto bytes
        = tailBytes(QDir(home).filePath(QStringLiteral(".orrin-mcp/mcp-activity.jsonl")), kTailBytes);
    if (!bytes || !validUtf8(*bytes))
        return items;
    for (QByteArrayView line : lines(*bytes)) {
        // The transport is required here because the title and the id are made from it.
        const auto r = decodeActivity(line, true);
        if (!r)
            continue;
        items << mcpItem(
            QStringLiteral("mcp-") + r->transport + QLatin1Char('-') + r->tool + QLatin1Char('-') + r->ts,
            r->date, r->transport, r->tool, r->chatdbAccess, r->pid, absolute);
    }
    return items;
}

// Adds the last call of each transport when the activity log's rows do not already show it, for
// instance when that log is absent.
QList<HistoryFeedItem> latestWitnessFallbackItems(
    const QString &home, const QList<HistoryFeedItem> &existingActivity, const AbsoluteTime &absolute)
{
    QList<HistoryFeedItem> items;
    for (const QString &transport : { QStringLiteral("imessage"), QStringLiteral("whatsapp") }) {
        const QString path
            = QDir(home).filePath(QStringLiteral(".orrin-mcp/last_invocation_%1.json").arg(transport));
        const RegularFile::ReadResult file = RegularFile::read(path, kTailBytes);
        if (!file)
            continue;
        const auto r = decodeActivity(*file.bytes, false);
        if (!r)
            continue;
        // The same transport and tool less than 2000 ms apart, in either direction, count as one
        // call. Times of 10:00:00.500 and 10:00:02.400 differ by 1900 ms and are a duplicate; a
        // gap of exactly 2000 ms is not.
        const bool duplicate
            = std::any_of(existingActivity.begin(), existingActivity.end(), [&](const HistoryFeedItem &row) {
                  return row.kind == HistoryFeedItem::Kind::mcpActivity && row.activityTransport == transport
                      && row.activityTool == r->tool && std::llabs(row.date.msecsTo(r->date)) < 2000;
              });
        if (duplicate)
            continue;
        // Uses the loop's transport, since decodeActivity was told not to read one and
        // r->transport is empty.
        items << mcpItem(QStringLiteral("latest-witness-") + transport + QLatin1Char('-') + r->tool
                + QLatin1Char('-') + r->ts,
            r->date, transport, r->tool, r->chatdbAccess, r->pid, absolute);
    }
    return items;
}

} // namespace

std::optional<QString> tailText(const QString &path, qint64 maxBytes)
{
    const auto bytes = tailBytes(path, maxBytes);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Converting to QString runs the decoder, so this has to precede hasError().
    QString text = decoder(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Changes just the first letter of each word and skips empty parts, so "get__chatURL" becomes "Get
// ChatURL".
QString humanToolName(const QString &tool)
{
    QStringList words = tool.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    for (QString &word : words)
        word = word.left(1).toUpper() + word.mid(1);
    return words.join(QLatin1Char(' '));
}

// Text without "@" or without a digit before it is returned unchanged.
QString prettyWhatsAppHandle(const QString &handle)
{
    const qsizetype at = handle.indexOf(QLatin1Char('@'));
    if (at < 0)
        return handle;
    if (handle.mid(at) == QLatin1String("@g.us"))
        return handle;
    QString digits;
    for (QChar c : QStringView(handle).left(at)) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    if (digits.isEmpty())
        return handle;
    // Eleven digits with a leading 1 are grouped: from 15551234567, mid(1, 3) is 555, mid(4, 3) is
    // 123 and mid(7, 4) is 4567. Other numbers get just a plus sign in front.
    if (digits.size() == 11 && digits.front() == QLatin1Char('1'))
        return QStringLiteral("+1 ") + digits.mid(1, 3) + QLatin1Char('-') + digits.mid(4, 3)
            + QLatin1Char('-') + digits.mid(7, 4);
    return QLatin1Char('+') + digits;
}

// Shares the drafts' parser, so log times and sent times accept the same forms.
std::optional<QDateTime> parseISO(const QString &text)
{
    return Draft::parseISO(text);
}

QList<HistoryFeedItem> load(
    const QString &home, const DraftList &drafts, int limit, const Formatting &formatting)
{
    const AbsoluteTime absolute(formatting);
    QSet<QString> sentIds;
    for (const Draft &draft : drafts) {
        if (draft.sent_at)
            sentIds.insert(draft.id);
    }
    QList<HistoryFeedItem> rows = sentDraftItems(drafts, absolute);
    rows << iMessageAuditItems(home, sentIds, absolute);
    rows << whatsAppAuditItems(home, sentIds, absolute);
    // Held in its own list because the witness reader needs these rows alone to find duplicates.
    const QList<HistoryFeedItem> activity = mcpActivityItems(home, absolute);
    rows << activity;
    rows << latestWitnessFallbackItems(home, activity, absolute);
    // Rows with equal dates keep the order in which the sources were added, so repeated loads of
    // the same data do not shuffle them.
    std::stable_sort(rows.begin(), rows.end(),
        [](const HistoryFeedItem &a, const HistoryFeedItem &b) { return a.date > b.date; });
    // A zero or negative limit gives an empty list. The cut must follow the sort, or newer rows of
    // a later source could be lost.
    if (rows.size() > std::max(0, limit))
        rows.resize(std::max(0, limit));
    return rows;
}

} // namespace zarvo::HistoryFeedLoader
