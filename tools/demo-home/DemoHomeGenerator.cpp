#include "demo-home/DemoHomeGenerator.h"

#include "support/ChatDbBuilder.h"
#include "support/DraftFileBuilder.h"
#include "support/WhatsAppCacheBuilder.h"

#include "shell/StandInHome.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QLinearGradient>
#include <QPainter>
#include <QSaveFile>
#include <nlohmann/json.hpp>
#include <map>
#include <random>
#include <stdexcept>

namespace zarvo {

namespace {

// A person's position in the table below acts as the identity: it gives the phone number and is
// what chats, groups and drafts refer to.
struct Person {
    const char *first;
    const char *last;
    const char *area; // area code of the fictional 555-01xx number
    // When set, the Messages handle is the email address instead of the phone number.
    bool imessageByEmail;
    // People without this are left out of the address book, the birthday list and the gaps, so
    // they appear as unknown senders.
    bool inContacts;
    // A contact with a date goes into the birthday list; one without may turn up among the gaps.
    const char *birthday; // vCard BDAY or nullptr
};

// Fictional people; numbers are all in the 555-0100..0199 range reserved for fiction.
const Person kPeople[] = {
    { "Ava", "Thompson", "212", false, true, "1991-04-12" },
    { "Noah", "Patel", "415", false, true, nullptr },
    { "Mia", "Rodriguez", "312", false, true, "1988-11-02" },
    { "Liam", "Okafor", "617", true, true, nullptr },
    { "Sofia", "Lindqvist", "206", false, true, nullptr },
    { "Ethan", "Nakamura", "512", false, true, "1995-07-30" },
    { "Chloe", "Dubois", "303", false, true, nullptr },
    { "Mateo", "Rossi", "404", false, true, nullptr },
    { "Grace", "Kim", "503", true, true, "1990-01-19" },
    { "Lucas", "Becker", "646", false, true, nullptr },
    { "Zoe", "Campbell", "212", false, true, nullptr },
    { "Omar", "Haddad", "415", false, true, "1986-09-05" },
    { "Hannah", "Schmidt", "312", false, true, nullptr },
    { "Daniel", "Osei", "617", false, true, nullptr },
    { "Isabel", "Moreno", "206", false, true, nullptr },
    { "Jonah", "Fischer", "512", true, true, nullptr },
    { "Priya", "Raman", "303", false, true, "1993-03-21" },
    { "Samuel", "Carter", "404", false, true, nullptr },
    { "Leah", "Goldberg", "503", false, true, nullptr },
    { "Felix", "Andersen", "646", false, true, nullptr },
    { "Nora", "Walsh", "212", false, true, nullptr },
    { "Ibrahim", "Sy", "415", false, false, nullptr },
    { "Julia", "Novak", "312", false, false, nullptr },
    { "Theo", "Marsh", "617", false, false, nullptr },
    { "Amara", "Eze", "206", false, true, nullptr },
    { "Ruby", "Castillo", "512", false, true, nullptr },
    { "Caleb", "Young", "303", false, true, nullptr },
    { "Elena", "Petrova", "404", false, true, nullptr },
};
// Add people at the end. An entry put in the middle would shift the later phone numbers, and the
// group, draft and WhatsApp indices would point at other people. Phone numbers stay in the
// fictional range for up to 100 people, as index 99 gives 0199.
constexpr int kPeopleCount = int(std::size(kPeople));

QString fullName(const Person &p)
{
    return QString::fromUtf8(p.first) + QLatin1Char(' ') + QString::fromUtf8(p.last);
}

QString phoneOf(int index, const Person &p)
{
    // The last four digits are 100 plus the index, padded to four places, which makes numbers
    // unique even within an area code. Index 3 with area 617 gives +16175550103.
    return QStringLiteral("+1") + QString::fromLatin1(p.area) + QStringLiteral("555")
        + QStringLiteral("%1").arg(100 + index, 4, 10, QLatin1Char('0'));
}

QString emailOf(const Person &p)
{
    return (QString::fromUtf8(p.first) + QLatin1Char('.') + QString::fromUtf8(p.last)).toLower()
        + QStringLiteral("@example.com");
}

QString imessageHandleOf(int index, const Person &p)
{
    // This is the handle used for iMessage chats, groups and drafts alike, so the same person
    // matches across them. SMS chats and WhatsApp ids take the phone number directly.
    return p.imessageByEmail ? emailOf(p) : phoneOf(index, p);
}

// Short exchanges; `true` marks the user's own lines.
struct Line {
    bool fromMe;
    const char *text;
};
using Script = std::vector<Line>;

const std::vector<Script> &scripts()
{
    // The position of a script matters. Chat i closes with script i modulo 14, and the sent draft
    // in writeDrafts repeats the user's line of the fourth one, which chat 3 gets. Adding,
    // removing or reordering scripts moves them to other chats.
    static const std::vector<Script> all = {
        { { false, "Are we still on for dinner Friday?" }, { true, "Yes! 7:30 at the usual place?" },
            { false, "Perfect. I'll book a table" }, { true, "Great, see you then" } },
        { { true, "Did you see the game last night?" }, { false, "That last minute goal was unreal" },
            { true, "I jumped off the couch" }, { false, "Same 😂" } },
        { { false, "Can you send me the photos from the hike?" }, { true, "Sure, give me a sec" },
            { false, "Thanks!! The view from the ridge was amazing" } },
        { { false, "Happy birthday!! 🎉 Hope you have the best day" }, { true, "Thank you so much ❤️" },
            { false, "Drinks on me next week" } },
        { { true, "Running 10 min late, sorry" }, { false, "No worries, grabbing coffee meanwhile" },
            { true, "Want me to order for you?" }, { false, "Oat latte please" }, { true, "On it" } },
        { { false, "Quick question about the report — is the deadline Thursday or Friday?" },
            { true, "Friday EOD" }, { false, "Phew, ok. Thanks" } },
        { { false, "Are you around this weekend? Thinking of a climbing session" },
            { true, "Saturday morning works" }, { false, "Let's do 9am at the gym" }, { true, "👍" } },
        { { true, "How did the interview go?" }, { false, "Really well I think! They want a second round" },
            { true, "That's fantastic, fingers crossed" }, { false, "Thanks for the prep tips" } },
        { { false, "I left my umbrella at your place I think" },
            { true, "Yep, it's by the door. I'll bring it tomorrow" }, { false, "You're a star" } },
        { { false, "Movie tonight? The new one at the Rialto" }, { true, "What time?" },
            { false, "8:45 showing" }, { true, "I'm in" }, { false, "Getting tickets now" } },
        { { true, "Thanks again for helping with the move" }, { false, "Anytime! Your new place is lovely" },
            { true, "Housewarming soon, I promise" } },
        { { false, "Mom says call her when you get a chance" }, { true, "Will do tonight" },
            { false, "Also she wants the recipe for that lemon cake" } },
        { { false, "Did you get my email about the trip?" }, { true, "Just read it. Lisbon sounds great" },
            { false, "Flights are cheap in May" }, { true, "Let's look this weekend" } },
        { { true, "Package arrived, thank you!" }, { false, "Yay! Hope the size is right" },
            { true, "Fits perfectly" } },
    };
    return all;
}

// The newest exchange of a few quieter one-to-one chats: the other person asked something days
// ago and is still waiting, so Don't Ghost has replies to suggest. Each keeps the sides of the
// exchange it replaces, so the rest of the generated history stays as it was.
const Script *owedScriptFor(int chatIndex)
{
    // A replacement needs the same number of lines and the same speakers as the script it stands
    // for, because addExchange draws random numbers per line and a further one for the user's own
    // lines. Chat 16, for instance, replaces script 16 % 14 = 2, which also runs other, user,
    // other.
    static const std::map<int, Script> owed = {
        { 5, { { false, "Did you end up booking the cabin for March?" }, { true, "Not yet, still comparing two places" },
                 { false, "Can you send me both links? I'd love to help pick" } } },
        { 8, { { false, "I left my umbrella at your place I think" }, { true, "Yep, it's by the door" },
                 { false, "Could you bring it Thursday, or should I swing by?" } } },
        { 11, { { false, "Mom says call her when you get a chance" }, { true, "Will do tonight" },
                  { false, "Also, are you coming to lunch on Sunday?" } } },
        { 16, { { false, "Can you send me the photos from the hike?" }, { true, "Sure, give me a sec" },
                  { false, "Still hoping for those photos \U0001F604 any chance today?" } } },
    };
    const auto found = owed.find(chatIndex);
    // The pointer leads into the static map and stays valid for the whole run; null tells the
    // caller to use the ordinary script.
    return found == owed.end() ? nullptr : &found->second;
}

const std::vector<Script> &groupScripts()
{
    // Group g takes entries g and g + 1, wrapping at the end, for its older and newer exchange.
    // The WhatsApp groups start from the second entry.
    static const std::vector<Script> all = {
        { { false, "Who's bringing what on Saturday?" }, { false, "I'll do salads" },
            { true, "I can bring drinks" }, { false, "Dessert is on me" },
            { false, "Perfect, see everyone at 6" } },
        { { false, "Trail is muddy after the rain, wear proper shoes" }, { true, "Noted!" },
            { false, "Carpool from the station at 8?" }, { false, "I have room for three" } },
        { { true, "Book club: are we doing chapter 5 to 9?" }, { false, "Yes, up to the wedding scene" },
            { false, "No spoilers please, I'm behind 😅" } },
        { { false, "Reminder: rent transfer by the 1st" }, { false, "Done" },
            { true, "Sent mine this morning" } },
        { { false, "Photos from the weekend are up in the shared album" }, { true, "These are so good" },
            { false, "The sunset one 😍" } },
    };
    return all;
}

// Older one-to-one sessions are made of three lines picked from here, with the speaker drawn for
// each, so these have to make sense in any order and from either side.
const char *kFillers[] = {
    "Sounds good",
    "Haha yes",
    "Talk later?",
    "Just landed",
    "On my way",
    "Can't wait",
    "Let me check and get back to you",
    "Good morning!",
    "That's hilarious",
    "Miss you guys",
    "See you soon",
    "Totally agree",
    "Thanks for letting me know",
    "Call you in 5",
};

QString isoMillis(const QDateTime &t)
{
    // Converting to UTC first gives the trailing Z, as in 2026-01-05T08:59:00.000Z. A local time
    // would be written without its zone and read back as another moment.
    return t.toUTC().toString(Qt::ISODateWithMs);
}

void writeFileAtomically(const QString &path, const QByteArray &content, bool privateFile = true)
{
    // Callers may name a file in a folder that does not exist yet, since the parents are made
    // here.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    // The content goes to a temporary file that replaces the target on commit. A failed open, a
    // short write or a failed commit throws, and a file that was not committed is discarded. The
    // exception ends the build and is turned into a failed result in DemoHomeGenerator::run.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.commit())
        throw std::runtime_error(("cannot write " + path).toStdString());
    // Private files are narrowed to reading and writing by the owner. Photos and the vCard file
    // pass false and keep the permissions they were created with.
    if (privateFile)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QByteArray makePng(std::mt19937 &rng, int index)
{
    // The picture uses a fixed number of draws: four for the two colours and thirteen for each of
    // the three hills, 43 in all. Changing the size or the step between hill points changes that
    // number, and with it everything random that comes after a photo.
    const int w = 480, h = 360;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    const QColor a = QColor::fromHsv(int(rng() % 360), 120 + int(rng() % 100), 200);
    const QColor b = QColor::fromHsv(int(rng() % 360), 80 + int(rng() % 100), 120);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, a);
    sky.setColorAt(1, b);
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 200, 220));
    // The index shifts the sun sideways by 37 pixels per photo, wrapping at 300, so its centre
    // stays between 80 and 379 and the disc remains inside the 480 pixel width.
    p.drawEllipse(QPointF(80 + (index * 37) % 300, 80), 36, 36); // a sun
    // Later layers start lower and are darker, and they are painted over the earlier ones, which
    // gives depth. Before the random dip the base lines lie at 198, 241.2 and 284.4 for a height
    // of 360.
    for (int layer = 0; layer < 3; ++layer) { // hills
        p.setBrush(QColor::fromHsv(100 + layer * 15, 120, 120 - layer * 25));
        QPolygonF hill;
        // The outline starts and ends in the bottom corners, so that the filled polygon reaches
        // down to the lower edge.
        hill << QPointF(0, h);
        for (int x = 0; x <= w; x += 40)
            hill << QPointF(x, h * (0.55 + 0.12 * layer) - double(rng() % 40));
        hill << QPointF(w, h);
        p.drawPolygon(hill);
    }
    // The painter is finished before the image is encoded, so that the drawing is complete and the
    // image is no longer in use.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// One object serves one build: counters, recorded chats and the audit text grow as the steps run
// and are not reset, so a second run on the same object would add to them.
class Generator {
public:
    // The time is kept in UTC, and every age in the home is counted back from it. With equal seed
    // and time the draws repeat, which makes a home reproducible.
    Generator(const QString &buildDir, const QString &finalDir, const DemoHomeGenerator::Options &options)
        : m_build(buildDir)
        , m_final(finalDir)
        , m_now(options.now.toUTC())
        , m_rng(options.seed)
    {
    }

