/*
 * Turns the exporter's authorization status into the texts of a card, or into none when access is
 * authorized. Each stateChanged signal leads to update(), which derives the texts again and emits
 * changed() only if they differ. The two user actions go to the exporter or the file manager and
 * do not touch the texts themselves.
 */
#include "permissions/ContactsPermissionBanner.h"

#include "platform/PlatformWording.h"
#include "platform/UrlOpener.h"
#include "services/ContactsExporter.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace zarvo {

std::optional<ContactsPermissionBanner::Texts> ContactsPermissionBanner::textsFor(
    int status, const QString &location)
{
    const QString showLocation = PlatformWording::contactsSettingsButton();
    switch (status) {
    case kAuthorized:
        return std::nullopt;
    case kNotDetermined:
        // The final false hides the recheck button: the primary button already asks the exporter
        // to export in this state.
        return Texts { QStringLiteral("Allow Contacts access"),
            PlatformWording::contactsNotDeterminedBody(location), QStringLiteral("Allow..."), false };
    case kRestricted:
        return Texts { QStringLiteral("Contacts access restricted by policy"),
            QStringLiteral("Your organization's device policy disallows Contacts access. Names will fall back "
                           "to the local address book and may miss iCloud-only contacts."),
            showLocation, true };
    case kDenied:
        return Texts { QStringLiteral("Contacts access denied"), PlatformWording::contactsDeniedBody(location),
            showLocation, true };
    default:
        return Texts { QStringLiteral("Contacts access unavailable"),
            QStringLiteral("An unexpected Contacts authorization status was reported."), showLocation, false };
    }
}

QString ContactsPermissionBanner::folderToShow(const QString &location)
{
    // Cleaning drops a trailing slash, so that for "/a/b/" the parent taken below is "/a" and not
    // "/a/b" again.
    const QFileInfo info(QDir::cleanPath(QDir(location).absolutePath()));
    // A symbolic link, a plain file or an unreadable folder is not shown itself; the search starts
    // at its parent.
    if (info.isDir() && !info.isSymLink() && info.isReadable())
        return info.absoluteFilePath();
    QString folder = info.absolutePath();
    // Climbs until a folder exists: if "/a/b" and "/a" are both missing, the result is "/". The
    // root is its own parent, which is what the break inside detects.
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder)
            break;
        folder = up;
    }
    return folder;
}

ContactsPermissionBanner::ContactsPermissionBanner(
    ContactsExporter &exporter, QString location, UrlOpener *opener, QObject *parent)
    : QObject(parent)
    , m_exporter(&exporter)
    , m_location(std::move(location))
    , m_opener(opener)
{
    connect(&exporter, &ContactsExporter::stateChanged, this, &ContactsPermissionBanner::update);
    m_texts = textsFor(status(), m_location);
}

int ContactsPermissionBanner::status() const
{
    // The QPointer turns null once the exporter is destroyed, so the status falls back instead of
    // reading a dead object.
    return m_exporter ? static_cast<int>(m_exporter->authorizationStatus()) : kNotDetermined;
}

void ContactsPermissionBanner::update()
{
    const std::optional<Texts> next = textsFor(status(), m_location);
    if (next == m_texts)
        return;
    m_texts = next;
    emit changed();
}

void ContactsPermissionBanner::primaryAction()
{
    if (!m_exporter)
        return;
    if (status() == kNotDetermined) {
        m_exporter->requestAccessAndExport();
        return;
    }
    if (m_opener)
        (void)m_opener->open(QUrl::fromLocalFile(folderToShow(m_location)));
}

void ContactsPermissionBanner::recheck()
{
    // The card changes only if the exporter answers with stateChanged.
    if (m_exporter)
        m_exporter->exportNow();
}

} // namespace zarvo
