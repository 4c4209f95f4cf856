#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace zarvo {

class ContactsExporter;
class UrlOpener;

// The small card a pane places where recipient names matter. It follows the exporter's
// published address-book status and is not there at all while the address book is readable.
// Otherwise it says what is wrong, naming the vCard location the address book is read from,
// and offers the one action that can change it: look again ("Allow...") while nothing is there,
// else show the location in the file manager; "Recheck" exports again while access is refused.
// It reads the status only through the exporter, never on its own. Main thread only.
class ContactsPermissionBanner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ContactsPermissionBanner is created by the application")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(int status READ status NOTIFY changed)
    Q_PROPERTY(QString headlineText READ headlineText NOTIFY changed)
    Q_PROPERTY(QString bodyText READ bodyText NOTIFY changed)
    Q_PROPERTY(QString primaryButtonText READ primaryButtonText NOTIFY changed)
    Q_PROPERTY(bool recheckShown READ recheckShown NOTIFY changed)
    Q_PROPERTY(QString location READ location CONSTANT)
public:
    // The status values the exporter publishes; others are possible.
    static constexpr int kNotDetermined = 0;
    static constexpr int kRestricted = 1;
    static constexpr int kDenied = 2;
    static constexpr int kAuthorized = 3;

    struct Texts {
        QString headline;
        QString body;
        QString primaryButton;
        bool recheck = false;
        friend bool operator==(const Texts &, const Texts &) = default;
    };

    // The card's texts for a status, naming `location`; nothing for an authorised address book.
    [[nodiscard]] static std::optional<Texts> textsFor(int status, const QString &location);

    // The folder the file manager shows for the location: the location itself when it is a
    // folder this account can read, else the nearest folder above it that exists.
    [[nodiscard]] static QString folderToShow(const QString &location);

    // `opener` may be null (nothing is opened then).
    ContactsPermissionBanner(
        ContactsExporter &exporter, QString location, UrlOpener *opener, QObject *parent = nullptr);

    [[nodiscard]] int status() const;
    [[nodiscard]] bool shown() const { return m_texts.has_value(); }
    [[nodiscard]] QString headlineText() const { return m_texts ? m_texts->headline : QString(); }
    [[nodiscard]] QString bodyText() const { return m_texts ? m_texts->body : QString(); }
    [[nodiscard]] QString primaryButtonText() const { return m_texts ? m_texts->primaryButton : QString(); }
    [[nodiscard]] bool recheckShown() const { return m_texts && m_texts->recheck; }
    [[nodiscard]] const QString &location() const { return m_location; }

    // Not determined: asks the exporter to look again and export. Otherwise: shows the
    // location in the file manager.
    Q_INVOKABLE void primaryAction();
    // Reads the status again and exports.
    Q_INVOKABLE void recheck();

signals:
    void changed();

private:
    void update();

    QPointer<ContactsExporter> m_exporter;
    QString m_location;
    UrlOpener *m_opener;
    std::optional<Texts> m_texts;
};

} // namespace zarvo