    void run()
    {
        // Order matters in two ways. The Messages step records the one-to-one chats and the
        // WhatsApp step the thread pages, and both are read by the engine scenario at the end.
        // Besides, the steps share the random engine, so swapping two that draw numbers changes
        // what both of them write.
        buildMessages();
        buildWhatsApp();
        writeContacts();
        writeDrafts();
        writeActivity();
        writeScenario();
        writeEngineScenario();
    }

private:
    // Gives 0 to n - 1, and n must be greater than zero. The plain remainder of the engine's
    // output is the same with any standard library, which std::uniform_int_distribution does not
    // promise.
    int pick(int n) { return int(m_rng() % quint32(n)); }
    // A value of 25 is met by draws 0 to 24, so about one time in four. The draw is made even for
    // 0 or 100, which keeps the sequence in step when a percentage is changed.
    bool chance(int percent) { return pick(100) < percent; }

    // Adds one exchange ending at `end`; returns the rows added in order.
    std::vector<ChatDbBuilder::MessageRef> addExchange(ChatDbBuilder &db, const ChatDbBuilder::ChatRef &chat,
        const Script &script, QDateTime end, bool unreadTail, const QList<qint64> &senders)
    {
        std::vector<ChatDbBuilder::MessageRef> refs;
        // Lines are 40 to 139 seconds apart, 90 on average, so starting 90 seconds per line early
        // brings the last one close to the wanted end, not exactly onto it. Four lines start 360
        // seconds early and finish between 200 seconds before and 196 seconds after it.
        QDateTime t = end.addSecs(-qint64(script.size()) * 90);
        // Counts the lines the others wrote after the user's last one. An exchange that ends with
        // the user's own line gives 0, and then nothing in it is left unread, whatever the caller
        // asks for.
        int othersFromEnd = 0;
        for (auto it = script.rbegin(); it != script.rend() && !it->fromMe; ++it)
            ++othersFromEnd;
        for (size_t i = 0; i < script.size(); ++i) {
            const Line &line = script[i];
            t = t.addSecs(40 + pick(100));
            ChatDbBuilder::MessageSpec spec;
            const QString text = QString::fromUtf8(line.text);
            // Messages often keeps the text only in the archived body.
            if (chance(25))
                spec.bodyText = text;
            else
                spec.text = text;
            spec.fromMe = line.fromMe;
            spec.date = t;
            // One-to-one chats pass no senders and leave the field unset; in groups a member is
            // drawn for each line that is not the user's.
            if (!line.fromMe && !senders.isEmpty())
                spec.handleRowId = senders[pick(int(senders.size()))];
            // With five lines and one unanswered at the end, index 4 gives 4 + 1 >= 5 and is in
            // the tail, while index 3 is not.
            const bool inTail = i + size_t(othersFromEnd) >= script.size();
            spec.isRead = !(unreadTail && inTail && !line.fromMe);
            // The user's lines get a delivery time, and in one-to-one chats about 70 percent also
            // a read time, 30 to 629 seconds later. The group test comes first, so groups do not
            // use up a draw here.
            if (line.fromMe) {
                spec.dateDelivered = t.addSecs(1);
                if (!chat.isGroup && chance(70))
                    spec.dateRead = t.addSecs(30 + pick(600));
            }
            refs.push_back(db.addMessage(chat, spec));
            // Kept by guid so that a later reaction can quote the text, whichever of the two
            // fields it was stored in.
            m_texts[refs.back().guid] = text;
        }
        return refs;
    }

    void maybeReact(ChatDbBuilder &db, const ChatDbBuilder::ChatRef &chat,
        const std::vector<ChatDbBuilder::MessageRef> &refs, const std::vector<bool> &fromMe)
    {
        // Both lists have to run in parallel, one entry per message. The caller must also have set
        // m_lastDate to the end of this exchange, as the reaction's time is counted from it.
        if (refs.empty() || !chance(45))
            return;
        const int i = pick(int(refs.size()));
        ChatDbBuilder::ReactionSpec r;
        r.targetGuid = refs[size_t(i)].guid;
        r.quotedText = m_texts[r.targetGuid];
        // The reaction comes from the other side: the user reacts to lines of others, and others
        // react to the user's.
        r.fromMe = !fromMe[size_t(i)];
        r.type = 2000 + pick(6);
        // About 15 percent of the reactions become type 2006, which carries its own emoji; the
        // rest keep a type from 2000 to 2005 and no emoji.
        if (chance(15)) {
            r.type = 2006;
            const char *emoji[] = { "🔥", "🙌", "🥳", "👀" };
            r.emoji = QString::fromUtf8(emoji[pick(4)]);
        }
        // In a group the reacting member has to be named and is drawn from the chat's handles. A
        // one-to-one chat has a single possible sender, so the field stays unset.
        if (!r.fromMe && chat.isGroup)
            r.handleRowId = chat.handleRowIds[pick(int(chat.handleRowIds.size()))];
        r.date = m_lastDate.addSecs(20 + pick(200));
        db.addReaction(chat, r);
        // Taking a reaction back is a second row with 1000 added to the type, 30 seconds later:
        // 2003 is followed by 3003 with the same target. The first row stays in place.
        if (chance(10)) { // changed their mind
            r.type += 1000;
            r.date = r.date.addSecs(30);
            db.addReaction(chat, r);
        }
    }

