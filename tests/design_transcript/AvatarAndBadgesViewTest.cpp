/*
 * Loads one scene holding an avatar, a service badge and a platform badge, then changes their
 * properties and checks what is shown. The avatar can take its photo from its own property or from
 * the lookup set on the shared ContactPhotos, which it asks by handle and asks again on a change
 * notice. Tests call show after a change and before grabbing pixels, so that the picture matches
 * the new state.
 */
#include "TranscriptViewSupport.h"

#include "design/ContactPhotos.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The avatar covers 10 to 50 both ways, so pixel (30, 30) is its centre.
const QByteArray kAvatarHost = R"(
import QtQuick
import Zarvo.Design
Rectangle {
    width: 200; height: 60
    color: Appearance.palette.g100
    ContactAvatarView { objectName: "avatar"; x: 10; y: 10; size: 40; title: "Mary-Jane Watson"; handle: "+15550100" }
    ServiceBadge { objectName: "service"; x: 60; y: 10 }
    PlatformBadge { objectName: "platform"; x: 100; y: 10 }
}
)";

} // namespace

TEST(ContactAvatarView, MonogramPhotoGroupAndBadge)
{
    FakeTranscriptServices services;
    ViewHarness harness;
    ASSERT_TRUE(harness.loadInline(kAvatarHost)) << harness.lastError().toStdString();
    QQuickItem *avatar = harness.find(QStringLiteral("avatar"));
    auto child = [&](const char *name) { return avatar->findChild<QQuickItem *>(QString::fromLatin1(name)); };
    harness.show();

    // The hyphen splits the name too: Mary and Jane supply the two letters, and Watson is not
    // reached.
    EXPECT_EQ(child("avatarMonogram")->property("text").toString(), QStringLiteral("MJ"));
    EXPECT_TRUE(child("avatarMonogramCircle")->isVisible());
    EXPECT_FALSE(child("avatarPlatformBadge")->isVisible()) << "iMessage avatars carry no badge";

    // A photo that arrives later replaces the monogram; a group never shows one.
    QImage photo(80, 80, QImage::Format_RGB32);
    photo.fill(QColor(0x40, 0xA0, 0x60));
    avatar->setProperty("photo", photo);
    harness.show();
    EXPECT_FALSE(child("avatarMonogramCircle")->isVisible());
    EXPECT_EQ(QColor(harness.grab().pixel(30, 30)).name(), QStringLiteral("#40a060"));
    // The photo property is still set here, so this shows the group flag overriding it and not a
    // missing photo.
    avatar->setProperty("isGroup", true);
    harness.show();
    EXPECT_TRUE(child("avatarMonogramCircle")->isVisible());

    // The grey gradient, light and dark, behind the initials; the WhatsApp badge in the corner.
    avatar->setProperty("isGroup", false);
    avatar->setProperty("photo", QVariant());
    avatar->setProperty("platform", QStringLiteral("whatsapp"));
    for (const auto &[appearance, top] : { std::pair { "light", 0xB5 }, std::pair { "dark", 0x75 } }) {
        harness.setAppearance(QString::fromLatin1(appearance));
        harness.show();
        const QImage image = harness.grab();
        // Row 13 is three pixels below the avatar's top edge, where the gradient has already moved
        // a little from its top colour; the tolerance of 6 allows for that.
        EXPECT_NEAR(QColor(image.pixel(30, 13)).red(), top, 6) << appearance;
        const QQuickItem *badge = child("avatarPlatformBadge");
        EXPECT_TRUE(badge->isVisible());
        // 34 percent of the 40-point avatar. The badge's right edge lines up with the avatar's, so
        // it does not stick out.
        EXPECT_DOUBLE_EQ(badge->width(), 13.6);
        EXPECT_DOUBLE_EQ(badge->x() + badge->width(), 40);
        // The std::string makes this compare characters; two plain char pointers would compare
        // addresses.
        EXPECT_EQ(QColor(image.pixel(scenePoint(badge, QPointF(2.5, badge->height() / 2)))).name(),
            QString::fromLatin1(appearance == std::string("light") ? "#0f9d6b" : "#11b981"))
            << appearance;
    }
}

TEST(ContactAvatarView, AsksTheRunsPhotosForItsHandleAndAgainWhenTheyChange)
{
    QStringList asked;
    QImage photo;
    // The lookup stays on a shared object and captures two locals by reference, so it has to be
    // replaced before this test returns, which the last step does.
    ContactPhotos::instance()->setLookup([&](const QString &handle) {
        asked << handle;
        return photo;
    });
    ViewHarness harness;
    ASSERT_TRUE(harness.loadInline(kAvatarHost)) << harness.lastError().toStdString();
    QQuickItem *avatar = harness.find(QStringLiteral("avatar"));
    harness.show();
    EXPECT_FALSE(avatar->property("showsPhoto").toBool());
    // Exactly one question for the handle, although the answer was an empty image.
    EXPECT_EQ(asked, QStringList { "+15550100" });

    // The store found the photo: the avatar asks again and draws it.
    photo = QImage(80, 80, QImage::Format_RGB32);
    photo.fill(QColor(0x40, 0xA0, 0x60));
    ContactPhotos::instance()->notifyPhotosChanged();
    harness.show();
    EXPECT_TRUE(avatar->property("showsPhoto").toBool());
    EXPECT_EQ(QColor(harness.grab().pixel(30, 30)).name(), QStringLiteral("#40a060"));

    // A group never asks; another handle is asked for its own photo.
    asked.clear();
    avatar->setProperty("isGroup", true);
    ContactPhotos::instance()->notifyPhotosChanged();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(avatar->property("showsPhoto").toBool());
    avatar->setProperty("isGroup", false);
    avatar->setProperty("handle", QStringLiteral("ann@example.com"));
    // Only the last question is checked, which leaves room for one about the old handle when the
    // group flag was cleared.
    EXPECT_EQ(asked.last(), QStringLiteral("ann@example.com"));

    // Without a lookup there are no photos.
    ContactPhotos::instance()->setLookup({});
    EXPECT_FALSE(avatar->property("showsPhoto").toBool());
}

// One badge is reused for the rows, so they also cover a label appearing where there was none.
// Case does not matter in the service name, and the label has its own fixed spelling.
TEST(ServiceBadge, ShownOnlyForSmsAndRcs)
{
    ViewHarness harness;
    ASSERT_TRUE(harness.loadInline(kAvatarHost)) << harness.lastError().toStdString();
    QQuickItem *badge = harness.find(QStringLiteral("service"));
    struct Case {
        QVariant name;
        const char *label;
    };
    const Case cases[] = { { QVariant(), "" }, { QStringLiteral("iMessage"), "" },
        { QStringLiteral("sms"), "SMS" }, { QStringLiteral("Rcs"), "RCS" } };
    for (const Case &c : cases) {
        badge->setProperty("serviceName", c.name);
        harness.show();
        EXPECT_EQ(badge->property("label").toString(), QString::fromLatin1(c.label));
        // A first character of zero means an empty label, so the badge must be hidden and its
        // implicit width zero.
        EXPECT_EQ(badge->isVisible(), *c.label != 0) << c.label;
        EXPECT_EQ(badge->implicitWidth() > 0, *c.label != 0) << "no label takes no space";
    }
}

} // namespace zarvo
