/*
 * Checks how a file reaches the rest of the desktop. Sharing puts a PNG on the clipboard both as
 * an image and as a file, and revealing shows a saved file in its folder. The file manager is a
 * callback passed in by the test and the URL opener is a fake that records, so both routes can be
 * steered and inspected.
 */
#include "platform/DesktopFileShare.h"
#include "platform/FakeUrlOpener.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

using namespace zarvo;

TEST(DesktopFileShare, TheClipboardHoldsTheImageAndTheFile)
{
    FakeUrlOpener opener;
    DesktopFileShare share(&opener, [](const QString &) { return true; });
    const QByteArray png("\x89PNG\r\n\x1a\nbody", 12);
    const QString path = QStringLiteral("/run/user/1000/lumaro-chatterfold-share/card 01.png");

    const FileShare::Outcome outcome = share.sharePng(path, png);
    EXPECT_EQ(outcome, (FileShare::Outcome { true, true }));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // Fatal, because the checks below dereference the pointer.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data("image/png"), png);
    EXPECT_EQ(data->urls(), QList<QUrl> { QUrl::fromLocalFile(path) });
    // The clipboard text is the verb, a newline, then the file as an encoded URL, so the space in
    // "card 01.png" must arrive as %20.
    EXPECT_EQ(data->data("x-special/gnome-copied-files"),
        QByteArray("copy\nfile:///run/user/1000/lumaro-chatterfold-share/card%2001.png"));
    EXPECT_TRUE(opener.opened().isEmpty());
}

TEST(DesktopFileShare, WithoutAFileManagerTheFolderIsOpenedInstead)
{
    const struct {
        bool managerShows;
        bool openFails;
        bool revealed;
        int folderOpens; // recorded by the fake only when the desktop accepts them
    } cases[] = {
        { true, false, true, 0 },
        { false, false, true, 1 },
        { false, true, false, 0 },
    };
    for (const auto &c : cases) {
        FakeUrlOpener opener;
        opener.setOpenFails(c.openFails);
        QStringList asked;
        DesktopFileShare share(&opener, [&](const QString &path) {
            asked << path;
            return c.managerShows;
        });
        EXPECT_EQ(share.reveal("/home/u/Downloads/chatterfold/chatterfold.html"), c.revealed);
        EXPECT_EQ(asked, QStringList { "/home/u/Downloads/chatterfold/chatterfold.html" });
        // Fatal, so that at(0) below never reads an empty list.
        ASSERT_EQ(opener.opened().size(), c.folderOpens);
        if (c.folderOpens) {
            EXPECT_EQ(opener.opened().at(0).url, QUrl::fromLocalFile("/home/u/Downloads/chatterfold"));
        }
    }
}