    void addPhoto(ChatDbBuilder &db, const ChatDbBuilder::ChatRef &chat, bool fromMe, const QDateTime &when,
        std::optional<qint64> sender)
    {
        ChatDbBuilder::MessageSpec spec;
        // This is the object replacement character, which marks the place of an attachment within
        // a text.
        spec.text = QStringLiteral("\uFFFC");
        spec.fromMe = fromMe;
        spec.date = when;
        spec.handleRowId = sender;
        if (fromMe)
            spec.dateDelivered = when.addSecs(2);
        const auto message = db.addMessage(chat, spec);

        // The message has to exist before this point, since the attachment is tied to it through
        // the reference that addMessage returned.
        const QString guid = db.nextGuid();
        const QString name = QStringLiteral("IMG_%1.png").arg(4100 + m_photo, 4, 10, QLatin1Char('0'));
        // The folders are the last two characters of the guid, the photo number in two digits and
        // the guid itself. The eighth photo, number 7, ends in 07/ followed by its guid and
        // IMG_4107.png.
        const QString relative = QStringLiteral("Library/Messages/Attachments/%1/%2/%3/%4")
                                     .arg(guid.right(2).toLower())
                                     .arg(m_photo % 100, 2, 10, QLatin1Char('0'))
                                     .arg(guid, name);
        const QByteArray png = makePng(m_rng, m_photo);
        // The bytes go to the build folder, while the database below records the path under the
        // final one, where the file will be after the rename.
        writeFileAtomically(m_build + QLatin1Char('/') + relative, png, false);
        // The counter rises after its last use here, so that name, folder and picture of one photo
        // share the same number.
        ++m_photo;

        ChatDbBuilder::AttachmentSpec a;
        a.guid = guid;
        // Stored as an absolute path into the home: a "~" path would point at the real home.
        a.filename = m_final + QLatin1Char('/') + relative;
        a.transferName = name;
        a.totalBytes = png.size();
        a.isOutgoing = fromMe;
        a.createdDate = when;
        db.addAttachment(message, a);
    }

    void buildMessages()
    {
        ChatDbBuilder::Options options;
        // A single draw seeds the database builder, which ties its output to the seed of the whole
        // home.
        options.seed = m_rng();
        ChatDbBuilder db(DemoHomeGenerator::chatDbPath(m_build), options);
        db.begin();

        // One-to-one chats: the first ones active today, the rest spread over four months.
        const int directCount = 24;
        for (int i = 0; i < directCount; ++i) {
            const Person &person = kPeople[i];
            // This picks chats 7 and 16, which are addressed by phone number as text messages need
            // one.
            const bool sms = i % 9 == 7;
            const QString handle = sms ? phoneOf(i, person) : imessageHandleOf(i, person);
            const auto chat
                = db.addDirectChat(handle, sms ? QStringLiteral("SMS") : QStringLiteral("iMessage"));
            // The first four ages are 25, 95, 165 and 235 minutes. After that they grow with the
            // square of the index: chat 4 is at least 3520 minutes old, a little over two days,
            // and chat 23 at least 116380, about 80 days. The sent draft in writeDrafts relies on
            // the 235 minutes of chat 3.
            const qint64 ageMinutes = i < 4 ? 25 + i * 70 : qint64(i) * i * 220 + pick(600);
            // The age is cut to whole days, so 3520 minutes count as 2 and the four chats active
            // today as 0. The engine scenario later reads these records.
            m_directChats.push_back({ i, chat.rowId, ageMinutes / (24 * 60), handle });
            QDateTime end = m_now.addSecs(-ageMinutes * 60);
            const int sessions = 2 + pick(4);
            std::vector<QDateTime> ends;
            // End times are collected from the newest backwards, 1 to 12 days and up to ten hours
            // apart, and then reversed, so that sessions are added to the database from oldest to
            // newest.
            for (int s = 0; s < sessions; ++s) {
                ends.push_back(end);
                end = end.addSecs(-qint64(1 + pick(12)) * 86400 - pick(36000));
            }
            std::reverse(ends.begin(), ends.end());
            for (int s = 0; s < sessions; ++s) {
                const bool newest = s == sessions - 1;
                const Script *owed = owedScriptFor(i);
                // The choice yields a copy either way, and binding it to a const reference keeps
                // that copy alive for the rest of this pass. The braces evaluate their entries
                // from left to right, so the filler draws come in a fixed order.
                const Script &script = newest
                    ? (owed ? *owed : scripts()[size_t(i) % scripts().size()])
                    : Script { { bool(pick(2)), kFillers[pick(int(std::size(kFillers)))] },
                          { bool(pick(2)), kFillers[pick(int(std::size(kFillers)))] },
                          { bool(pick(2)), kFillers[pick(int(std::size(kFillers)))] } };
                // Every third chat has a photo half an hour before its oldest session ends, from
                // the user when the index is even. There are at least two sessions, so the oldest
                // one is not the newest.
                if (!newest && s == 0 && i % 3 == 0)
                    addPhoto(db, chat, i % 2 == 0, ends[size_t(s)].addSecs(-1800), std::nullopt);
                // Two of three chats ask for an unread tail in the newest session. Whether one
                // results still depends on the script ending with the other person.
                const auto refs = addExchange(db, chat, script, ends[size_t(s)], newest && i % 3 != 1, {});
                // This has to be set before maybeReact, which dates the reaction 20 to 219 seconds
                // after it.
                m_lastDate = ends[size_t(s)];
                std::vector<bool> mine;
                for (const Line &l : script)
                    mine.push_back(l.fromMe);
                maybeReact(db, chat, refs, mine);
            }
        }

        // Group chats, some named, some known only by their members. A few people are in none, so
        // their quiet one-to-one threads are the newest thing they share with the user.
        struct Group {
            // Null stands for a group without a name of its own, which is then known by its
            // members.
            const char *name;
            // These are positions in the table of people.
            std::vector<int> members;
        };
        const Group groups[] = {
            { "Saturday dinner", { 0, 1, 2, 3 } },
            { "Trail crew", { 4, 6 } },
            { "Book club", { 8, 16, 18 } },
            { nullptr, { 13, 14 } },
            { "Flat 4B", { 19, 20 } },
            { nullptr, { 2, 7, 9, 15 } },
        };
        int g = 0;
        for (const Group &group : groups) {
            QStringList ids;
            // Groups use the same handles as the iMessage chats, so people known by email are
            // listed by email here too.
            for (int m : group.members)
                ids << imessageHandleOf(m, kPeople[m]);
            const auto chat = db.addGroupChat(ids,
                group.name ? std::optional<QString>(QString::fromUtf8(group.name))
                           : std::optional<QString>());
            // The newest exchanges end 2, 7, 22, 47, 82 and 127 hours ago, so the groups spread
            // over a little more than five days.
            QDateTime end = m_now.addSecs(-qint64(g * g * 5 + 2) * 3600);
            for (int s = 0; s < 2; ++s) {
                const Script &script = groupScripts()[size_t(g + s) % groupScripts().size()];
                // The first pass is the older exchange, 3 to 12 days before the newest one.
                const QDateTime at = s == 0 ? end.addDays(-3 - pick(10)) : end;
                // Groups with an even index get a photo from their first member 20 minutes before
                // the newest exchange ends; those with an odd index ask for an unread tail
                // instead.
                if (s == 1 && g % 2 == 0)
                    addPhoto(db, chat, false, at.addSecs(-1200), chat.handleRowIds[0]);
                const auto refs = addExchange(db, chat, script, at, s == 1 && g % 2 == 1, chat.handleRowIds);
                m_lastDate = at;
                std::vector<bool> mine;
                for (const Line &l : script)
                    mine.push_back(l.fromMe);
                maybeReact(db, chat, refs, mine);
            }
            ++g;
        }
        // The rows of all chats are written in the one transaction opened above and become final
        // here, before the file is closed.
        db.commit();
        db.close();
    }

    QString waJid(int index) const
    {
        return phoneOf(index, kPeople[index]).mid(1) + QStringLiteral("@s.whatsapp.net");
    }

