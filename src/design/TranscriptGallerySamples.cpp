/*
 * Draws sample pictures and writes dummy files into a temporary folder, describes them as
 * attachment maps for QML, and points the process-wide media services at a fake probe and fetcher.
 * The constructor does all of this in one pass, and the getters then hand out the stored results.
 * The video map and the probe share one clip path, which ties the poster to the attachment.
 * WhatsApp samples have no file: whatsappMedia() puts the wanted outcome in the message ID, where
 * the fetcher reads it. The destructor takes both fakes out of the services again.
 */
#include "design/TranscriptGallerySamples.h"

#include "design/TranscriptMediaServices.h"
#include "design/TranscriptVariants.h"
#include "design/TranscriptWidgets.h"
#include "design/WhatsAppMediaFetcher.h"
#include "messages/FakeVideoProbe.h"

#include <QFile>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QQmlEngine>

namespace zarvo {

namespace {

// Never answers "loading" downloads; fails every other one at once.
class SampleFetcher final : public WhatsAppMediaFetcher {
public:
    // For "loading" done is dropped without being called, so the caller keeps waiting. For other
    // IDs done runs before this method returns, so a caller has to be ready for the answer before
    // it makes the call.
    void downloadMedia(const QString &, const QString &messageID, QObject *,
        std::function<void(std::optional<QString>)> done) override
    {
        if (messageID != QLatin1String("loading"))
            done(std::nullopt);
    }
};

// A small landscape: sky, sun, two hills.
QImage landscape(QSize size, QColor sky, QColor hill)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, sky.lighter(130));
    gradient.setColorAt(1, sky);
    p.fillRect(image.rect(), gradient);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xD2, 0x6A));
    // Positions are fractions of the size, so one scene fits every format. Both radii come from
    // the height, which keeps the sun round: at 480x320 it is centred at (345.6, 96) with radius
    // 38.4.
    p.drawEllipse(
        QPointF(size.width() * 0.72, size.height() * 0.3), size.height() * 0.12, size.height() * 0.12);
    p.setBrush(hill.lighter(115));
    // The hills are ellipses that run past the image edges, so only their tops show. At 480x320
    // this one starts at x -96, y 192 and would end at y 448.
    p.drawEllipse(QRectF(-size.width() * 0.2, size.height() * 0.6, size.width() * 0.9, size.height() * 0.8));
    p.setBrush(hill);
    p.drawEllipse(QRectF(size.width() * 0.3, size.height() * 0.55, size.width() * 1.0, size.height() * 0.9));
    return image;
}

// Returns the path even when the file could not be opened, so a map can name a file that does not
// exist.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace

TranscriptGallerySamples::TranscriptGallerySamples(QObject *parent)
    : QObject(parent)
    , m_probe(std::make_shared<FakeVideoProbe>())
    , m_fetcher(std::make_unique<SampleFetcher>())
{
    landscape(QSize(480, 320), QColor(0x5A, 0x9B, 0xD5), QColor(0x4C, 0x8C, 0x4A))
        .save(m_dir.filePath("photo.png"));
    landscape(QSize(300, 420), QColor(0xE0, 0x8A, 0x5C), QColor(0x6B, 0x4F, 0x8C))
        .save(m_dir.filePath("portrait.png"));
    // The clip's content is not a video. The length and poster exist only in the probe, registered
    // under this exact path.
    const QString clip = write(m_dir, QStringLiteral("clip.mp4"), "sample");
    m_probe->addVideo(
        clip, { 83.0, landscape(QSize(640, 360), QColor(0x33, 0x44, 0x66), QColor(0x22, 0x66, 0x55)) });
    // The file is filled to 48,213 bytes so that its size on disk agrees with the byteCount given
    // to the document map below.
    const QString doc = write(m_dir, QStringLiteral("Quarterly plan.pdf"), QByteArray(48'213, 'x'));

    auto attachment = [](const QString &path, const char *mime, qint64 bytes) {
        MessageAttachmentRef ref;
        ref.path = path;
        ref.mimeType = QString::fromLatin1(mime);
        ref.byteCount = bytes;
        return TranscriptVariants::toVariant(ref);
    };
    m_photo = attachment(m_dir.filePath("photo.png"), "image/png", 0);
    m_portrait = attachment(m_dir.filePath("portrait.png"), "image/png", 0);
    m_video = attachment(clip, "video/mp4", 0);
    m_document = attachment(doc, "application/pdf", 48'213);
    m_avatar = landscape(QSize(96, 96), QColor(0xB0, 0x7A, 0x5A), QColor(0x5A, 0x3A, 0x2A));

    // Starts from a copy of the current services, so the URL opener and the inline player flags
    // stay as they were. The services hold the fetcher as a raw pointer while this object owns it.
    TranscriptMediaServices services = TranscriptMediaServices::current();
    services.videoProbe = m_probe;
    services.whatsappMedia = m_fetcher.get();
    TranscriptMediaServices::install(services);
    // Changes the default locale of the whole process. Separator labels use the default QLocale,
    // so their day names and times come out in US English on any machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TranscriptWidgets::instance()->setFixedNow(
        QDateTime::fromString(QStringLiteral("2026-03-12T15:00:00Z"), Qt::ISODate));
}

TranscriptGallerySamples::~TranscriptGallerySamples()
{
    // Clears an entry only if it is still the one from this object, so services installed later by
    // others survive. The fetcher entry has to go before m_fetcher is destroyed, or the raw
    // pointer would dangle.
    TranscriptMediaServices services = TranscriptMediaServices::current();
    if (services.whatsappMedia == m_fetcher.get())
        services.whatsappMedia = nullptr;
    if (services.videoProbe == m_probe)
        services.videoProbe.reset();
    TranscriptMediaServices::install(services);
}

TranscriptGallerySamples *TranscriptGallerySamples::create(QQmlEngine *, QJSEngine *)
{
    static TranscriptGallerySamples *shared = new TranscriptGallerySamples();
    // The object has no parent, so without this call a QML engine could take ownership and delete
    // it while other engines still use it.
    QQmlEngine::setObjectOwnership(shared, QQmlEngine::CppOwnership);
    return shared;
}

QVariantMap TranscriptGallerySamples::whatsappMedia(const QString &mimeType, const QString &outcome) const
{
    MessageAttachmentRef ref;
    ref.mimeType = mimeType;
    ref.name = QStringLiteral("Boarding pass.pdf");
    ref.whatsappThreadJID = QStringLiteral("15550100@s.whatsapp.net");
    // The path stays unset and so is left out of the map.
    ref.whatsappMessageID = outcome;
    return TranscriptVariants::toVariant(ref);
}

} // namespace zarvo
