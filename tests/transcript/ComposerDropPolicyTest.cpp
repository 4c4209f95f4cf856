#include "transcript/ComposerDropPolicy.h"

#include "core/UserRuntimeFolder.h"
#include "messages/AttachmentThumbnailLoader.h"
#include "platform/ImageDecodeBudget.h"
#include "services/ContactAvatarStore.h"
#include "support/ScopedEnv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zarvo;

namespace {

QByteArray encoded(const QSize &size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

// A photo too large for a contact's picture but well within a drop's or a thumbnail's budget
// (about 17 MB decoded), read while contact pictures are decoded on other threads: each reader
// keeps to its own budget, and none of them moves the one limit the whole process shares.
TEST(ImageDecodeBudgets, ALargePhotoDecodesBesideContactPictures)
{
    ImageDecodeBudget::installProcessLimit();
    const QSize large(2400, 1800);
    const QByteArray largeJpeg = encoded(large, "JPG");
    const QByteArray largePng = encoded(large, "PNG");
    const QByteArray avatar = encoded(QSize(96, 96), "PNG");
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("photo.png"));
    {
        QFile file(photo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(largePng);
    }

    // Alone: the contact picture's budget refuses the photo; a drop and a thumbnail take it.
    EXPECT_TRUE(ContactAvatarStore::decodeThumbnail(avatar).size() == QSize(96, 96));
    EXPECT_TRUE(ContactAvatarStore::decodeThumbnail(largePng).isNull());
    EXPECT_EQ(QImageReader::allocationLimit(), ImageDecodeBudget::kProcessLimitMegabytes);

    std::atomic<bool> done = false;
    std::atomic<int> avatarFailures = 0;
    std::vector<std::thread> pictures;
    for (int i = 0; i < 3; ++i) {
        pictures.emplace_back([&] {
            while (!done) {
                if (ContactAvatarStore::decodeThumbnail(avatar).isNull()
                    || !ContactAvatarStore::decodeThumbnail(largeJpeg).isNull())
                    ++avatarFailures;
            }
        });
    }
    int drops = 0, thumbnails = 0;
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        if (ComposerDropPolicy::writeDroppedImage(largeJpeg, dir.filePath(QStringLiteral("drops"))))
            ++drops;
        AttachmentThumbnailLoader::clearCaches();
        const std::optional<QImage> thumbnail = AttachmentThumbnailLoader::load(photo, 240);
        if (thumbnail && thumbnail->size() == QSize(240, 180))
            ++thumbnails;
    }
    done = true;
    for (std::thread &t : pictures)
        t.join();
    AttachmentThumbnailLoader::clearCaches();
    EXPECT_EQ(drops, kRounds);
    EXPECT_EQ(thumbnails, kRounds);
    EXPECT_EQ(avatarFailures, 0);
    EXPECT_EQ(QImageReader::allocationLimit(), ImageDecodeBudget::kProcessLimitMegabytes);
}

// Dropped images go to a folder of this user's own: the shared temporary folder's fixed name,
// made first by someone else, is never written into.
TEST(DropsFolder, TheDefaultIsThisUsersOwn)
{
    QTemporaryDir root;
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    const QString temporary = root.filePath(QStringLiteral("tmp"));
    ASSERT_EQ(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(temporary).constData(), 0700), 0);
    const ScopedEnv tmp("TMPDIR", QFile::encodeName(temporary).constData());
    const QByteArray jpeg = encoded(QSize(8, 8), "JPG");

    {
        const ScopedEnv session("XDG_RUNTIME_DIR", QFile::encodeName(runtime).constData());
        EXPECT_EQ(ComposerDropPolicy::defaultDropsFolder(), runtime + QStringLiteral("/lumaro-drops"));
        const auto written
            = ComposerDropPolicy::writeDroppedImage(jpeg, ComposerDropPolicy::defaultDropsFolder());
        ASSERT_TRUE(written);
        EXPECT_TRUE(written->startsWith(runtime + QStringLiteral("/lumaro-drops/")));
    }

    // Without a session folder, and with the shared name held by a folder that others may
    // enter (as one made by another user would be to us), a fresh private folder serves.
    const ScopedEnv noSession("XDG_RUNTIME_DIR", nullptr);
    const QString shared = temporary + QStringLiteral("/zarvo-%1").arg(::geteuid());
    ASSERT_EQ(::mkdir(QFile::encodeName(shared).constData(), 0777), 0);
    ::chmod(QFile::encodeName(shared).constData(), 0777);
    const QString folder = ComposerDropPolicy::defaultDropsFolder();
    EXPECT_FALSE(folder.startsWith(shared + u'/')) << folder.toStdString();
    EXPECT_TRUE(UserRuntimeFolder::isPrivate(QFileInfo(folder).path()));
    const auto written = ComposerDropPolicy::writeDroppedImage(jpeg, folder);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->startsWith(folder + u'/'));
    EXPECT_TRUE(QDir(shared).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}