    void buildWhatsApp()
    {
        WhatsAppCacheBuilder wa(DemoHomeGenerator::whatsAppCachePath(m_build));
        wa.begin();
        // People who are on both services, one only on WhatsApp, one contact known only by push name.
        const int people[] = { 1, 4, 6, 24, 25, 22 };
        int n = 0;
        for (int index : people) {
            const QString jid = waJid(index);
            const Person &p = kPeople[index];
            WhatsAppCacheBuilder::ContactSpec contact;
            contact.jid = jid;
            if (index != 22)
                contact.displayName = fullName(p);
            contact.pushName = QString::fromUtf8(p.first);
            wa.addContact(contact);
            wa.addThread({ jid, std::nullopt, false, std::nullopt, std::nullopt, false });
            const Script &script = scripts()[size_t(n + 3) % scripts().size()];
            // Thread n ends roughly 3n² + 1 hours ago, from about 1 hour for the first to 76 for
            // the sixth. The further 120 seconds per line make room for the steps below.
            QDateTime t = m_now.addSecs(-qint64(n * n * 3 + 1) * 3600 - qint64(script.size()) * 120);
            for (const Line &line : script) {
                // Lines are at least 60 seconds apart. The unread mark below needs that: with the
                // last-seen time set 30 seconds before the newest message, that message alone
                // falls after it.
                t = t.addSecs(60 + pick(120));
                WhatsAppCacheBuilder::MessageSpec m;
                m.threadJid = jid;
                m.fromMe = line.fromMe;
                m.at = t;
                m.body = QString::fromUtf8(line.text);
                // This comes before addMessage because it also fills in the message id, which the
                // cache and the service's page have to share.
                rememberWhatsApp(m, index != 22 ? fullName(p) : QString::fromUtf8(p.first));
                wa.addMessage(m);
            }
            // Seen up to the previous message for every other thread: the last one stays unread.
            if (n % 2 == 0)
                wa.setLastSeen(jid, t.addSecs(-30));
            else
                wa.setLastSeen(jid, t.addSecs(5));
            ++n;
        }
        const struct {
            const char *jid;
            const char *name;
            std::vector<int> members;
        } groups[] = {
            { "120363041000000001@g.us", "Weekend football", { 1, 6, 24 } },
            { "120363041000000002@g.us", "Cousins", { 4, 25 } },
        };
        int g = 0;
        for (const auto &group : groups) {
            const QString jid = QString::fromLatin1(group.jid);
            wa.addThread({ jid, QString::fromUtf8(group.name), true, std::nullopt, std::nullopt, false });
            const Script &script = groupScripts()[size_t(g + 1) % groupScripts().size()];
            // The groups start 7 and 14 hours ago, and their lines run forward from there.
            QDateTime t = m_now.addSecs(-qint64(g + 1) * 7 * 3600);
            for (const Line &line : script) {
                t = t.addSecs(90 + pick(200));
                WhatsAppCacheBuilder::MessageSpec m;
                m.threadJid = jid;
                m.fromMe = line.fromMe;
                // A member is drawn for the user's own lines as well and then ignored, so the
                // number of draws depends on the length of the script and not on who speaks.
                const int member = group.members[size_t(pick(int(group.members.size())))];
                if (!line.fromMe)
                    m.senderJid = waJid(member);
                m.at = t;
                m.body = QString::fromUtf8(line.text);
                rememberWhatsApp(m, fullName(kPeople[member]));
                wa.addMessage(m);
            }
            // Lines here are 90 to 289 seconds apart, so going back 400 seconds leaves at least
            // the last two messages of the first group after the last-seen time. The second group
            // is seen up to its end.
            wa.setLastSeen(jid, g == 0 ? t.addSecs(-400) : t);
            ++g;
        }
        wa.commit();
        wa.close();
    }

    // The WhatsApp service's page of a thread holds what its cache holds, with the name it
    // knows for the sender of another's message.
    void rememberWhatsApp(WhatsAppCacheBuilder::MessageSpec &m, const QString &senderName)
    {
        // The counter runs across all threads, from 3EB0DEMO000001 on, so ids are unique in the
        // whole cache. The message is changed in place, which is why it is taken by non-const
        // reference.
        m.messageId = QStringLiteral("3EB0DEMO%1").arg(++m_waMessages, 6, 10, QLatin1Char('0'));
        nlohmann::ordered_json message;
        message["message_id"] = m.messageId->toStdString();
        message["thread_jid"] = m.threadJid.toStdString();
        // The user's own messages carry no sender. In a one-to-one thread the sender was not set,
        // and the thread's id, which is the other person's, takes its place.
        if (!m.fromMe) {
            message["sender_jid"] = m.senderJid.value_or(m.threadJid).toStdString();
            message["sender_name"] = senderName.toStdString();
        }
        message["from_me"] = m.fromMe;
        message["ts"] = m.at.toMSecsSinceEpoch();
        message["body"] = m.body.value_or(QString()).toStdString();
        message["message_type"] = "text";
        // Messages are appended in the order they are sent, oldest first; whatsAppService turns
        // the list round.
        m_waThreads[m.threadJid.toStdString()].push_back(message);
    }

    // The stand-in WhatsApp service: its socket and pid file where the application looks for
    // them (the real home's ~/.pelta-mcp), pairing by a code and then "connected", each thread's
    // messages, and sends that it records in the draft's file as the service does.
    nlohmann::ordered_json whatsAppService() const
    {
        using J = nlohmann::ordered_json;
        // One prepared reply per thread, keyed by its id and with the newest message first.
        J pages = J::object();
        for (const auto &[jid, messages] : m_waThreads) {
            J newestFirst = J::array();
            for (auto it = messages.rbegin(); it != messages.rend(); ++it)
                newestFirst.push_back(*it);
            pages[jid] = { { "result", { { "messages", newestFirst } } } };
        }
        // The drafts folder is given under the final home, because the build folder no longer
        // exists under its own name when the service runs.
        const std::string drafts = (m_final + QStringLiteral("/.pelta-mcp/drafts")).toStdString();
        const J sent = { { "ok", true }, { "message_id", "DEMO-SENT" } };
        J service;
        service["run_until_killed"] = true;
        service["socket"] = "~/.pelta-mcp/daemon.sock";
        service["pid_file"] = "~/.pelta-mcp/daemon.pid";
        // What it sends goes into its cache, as the service's own sends do.
        service["rpc"]["sent_cache"] = DemoHomeGenerator::whatsAppCachePath(m_final).toStdString();
        // The reply to getThread is chosen by the thread_jid parameter, and a thread that was not
        // generated gets an empty list. The send methods share one made-up answer, and sendDraft
        // also names the folder in which the draft is marked as sent.
        service["rpc"]["methods"] = {
            { "getConnectionStatus", { { "result", { { "state", "connected" } } } } },
            { "getThread",
                { { "by_param", "thread_jid" }, { "replies", pages },
                    { "default", { { "result", { { "messages", J::array() } } } } } } },
            { "approveDraft", { { "result", J::object() } } },
            { "sendDraft", { { "result", sent }, { "marks_draft_sent_in", drafts } } },
            { "sendDirectMessage", { { "result", sent } } },
            { "sendReaction", { { "result", sent } } },
        };
        // A made-up code (it links nothing), then the phone "scans" it.
        service["rpc"]["subscribe"] = { { "subscription_id", "demo" },
            { "frames",
                J::array({ { { "delay_ms", 400 }, { "method", "qr.update" },
                               { "params", { { "qr", "2@DemoHomeStandInCodeNotARealLink,Zarvo=,Demo=,1" } } } },
                    { { "delay_ms", 6000 }, { "method", "state.update" },
                        { "params", { { "state", "connected" } } } } }) } };
        return service;
    }

    void writeContacts()
    {
        // The loop below enters a contact twice, by phone and by email. With 25 of the 28 people
        // in the contacts this comes to 50 entries, which is also the count written further down.
        nlohmann::json handles = nlohmann::json::object(); // sorted keys, as the exporter writes them
        QString vcards;
        for (int i = 0; i < kPeopleCount; ++i) {
            const Person &p = kPeople[i];
            if (!p.inContacts)
                continue;
            const QString name = fullName(p);
            const QString phone = phoneOf(i, p);
            // Phone keys are the last ten digits, without the country code, as in 2125550100. The
            // engine scenario shortens its handles the same way, so the two can be matched.
            handles[phone.right(10).toStdString()] = name.toStdString();
            handles[emailOf(p).toStdString()] = name.toStdString();
            // vCard lines end in CR LF, so the line ends are written out here and do not follow
            // the platform.
            vcards += QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\n");
            vcards += QStringLiteral("N:%1;%2;;;\r\nFN:%3\r\n")
                          .arg(QString::fromUtf8(p.last), QString::fromUtf8(p.first), name);
            // The number is the one from phoneOf in another notation, here +1 (212) 555-0100. Both
            // add 100 to the index, so a change to one has to be made in the other.
            vcards += QStringLiteral("TEL;TYPE=CELL:+1 (%1) 555-%2\r\n")
                          .arg(QString::fromLatin1(p.area))
                          .arg(100 + i, 4, 10, QLatin1Char('0'));
            vcards += QStringLiteral("EMAIL;TYPE=INTERNET:%1\r\n").arg(emailOf(p));
            if (p.birthday)
                vcards += QStringLiteral("BDAY:%1\r\n").arg(QString::fromLatin1(p.birthday));
            vcards += QStringLiteral("END:VCARD\r\n");
        }
        nlohmann::json cache = nlohmann::json::object();
        cache["version"] = 1;
        cache["source"] = "menubar-cnContactStore";
        cache["permission_status"] = "granted";
        cache["handles"] = handles;
        cache["generated_at"] = m_now.toString(Qt::ISODate).toStdString();
        cache["count"] = handles.size();
        writeFileAtomically(m_build + QStringLiteral("/.orrin-mcp/contacts-cache.json"),
            QByteArray::fromStdString(cache.dump(2)));
        // The vCard copy lies at the top of the home for importing and keeps default permissions,
        // unlike the cache above.
        writeFileAtomically(m_build + QStringLiteral("/contacts.vcf"), vcards.toUtf8(), false);
    }

    QString nextDraftId()
    {
        quint32 w[4];
        for (quint32 &x : w)
            x = m_rng();
        // These two lines set the version 4 and variant bits of a random UUID. A second word of
        // 1234abcd becomes 12344bcd and is printed as 1234-4bcd; the top two bits of the third
        // word become binary 10.
        w[1] = (w[1] & 0xFFFF0FFFu) | 0x00004000u;
        w[2] = (w[2] & 0x3FFFFFFFu) | 0x80000000u;
        // The sixteen bytes are printed as 8-4-4-4-12 hex digits, where the final twelve are the
        // lower half of the third word and the whole fourth one.
        return QStringLiteral("%1-%2-%3-%4-%5%6")
            .arg(w[0], 8, 16, QLatin1Char('0'))
            .arg(w[1] >> 16, 4, 16, QLatin1Char('0'))
            .arg(w[1] & 0xFFFF, 4, 16, QLatin1Char('0'))
            .arg(w[2] >> 16, 4, 16, QLatin1Char('0'))
            .arg(w[2] & 0xFFFF, 4, 16, QLatin1Char('0'))
            .arg(w[3], 8, 16, QLatin1Char('0'));
    }

