/*
 * Stands between the update backend and the interface, keeping its own copy of the backend's
 * switches and turning each check's outcome into a status text. The constructor listens for
 * outcomes; start() launches the backend once and then follows its switches. A check sets the busy
 * state, and the backend's answer clears it through finishCheck(), which also handles outcomes of
 * checks not requested here. Without a backend, most calls do nothing.
 */
#include "preferences/UpdaterController.h"

#include "core/RelativeDatePhrase.h"
#include "core/RelativeTimeTicker.h"

namespace zarvo {

UpdaterController::UpdaterController(UpdateBackend *backend, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
{
    // The backend has no signal for its last-check date, so the text is announced again with each
    // change in whether a check can run.
    connect(
        this, &UpdaterController::canCheckForUpdatesChanged, this, &UpdaterController::lastCheckTextChanged);
    if (!m_backend)
        return;
    // A backend without a parent is deleted with this controller; one that has a parent stays with
    // it.
    if (!m_backend->parent())
        m_backend->setParent(this);
    // Queued, so the handler runs from the event loop after the backend's emitting call has
    // returned. The update is stored before the status is announced, so listeners to the status
    // already see it.
    connect(
        m_backend, &UpdateBackend::didFindUpdate, this,
        [this](const QString &version) {
            setUpdate(true, version);
            finishCheck(QLatin1String(kAvailablePrefix) + version + QLatin1Char('.'));
        },
        Qt::QueuedConnection);
    connect(
        m_backend, &UpdateBackend::didNotFindUpdate, this,
        [this] {
            setUpdate(false, std::nullopt);
            const QString error = m_backend ? m_backend->lastCheckError() : QString();
            finishCheck(error.isEmpty() ? QLatin1String(kUpToDateText) : QLatin1String(kFailedPrefix) + error);
        },
        Qt::QueuedConnection);
}

void UpdaterController::start()
{
    if (m_started || !m_backend)
        return;
    // Set before the backend starts, so a nested call returns at once.
    m_started = true;
    m_backend->start();
    // Turns automatic checks on only while no choice is recorded; a recorded "off" survives.
    if (!m_backend->hasAutomaticCheckChoice())
        m_backend->setAutomaticallyChecksForUpdates(true);

    // Read directly, because the change signals are connected only further down.
    m_canCheck = m_backend->canCheckForUpdates();
    emit canCheckForUpdatesChanged();
    const bool automatic = m_backend->automaticallyChecksForUpdates();
    if (automatic != m_automatic) {
        m_automatic = automatic;
        emit automaticallyChecksForUpdatesChanged();
    }

    connect(
        m_backend, &UpdateBackend::canCheckForUpdatesChanged, this,
        [this] {
            if (!m_backend)
                return;
            const bool can = m_backend->canCheckForUpdates();
            if (can != m_canCheck) {
                m_canCheck = can;
                emit canCheckForUpdatesChanged();
            }
        },
        Qt::QueuedConnection);
    connect(
        m_backend, &UpdateBackend::automaticallyChecksForUpdatesChanged, this,
        [this] {
            if (m_backend && m_backend->automaticallyChecksForUpdates() != m_automatic) {
                m_automatic = m_backend->automaticallyChecksForUpdates();
                emit automaticallyChecksForUpdatesChanged();
            }
        },
        Qt::QueuedConnection);
}

std::optional<QDateTime> UpdaterController::lastUpdateCheckDate() const
{
    return m_backend ? m_backend->lastUpdateCheckDate() : std::nullopt;
}

QString UpdaterController::lastCheckText() const
{
    const std::optional<QDateTime> date = lastUpdateCheckDate();
    if (!date)
        return {};
    return RelativeDatePhrase::shortPhrase(
        *date, m_relativeTimes ? m_relativeTimes->clock().now() : QDateTime::currentDateTimeUtc());
}

void UpdaterController::followRelativeTimes(RelativeTimeTicker *ticker)
{
    m_relativeTimes = ticker;
    if (ticker)
        ticker->retell(this, &UpdaterController::lastCheckTextChanged, [this] { return lastCheckText(); });
    emit lastCheckTextChanged();
}

void UpdaterController::checkForUpdates()
{
    if (!configured()) {
        // Nothing can be asked: say so instead of doing nothing.
        finishCheck(QString::fromUtf8(kNotConfiguredText));
        return;
    }
    // One check at a time: further requests are dropped until finishCheck() runs.
    if (m_checking || !m_backend->canCheckForUpdates())
        return;
    m_checking = true;
    m_checkStatus = QString::fromUtf8(kCheckingText);
    emit checkStatusChanged();
    m_backend->checkForUpdates();
}

QString UpdaterController::checkStatus() const
{
    if (!configured())
        return QString::fromUtf8(kNotConfiguredText);
    return m_checkStatus;
}

void UpdaterController::finishCheck(QString status)
{
    m_checking = false;
    m_checkStatus = std::move(status);
    emit checkStatusChanged();
}

void UpdaterController::setAutomaticallyChecksForUpdates(bool on)
{
    const bool changed = on != m_automatic;
    m_automatic = on;
    // Compared with the backend's own value, not the copy, so a backend that differs is corrected
    // even when the copy already matches. The copy is updated first, so the backend's queued
    // signal finds no difference and announces nothing twice.
    if (m_backend && m_backend->automaticallyChecksForUpdates() != on)
        m_backend->setAutomaticallyChecksForUpdates(on);
    if (changed)
        emit automaticallyChecksForUpdatesChanged();
}

void UpdaterController::setUpdate(bool available, std::optional<QString> version)
{
    // Finding the same version again stays silent; a different version is announced even though an
    // update was already available.
    if (available == m_updateAvailable && version == m_availableVersion)
        return;
    m_updateAvailable = available;
    m_availableVersion = std::move(version);
    emit updateAvailableChanged();
}

} // namespace zarvo