    void writeDrafts()
    {
        DraftFileBuilder drafts(m_build);
        // Builds a Messages draft for a person, created the given number of minutes ago. Calling
        // it draws an id, so adding or moving a draft changes the ids of those after it.
        const auto stage = [&](int person, const QString &body, qint64 minutesAgo) {
            auto f = DraftFileBuilder::minimal(nextDraftId(), imessageHandleOf(person, kPeople[person]), body,
                isoMillis(m_now.addSecs(-minutesAgo * 60)));
            f.toHandleName = fullName(kPeople[person]);
            f.source = QStringLiteral("claude-desktop");
            f.platform = QStringLiteral("imessage");
            f.schemaVersion = 1;
            return f;
        };
        // The text answers the dinner exchange that chat 0 closes with.
        drafts.write(stage(0, QStringLiteral("Booked! Table for two at 7:30 on Friday 🍝"), 12));
        auto later = stage(
            2, QStringLiteral("Here are the photos from the hike, the ridge one is my favourite"), 40);
        // Three hours ahead of the generation time, so the schedule is still open when the home is
        // new.
        later.scheduledSendAt = isoMillis(m_now.addSecs(3 * 3600));
        drafts.write(later);
        auto unknown
            = stage(22, QStringLiteral("Hi Julia, thanks for reaching out — happy to chat next week."), 95);
        // Person 22 is one of those left out of the contacts, which fits this flag.
        unknown.inducedByUnknownContact = true;
        drafts.write(unknown);
        auto group = stage(0, QStringLiteral("I'll bring dessert too!"), 5);
        // The handle lists the ten-digit numbers of the members with a bar between them:
        // imessage-group-pending:2125550100|4155550101. The target set below holds the same two
        // people with their full numbers, so both have to be changed together.
        group.toHandle = QStringLiteral("imessage-group-pending:") + phoneOf(0, kPeople[0]).right(10)
            + QLatin1Char('|') + phoneOf(1, kPeople[1]).right(10);
        group.toHandleName = fullName(kPeople[0]) + QStringLiteral(", ") + fullName(kPeople[1]);
        group.imessageGroup
            = DraftFileBuilder::groupTarget({ phoneOf(0, kPeople[0]), phoneOf(1, kPeople[1]) },
                { fullName(kPeople[0]), fullName(kPeople[1]) });
        drafts.write(group);

        // The WhatsApp counterpart addresses the person by WhatsApp id and starts in the pending
        // approval state. The two people used below both have a thread in the cache.
        const auto stageWa = [&](int person, const QString &body, qint64 minutesAgo) {
            auto f = DraftFileBuilder::minimal(
                nextDraftId(), waJid(person), body, isoMillis(m_now.addSecs(-minutesAgo * 60)));
            f.toHandleName = fullName(kPeople[person]);
            f.platform = QStringLiteral("whatsapp");
            f.approvalState = QStringLiteral("pending");
            f.schemaVersion = 1;
            f.source = QStringLiteral("claude-desktop");
            return f;
        };
        drafts.write(stageWa(4, QStringLiteral("Sunday works for me, see you at the market at 10"), 20));
        drafts.write(stageWa(24, QStringLiteral("Congrats on the new job!! 🎉"), 180));

        // A schedule once held for the night; until the user approves it, the application's
        // scheduled sends hold it for approval.
        auto held = stage(9, QStringLiteral("Morning! Are we still on for the run at 7?"), 30);
        // The time is still 14 hours off. It is kept next to the reason for holding, so the draft
        // shows a plan as well as why it waits.
        held.scheduledSendAt = isoMillis(m_now.addSecs(14 * 3600));
        held.scheduleHoldReason = QStringLiteral("quiet_hours");
        drafts.write(held);

        // A draft already sent, as the send road leaves it: its sent time and service in the file,
        // a line in the send audit log and the message in Liam's transcript (his newest exchange
        // has this reply of the user's).
        auto sent = stage(3, QStringLiteral("Thank you so much ❤️"), 250);
        // 235 minutes is the age of chat 3 in buildMessages, 25 + 3 × 70. The 4 × 90 seconds on
        // top make it 241 minutes ago, which is after the draft was created at 250 minutes and a
        // little before the end of that exchange.
        sent.sentAt = isoMillis(m_now.addSecs(-235 * 60 - 4 * 90));
        sent.sendService = QStringLiteral("iMessage");
        drafts.write(sent);
        // The audit line takes its time and service from the draft, so both are set before this
        // call.
        writeSendAudit(sent);
    }

    // One line of the iMessage send audit log, as the send road writes it.
    void writeSendAudit(const DraftFileFields &draft)
    {
        // The draft needs a sent time in the form isoMillis writes; without one the date is
        // invalid and the logged time means nothing.
        const QDateTime at = QDateTime::fromString(draft.sentAt.value_or(QString()), Qt::ISODateWithMs);
        nlohmann::ordered_json line;
        line["ts"] = at.toMSecsSinceEpoch();
        line["draft_id"] = draft.id.toStdString();
        line["to_handle"] = draft.toHandle.toStdString();
        // The log keeps a hash of the text instead of the text itself.
        line["body_sha256"]
            = QCryptographicHash::hash(draft.body.toUtf8(), QCryptographicHash::Sha256).toHex().toStdString();
        line["service"] = draft.sendService.value_or(QStringLiteral("iMessage")).toStdString();
        // Lines gather in the member and the whole log is written again on each call, so a further
        // sent draft would add its line without losing the earlier ones.
        m_audit += QByteArray::fromStdString(line.dump()) + '\n';
        writeFileAtomically(m_build + QStringLiteral("/.orrin-mcp/send-audit.log"), m_audit);
    }

    // What the AI clients did through the MCP servers today, for History.
    void writeActivity()
    {
        // The stage_draft rows match drafts from writeDrafts by service and age: 250, 95, 40 and
        // 12 minutes for iMessage, 180 and 20 for WhatsApp. Change an age there and the history no
        // longer agrees with the drafts.
        const struct {
            const char *transport;
            const char *tool;
            qint64 minutesAgo;
        } calls[] = {
            { "imessage", "get_recent_messages", 260 },
            { "imessage", "stage_draft", 250 },
            { "imessage", "search_contacts", 96 },
            { "imessage", "stage_draft", 95 },
            { "whatsapp", "list_chats", 181 },
            { "whatsapp", "stage_draft", 180 },
            { "imessage", "get_recent_messages", 41 },
            { "imessage", "stage_draft", 40 },
            { "whatsapp", "stage_draft", 20 },
            { "imessage", "stage_draft", 12 },
        };
        QByteArray log;
        for (const auto &call : calls) {
            nlohmann::ordered_json line;
            line["transport"] = call.transport;
            line["tool"] = call.tool;
            line["ts"] = isoMillis(m_now.addSecs(-call.minutesAgo * 60)).toStdString();
            line["pid"] = 41000 + pick(900);
            // Each call is one JSON object on a line of its own, which is why it is dumped without
            // indentation.
            log += QByteArray::fromStdString(line.dump()) + '\n';
        }
        writeFileAtomically(m_build + QStringLiteral("/.orrin-mcp/mcp-activity.jsonl"), log);
    }

    void writeScenario()
    {
        nlohmann::ordered_json scenario;
        // The path names the final home, so that sends are recorded in the database the
        // application reads after the rename.
        scenario["record_into_chat_db"] = DemoHomeGenerator::chatDbPath(m_final).toStdString();
        writeFileAtomically(m_build + QStringLiteral("/bin/osascript-scenario.json"),
            QByteArray::fromStdString(scenario.dump(2)) + '\n');
    }

    // The birthday engine's stand-in (the fake companion) answers the Keep Tabs questions from what
    // this home holds: the one-to-one chats with their row ids and how long each has been quiet.
    void writeEngineScenario()
    {
        nlohmann::ordered_json statuses = nlohmann::ordered_json::array();
        nlohmann::ordered_json recommendations = nlohmann::ordered_json::array();
        for (const DirectChat &chat : m_directChats) {
            const Person &p = kPeople[chat.person];
            // Email handles are compared in lower case and phone numbers by their last ten digits,
            // the same form as the keys of the contacts cache.
            const QString canon = chat.handle.contains(QLatin1Char('@')) ? chat.handle.toLower()
                                                                         : chat.handle.right(10);
            nlohmann::ordered_json status;
            status["canon"] = canon.toStdString();
            status["thread_id"] = chat.rowId;
            status["last_texted_days"] = chat.quietDays;
            // People at every third position also have calls; for the others the field is missing
            // instead of holding a zero.
            if (chat.person % 3 == 0)
                status["last_call_days"] = chat.quietDays + 2;
            statuses.push_back(status);
            // Chats are in the order of the people, so the eight suggestions are the even
            // positions 0 to 14. The invented message counts fall from 180 to 96 along the way.
            if (recommendations.size() < 8 && chat.person % 2 == 0) {
                nlohmann::ordered_json r;
                r["name"] = fullName(p).toStdString();
                r["best_handle"] = chat.handle.toStdString();
                r["out_count"] = 180 - chat.person * 6;
                r["call_count"] = chat.person % 3 == 0 ? 6 : 0;
                r["last_texted_days"] = chat.quietDays;
                // The suggested rhythm follows the silence so far: under 7 days gives 7, under 30
                // gives 14, and anything longer 30. A chat quiet for 2 days gets 7 and one quiet
                // for 45 gets 30.
                r["suggested_frequency_days"] = chat.quietDays < 7 ? 7 : chat.quietDays < 30 ? 14 : 30;
                r["why"] = chat.person % 3 == 0 ? "You text and call often" : "One of the people you text most";
                recommendations.push_back(r);
            }
        }
        nlohmann::ordered_json recommend;
        recommend["contacts_available"] = true;
        recommend["signals_available"] = true;
        recommend["count"] = recommendations.size();
        recommend["recommendations"] = recommendations;
        nlohmann::ordered_json status;
        status["signals_available"] = true;
        status["count"] = statuses.size();
        status["statuses"] = statuses;
        nlohmann::ordered_json cadence;
        cadence["signals_available"] = true;
        cadence["count"] = 0;
        cadence["cadences"] = nlohmann::ordered_json::array();
        auto answer = [](const nlohmann::ordered_json &reply) {
            nlohmann::ordered_json a;
            a["stdout"] = nlohmann::ordered_json::array({ reply.dump() });
            a["delay_ms"] = 300;
            return a;
        };
        nlohmann::ordered_json config;
        config["commands"]["--list"] = answer(birthdayList());
        config["commands"]["--gaps"] = answer(birthdayGaps());
        for (const char *curation : { "--pin", "--unpin", "--mute", "--unmute" })
            config["commands"][curation] = nlohmann::ordered_json::object();
        config["commands"]["--keep-tabs-recommend"] = answer(recommend);
        config["commands"]["--keep-tabs-status"] = answer(status);
        config["commands"]["--keep-tabs-cadence"] = answer(cadence);
        // The analytics engine's stand-in writes one report, whatever the request.
        nlohmann::ordered_json analytics;
        analytics["analytics_report"] = analyticsReport();
        analytics["delay_ms"] = 800;
        config["commands"]["--analytics-out"] = analytics;
        // The recap engine's stand-in writes a two-card story page, with its side of the bridge.
        nlohmann::ordered_json recap;
        recap["page_html"] = recapStory();
        recap["delay_ms"] = 1200;
        config["commands"]["--out"] = recap;
        // The same file also describes the WhatsApp service, found by program name instead of by
        // flag. It needs the threads that buildWhatsApp recorded.
        config["by_name"]["pelta-drafts-daemon"] = whatsAppService();
        writeFileAtomically(m_build + QStringLiteral("/bin/birthday-engine.json"),
            QByteArray::fromStdString(config.dump(2)) + '\n');
    }

    // A two-card story in the recap engine's place: a cover and a reply-speed card, swiped with the
    // arrow keys, answering the snapshot query and sending card requests through the bridge.
    static std::string recapStory()
    {
        // In the script, post does nothing when the message bridge is missing, so the page also
        // works in an ordinary browser. Moving wraps round by adding the number of cards before
        // the remainder: back from the first card gives (-1 + 2) % 2 = 1, the second. The loaded
        // message is posted last, after the snapshot object and the listeners are in place, so a
        // receiver can use them at once.
        return R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Your year in texts</title>
<style>
html, body { margin: 0; height: 100%; background: #1a0a14; color: #1a0a14; font-family: serif; }
.card { position: absolute; left: 50%; top: 40px; width: 360px; height: 560px; margin-left: -180px;
  border-radius: 18px; padding: 32px; box-sizing: border-box; display: none;
  background: linear-gradient(160deg, #ffb37a, #ff5e3a 55%, #b31c4d); }
.card.current { display: block; }
.kicker { font: 600 10px monospace; letter-spacing: 1.2px; text-transform: uppercase; opacity: 0.7; }
h1 { font-style: italic; font-weight: normal; font-size: 42px; margin: 18px 0; }
.big { font-style: italic; font-size: 64px; }
.hint { position: absolute; bottom: 24px; font: 600 10px monospace; text-transform: uppercase;
  background: none; border: 0; padding: 6px 0; color: inherit; cursor: pointer; }
</style></head>
<body>
<div class="card current" data-key="cover"><div class="kicker">00 &middot; cover</div>
<h1>Your year<br>in texts.</h1><p>A sample story from the demonstration home.</p>
<button type="button" class="hint" data-step="1">&rarr; next card</button></div>
<div class="card" data-key="reply-speed"><div class="kicker">01 &middot; reply speed</div>
<p>Half your replies land within</p><div class="big">4.2 min</div>
<button type="button" class="hint" data-step="-1">&larr; back</button></div>
<script>
(function () {
  var cards = document.querySelectorAll('.card');
  var current = 0;
  function post(body) {
    var h = window.webkit && window.webkit.messageHandlers;
    if (h && h.lumaroChatterfold) h.lumaroChatterfold.postMessage(body);
  }
  function show(i) {
    cards[current].classList.remove('current');
    current = (i + cards.length) % cards.length;
    cards[current].classList.add('current');
    post('advance');
  }
  window.__lumaroChatterfoldSnapshot = { current: function () {
    var c = cards[current], r = c.getBoundingClientRect();
    return { index: current, key: c.getAttribute('data-key'),
      filename: 'chatterfold-0' + (current + 1) + '-' + c.getAttribute('data-key') + '.png',
      rect: { x: r.left, y: r.top, width: r.width, height: r.height } };
  } };
  document.querySelectorAll('.hint').forEach(function (b) {
    b.addEventListener('click', function () { show(current + Number(b.getAttribute('data-step'))); });
  });
  document.addEventListener('keydown', function (e) {
    if (e.key === 'ArrowRight') show(current + 1);
    if (e.key === 'ArrowLeft') show(current - 1);
  });
  post('loaded');
})();
</script></body></html>
)HTML";
    }

    // A report of every section, in the analytics engine's format, over the demonstration people.
    nlohmann::ordered_json analyticsReport() const
    {
        using J = nlohmann::ordered_json;
        // The figures are written by hand and take nothing from the random engine, so they are the
        // same for any seed. The generation time, the weekly rows and the busiest day follow the
        // clock.
        J r;
        r["schema_version"] = "1";
        r["generated_at_ms"] = m_now.toMSecsSinceEpoch();
        r["window_label"] = "Past year";
        r["window_days"] = 365;
        // This total comes back in other sections and has to agree with them: 13900 one-to-one
        // plus 4532 in groups, and 15200 texts plus 2100 reactions plus 1132 attachments, both
        // give 18432. The comparison section repeats it as its current value.
        r["total_sent"] = 18432;
        r["archetype"] = { { "name", "The Steady Responder" }, { "short", "steady" },
            { "verdict", "You answer quickly and keep most threads moving." },
            { "why", "Most replies land within half an hour, and you start almost half of your conversations." } };
        r["latency"] = { { "total_reply_pairs", 6120 }, { "pct_within_5min", 38.4 }, { "pct_within_30min", 61.2 },
            { "pct_within_1hr", 72.5 }, { "pct_within_4hr", 88.1 }, { "mean_minutes", 74.3 },
            { "median_minutes", 12.5 }, { "thread_count", 41 } };
        // The share follows from the counts, 9 of 40 threads being 22.5 percent, and is repeated
        // in the comparison.
        r["ball_in_court"] = { { "total_threads_sampled", 40 }, { "threads_with_ball_in_court", 9 },
            { "pct_ball_in_court", 22.5 }, { "live_conversations_estimate", 14 } };
        J people = J::array(), recent = J::array(), chars = J::array(), shares = J::array(), initiators = J::array(),
          doubles = J::array(), streaks = J::array(), top = J::array();
        // The first eight people fill the per-person lists with values that fall or rise steadily
        // by rank. Messages go from 2400 down in steps of 260 to 580, and the shorter lists stop
        // after six and five people.
        int rank = 0;
        for (const Person &p : kPeople) {
            if (rank >= 8)
                break;
            const std::string name = fullName(p).toStdString();
            const int count = 2400 - rank * 260;
            people.push_back({ { "name", name }, { "count", count } });
            if (rank < 6)
                recent.push_back({ { "name", name }, { "count", 210 - rank * 25 } });
            chars.push_back({ { "name", name }, { "chars", count * 41 } });
            shares.push_back({ { "name", name }, { "you_words", count * 6 }, { "them_words", count * 7 },
                { "your_share_pct", 46.0 + rank * 1.5 } });
            initiators.push_back({ { "name", name }, { "conversations", 60 - rank * 5 }, { "you_started", 30 - rank * 2 },
                { "they_started", 30 - rank * 3 }, { "pct_you_start", 50.0 + rank * 2.5 } });
            doubles.push_back({ { "name", name }, { "double_texts", 40 - rank * 4 }, { "outbound", count },
                { "rate_pct", 4.5 - rank * 0.3 } });
            streaks.push_back({ { "name", name }, { "days", 34 - rank * 3 }, { "ended", "2025-02-14" } });
            if (rank < 5)
                top.push_back({ { "name", name }, { "count", count }, { "pct", 14.0 - rank * 1.8 } });
            ++rank;
        }
        // The last group has neither a label nor a fair share ratio, which covers a report with
        // those fields missing. For the others the ratio is the user's percentage times the
        // participants: 21.9 percent of five people is about 1.1.
        r["group_contribution"] = { { "total_groups_analyzed", 6 }, { "total_messages_in_groups", 9400 },
            { "user_messages_in_groups", 1630 }, { "user_contribution_pct", 17.3 }, { "user_reaction_rate_pct", 8.2 },
            { "groups_where_user_silent", 1 }, { "groups_mostly_reactions", 2 },
            { "per_thread",
                J::array({ { { "thread_label", "Family" }, { "participant_count", 5 }, { "total", 4200 },
                               { "user_count", 920 }, { "user_pct", 21.9 }, { "fair_share_ratio", 1.1 } },
                    { { "thread_label", "Book Club" }, { "participant_count", 7 }, { "total", 2100 },
                        { "user_count", 260 }, { "user_pct", 12.4 }, { "fair_share_ratio", 0.87 } },
                    { { "participant_count", 4 }, { "total", 900 }, { "user_count", 40 }, { "user_pct", 4.4 } } }) } };
        r["top_people"] = people;
        r["top_people_l30"] = recent;
        r["top_people_by_chars"] = chars;
        r["talk_listen"] = { { "you_words", 210400 }, { "them_words", 251900 }, { "your_share_pct", 45.5 },
            { "per_thread", shares } };
        J rows = J::array();
        // Going back 51 weeks makes the 52nd row start on the day of generation.
        const QDate firstWeek = m_now.date().addDays(-7 * 51);
        for (int week = 0; week < 52; ++week) {
            const QDate day = firstWeek.addDays(7 * week);
            // Multiplying by the week and taking a remainder gives an uneven but repeatable curve,
            // between 260 and 449 for sent and between 300 and 509 for received messages.
            const int sent = 260 + (week * 37) % 190;
            const int received = 300 + (week * 53) % 210;
            rows.push_back({ { "period", day.toString(Qt::ISODate).toStdString() },
                { "label", day.toString(QStringLiteral("MMM d")).toStdString() }, { "sent", sent },
                { "received", received }, { "one_to_one_sent", sent * 3 / 4 }, { "one_to_one_received", received * 3 / 4 },
                { "group_sent", sent / 4 }, { "group_received", received / 4 } });
        }
        r["activity_trend"] = { { "granularity", "week" }, { "rows", rows } };
        J buckets = J::array();
        J peak;
        // Starting at -1 lets the first bucket become the peak, and the strict comparison keeps
        // the earliest one when several share the highest value.
        int peakSent = -1;
        for (int weekday = 0; weekday < 7; ++weekday) {
            for (int hour = 0; hour < 24; ++hour) {
                // The base follows the day: 2 before 7 o'clock, 20 in the morning, 30 in the
                // afternoon and 45 from 18 o'clock. On weekday 0 at 18 the sent count is 45 + 54 %
                // 17 = 48, the received one 48 + 90 % 11 = 50, and the total 98.
                const int base = hour < 7 ? 2 : hour < 12 ? 20 : hour < 18 ? 30 : 45;
                const int sent = base + (weekday * 7 + hour * 3) % 17;
                const int received = sent + (hour * 5) % 11;
                J b = { { "weekday", weekday }, { "hour", hour }, { "sent", sent }, { "received", received },
                    { "total", sent + received } };
                if (sent > peakSent) {
                    peakSent = sent;
                    peak = b;
                }
                buckets.push_back(b);
            }
        }
        r["rhythm"] = { { "buckets", buckets }, { "peak_sent", peak } };
        r["conversation_mix"] = { { "one_to_one", { { "sent", 13900 }, { "received", 15800 } } },
            { "groups", { { "sent", 4532 }, { "received", 7800 } } },
            { "kinds",
                { { "text", { { "sent", 15200 }, { "received", 19100 } } },
                    { "reaction", { { "sent", 2100 }, { "received", 2600 } } },
                    { "attachment", { { "sent", 1132 }, { "received", 1900 } } } } } };
        r["comparison"] = { { "mode", "previous matching window" },
            { "metrics",
                J::array({ { { "key", "total_sent" }, { "label", "Sent" }, { "unit", "count" }, { "current", 18432 },
                               { "previous", 16990 }, { "delta", 1442 } },
                    { { "key", "median_reply" }, { "label", "Median reply" }, { "unit", "minutes" }, { "current", 12.5 },
                        { "previous", 15 }, { "delta", -2.5 } },
                    { { "key", "ball_in_court" }, { "label", "Ball in court" }, { "unit", "percent" },
                        { "current", 22.5 }, { "previous", 25.1 }, { "delta", -2.6 } } }) } };
        r["initiators"] = { { "conversations", 410 }, { "you_started", 188 }, { "they_started", 222 },
            { "pct_you_start", 45.9 }, { "per_contact", initiators } };
        // The days fall with the rank, so the first entry is the longest streak. An empty list
        // would give null here instead of reading past its end.
        r["streaks"] = { { "best", streaks.empty() ? J() : streaks.front() }, { "per_contact", streaks } };
        r["double_texts"] = { { "double_texts", 612 }, { "outbound_messages", 13900 }, { "rate_pct", 4.4 },
            { "per_contact", doubles } };
        r["busiest_day"] = { { "date", m_now.date().addDays(-40).toString(Qt::ISODate).toStdString() }, { "total", 412 },
            { "sent", 190 }, { "received", 222 } };
        J hours = J::array();
        for (int hour = 0; hour < 24; ++hour)
            hours.push_back({ { "hour", hour }, { "sent", 40 + (hour * 29) % 120 }, { "received", 50 + (hour * 31) % 130 } });
        r["hours"] = { { "buckets", hours }, { "night_owl_pct", 6.8 }, { "peak_hour", 21 } };
        r["top_share"] = { { "total", 29700 }, { "people", top }, { "others_count", 15800 }, { "others_pct", 53.2 } };
        r["emoji"] = { { "pct_messages_with_emoji", 18.6 },
            { "top_emoji", J::array({ "\U0001F602", "\u2764\uFE0F", "\U0001F64F", "\U0001F525", "\U0001F605" }) } };
        r["style"] = { { "pct_no_terminal_punct", 64.2 }, { "median_chars", 31 } };
        r["age"] = { { "estimated_age", 34 }, { "confidence", 0.6 } };
        r["filters"] = { { "excluded_business_1to1_threads", 7 } };
        return r;
}

    // The birthday engine's list: every contact with a birthday, by the next one from now; the
    // first two are on the user's list, every third is a suggestion.
    nlohmann::ordered_json birthdayList() const
    {
        struct Row {
            int person;
            QDate birth;
            QDate next;
        };
        std::vector<Row> rows;
        // Today is the date in the machine's time zone, unlike the UTC times elsewhere. Close to
        // midnight the same generation time can therefore give different day counts on two
        // machines.
        const QDate today = m_now.toLocalTime().date();
        for (int i = 0; i < kPeopleCount; ++i) {
            const Person &p = kPeople[i];
            if (!p.birthday || !p.inContacts)
                continue;
            const QDate birth = QDate::fromString(QString::fromLatin1(p.birthday), Qt::ISODate);
            // This year's date is tried first and moved on a year if it has passed; a birthday
            // today stays and gives 0 days. For 5 January 2026 the date 1990-01-19 becomes
            // 2026-01-19, 14 days away and turning 36. A birthday on 29 February would be an
            // invalid date in common years, and the table has none.
            QDate next(today.year(), birth.month(), birth.day());
            if (next < today)
                next = QDate(today.year() + 1, birth.month(), birth.day());
            rows.push_back({ i, birth, next });
        }
        // The stable sort keeps the order of the table for people who share a date. Position in
        // the sorted list then decides who is pinned, wished before or suggested.
        std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.next < b.next; });
        nlohmann::ordered_json upcoming = nlohmann::ordered_json::array();
        int n = 0;
        for (const Row &r : rows) {
            const Person &p = kPeople[r.person];
            const QString handle = imessageHandleOf(r.person, p);
            nlohmann::ordered_json row;
            row["name"] = fullName(p).toStdString();
            row["birthday"] = r.birth.toString(Qt::ISODate).toStdString();
            row["next_occurrence"] = r.next.toString(Qt::ISODate).toStdString();
            row["days_until"] = today.daysTo(r.next);
            row["weekday"] = QLocale(QLocale::English).dayName(r.next.dayOfWeek()).toStdString();
            row["age_turning"] = r.next.year() - r.birth.year();
            // A missing value is written as an explicit null, so the key is there for all rows.
            row["relationship"] = n == 0 ? nlohmann::ordered_json("friend") : nlohmann::ordered_json(nullptr);
            row["notes"] = nullptr;
            row["best_handle"] = handle.toStdString();
            row["handles"] = nlohmann::ordered_json::array({ handle.toStdString() });
            row["source"] = "contacts";
            row["pinned"] = n < 2;
            row["muted"] = false;
            row["out_count"] = 120 - r.person * 4;
            row["text_rank"] = n + 1;
            row["call_count"] = r.person % 3 == 0 ? 4 : 0;
            row["call_rank"] = nullptr;
            row["wished_before"] = n % 2 == 0;
            row["wished_years"] = n % 2 == 0 ? nlohmann::ordered_json::array({ r.next.year() - 1 })
                                             : nlohmann::ordered_json::array();
            // Six contacts have a birthday, so this selects the third and the sixth. The first
            // test keeps the two pinned people out, who are on the list already.
            const bool suggested = n >= 2 && n % 3 == 2;
            row["suggested"] = suggested;
            row["reasons"] = suggested ? nlohmann::ordered_json::array({ "One of the people you text most",
                                             "You wished them last year" })
                                       : nlohmann::ordered_json::array();
            row["suggested_message"] = "Happy birthday! Hope it's a great one.";
            upcoming.push_back(row);
            ++n;
        }
        nlohmann::ordered_json list;
        list["today"] = today.toString(Qt::ISODate).toStdString();
        list["window_days"] = 30;
        list["top_n"] = 12;
        list["signals_available"] = true;
        list["count"] = upcoming.size();
        list["upcoming"] = upcoming;
        return list;
    }

    // Close contacts without a birthday: the first three such people the user texts.
    nlohmann::ordered_json birthdayGaps() const
    {
        nlohmann::ordered_json gaps = nlohmann::ordered_json::array();
        for (const DirectChat &chat : m_directChats) {
            const Person &p = kPeople[chat.person];
            // The limit is part of the skip condition, so the loop runs on over the remaining
            // chats without adding more. With the present table the three are the people at
            // positions 1, 3 and 4.
            if (p.birthday || !p.inContacts || gaps.size() >= 3)
                continue;
            nlohmann::ordered_json gap;
            gap["name"] = fullName(p).toStdString();
            gap["best_handle"] = chat.handle.toStdString();
            gap["out_count"] = 90 - chat.person * 3;
            gap["call_count"] = 0;
            gap["reasons"] = nlohmann::ordered_json::array({ "You text often" });
            gaps.push_back(gap);
        }
        nlohmann::ordered_json result;
        result["contacts_available"] = true;
        result["count"] = gaps.size();
        result["gaps"] = gaps;
        return result;
    }

    // What buildMessages remembers of a one-to-one chat for the engine scenario and the birthday
    // gaps.
    struct DirectChat {
        // Position in the table of people.
        int person = 0;
        qint64 rowId = 0;
        // Whole days since the end of the newest exchange.
        qint64 quietDays = 0;
        QString handle;
    };
    std::vector<DirectChat> m_directChats;

    // Where files are written during the build; it must not appear in the content of a file, as
    // the folder is renamed afterwards.
    QString m_build;
    QString m_final;
    QDateTime m_now;
    std::mt19937 m_rng;
    // End of the exchange added last, the point from which a reaction is dated.
    QDateTime m_lastDate;
    int m_photo = 0;
    // Message text by guid, for the quotes in reactions.
    std::map<QString, QString> m_texts;
    // Messages by thread id, oldest first, shared between the cache and the service's pages.
    std::map<std::string, std::vector<nlohmann::ordered_json>> m_waThreads;
    int m_waMessages = 0;
    QByteArray m_audit;
};

bool isEmptyDir(const QString &path)
{
    // Hidden and system entries count as content, so a folder with nothing but a dot file is not
    // taken for empty and will not be replaced.
    return QDir(path)
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
        .isEmpty();
}

// Removes half-built homes that an interrupted run left next to `finalDir`.
void removeStaleBuilds(const QString &finalDir)
{
    const QFileInfo info(finalDir);
    QDir parent = info.absoluteDir();
    const QStringList stale = parent.entryList(
        { info.fileName() + QStringLiteral(".tmp-*") }, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : stale) {
        QDir candidate(parent.filePath(name));
        // A name that fits the pattern is not enough. The building file is written first and
        // removed last in a run, so finding it marks a folder as an unfinished build. A build
        // still in progress has it too, so two runs for one target must not overlap.
        if (candidate.exists(DemoHomeGenerator::buildingFileName()))
            candidate.removeRecursively();
    }
}

} // namespace

bool DemoHomeGenerator::isComplete(const QString &dir)
{
    // The marker is written after the content, and the database is checked as well, so a folder
    // that holds one of the two does not count as a demonstration home.
    return QFileInfo(QDir(dir).filePath(markerFileName())).isFile() && QFileInfo(chatDbPath(dir)).isFile();
}

bool DemoHomeGenerator::isCurrent(const QString &dir)
{
    QFile file(QDir(dir).filePath(markerFileName()));
    if (!isComplete(dir) || !file.open(QIODevice::ReadOnly))
        return false;
    // At most 64 KiB are read, and text that does not parse gives a value that is no object. A
    // home whose marker lacks the sends entry is complete but not current, and is rebuilt without
    // being forced.
    const nlohmann::json marker = nlohmann::json::parse(file.read(64 * 1024).toStdString(), nullptr, false);
    return marker.is_object() && marker.value(StandInHome::kSendsKey, std::string()) == StandInHome::kStandIns;
}

void DemoHomeGenerator::populate(const QString &buildDir, const QString &finalDir, const Options &options)
{
    // Fills the folder and leaves out the marker and building files, which the caller has to add.
    // A file that cannot be written ends it with an exception.
    Generator(buildDir, finalDir, options).run();
}

DemoHomeGenerator::Result DemoHomeGenerator::run(const Options &options)
{
    if (options.outputDir.trimmed().isEmpty())
        return { Outcome::Failed, QStringLiteral("no output folder given") };
    // The path is made absolute and loses a trailing slash. With the slash kept, the suffix added
    // further down would name a folder inside the target instead of one beside it.
    const QString finalDir = QDir::cleanPath(QFileInfo(options.outputDir).absoluteFilePath());
    const QFileInfo finalInfo(finalDir);
    const bool exists = finalInfo.exists();

    if (exists && !finalInfo.isDir())
        return { Outcome::Failed, finalDir + QStringLiteral(" exists and is not a folder") };
    // A home that is complete but out of date passes this test and is rebuilt below; forcing is
    // needed just for a current one.
    if (exists && isCurrent(finalDir) && !options.force)
        return { Outcome::LeftAsIs,
            QStringLiteral("demonstration home already present in ") + finalDir
                + QStringLiteral("; left as it is (use --force to rebuild it)") };
    // Force does not help here: a folder with content that is not a demonstration home is refused
    // in any case, so a mistyped path cannot cost the user's files.
    if (exists && !isComplete(finalDir) && !isEmptyDir(finalDir))
        return { Outcome::Failed,
            finalDir
                + QStringLiteral(" exists and is not a demonstration home; refusing to touch it "
                                 "(choose another folder)") };

    const QString parent = finalInfo.absolutePath();
    if (!QDir().mkpath(parent))
        return { Outcome::Failed, QStringLiteral("cannot create ") + parent };
    removeStaleBuilds(finalDir);

    // Process id and time make the name unlikely to clash with another run. The folder lies beside
    // the target, so the later rename moves a name and does not have to copy between volumes.
    const QString suffix = QStringLiteral(".tmp-%1-%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QDateTime::currentMSecsSinceEpoch());
    const QString buildDir = finalDir + suffix;
    if (!QDir().mkpath(buildDir))
        return { Outcome::Failed, QStringLiteral("cannot create ") + buildDir };
    // The folder is closed to other users before anything is written into it, and the rename keeps
    // these permissions.
    QFile::setPermissions(buildDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    try {
        // This comes first, so that a run that is cut off leaves a folder the next run can
        // recognise and remove.
        writeFileAtomically(buildDir + QLatin1Char('/') + buildingFileName(), QByteArray("building\n"));
        populate(buildDir, finalDir, options);
        nlohmann::ordered_json marker;
        marker["generated_at"] = options.now.toUTC().toString(Qt::ISODate).toStdString();
        marker["seed"] = options.seed;
        // Every send of this home goes to a stand-in, so the application may run its scheduled
        // sends and automations on it.
        marker[StandInHome::kSendsKey] = StandInHome::kStandIns;
        // The marker follows the content, and the building file goes last. At any moment before
        // that the folder still counts as unfinished.
        writeFileAtomically(
            buildDir + QLatin1Char('/') + markerFileName(), QByteArray::fromStdString(marker.dump(2)) + '\n');
        QFile::remove(buildDir + QLatin1Char('/') + buildingFileName());
    } catch (const std::exception &e) {
        QDir(buildDir).removeRecursively();
        return { Outcome::Failed,
            QStringLiteral("could not build the demonstration home: ") + QString::fromUtf8(e.what()) };
    }

    const bool replacing = exists && isComplete(finalDir);
    QString oldDir;
    if (exists) {
        if (replacing) {
            // Cutting the first four characters of the suffix leaves the process id and the time,
            // so .tmp-12-99 turns into .old-12-99.
            oldDir = finalDir + QStringLiteral(".old") + suffix.mid(4);
            // The old home is moved aside and not deleted, so it can be put back if the next step
            // fails. If even this fails, the new build is dropped and the old home stays where it
            // was.
            if (!QDir().rename(finalDir, oldDir)) {
                QDir(buildDir).removeRecursively();
                return { Outcome::Failed,
                    QStringLiteral("cannot move the old home out of the way: ") + finalDir };
            }
        } else {
            // Removing a folder this way works just for an empty one, so a file that appeared
            // since the check above is not lost; the rename that follows would then fail and be
            // reported.
            QDir().rmdir(finalDir); // empty
        }
    }
    // From the moment the old home was moved until this succeeds the target does not exist. On
    // failure the old home gets its name back, and the new build is removed.
    if (!QDir().rename(buildDir, finalDir)) {
        if (!oldDir.isEmpty())
            QDir().rename(oldDir, finalDir);
        QDir(buildDir).removeRecursively();
        return { Outcome::Failed, QStringLiteral("cannot move the new home into place: ") + finalDir };
    }
    // The old home is deleted after the new one is in place. The outcome is the same if some of it
    // cannot be removed.
    if (!oldDir.isEmpty())
        QDir(oldDir).removeRecursively();
    // An empty folder that was there before counts as created, since no home was replaced.
    return { replacing ? Outcome::Rebuilt : Outcome::Created,
        QStringLiteral("demonstration home ")
            + (replacing ? QStringLiteral("rebuilt in ") : QStringLiteral("created in ")) + finalDir };
}

} // namespace zarvo
