/*
 * Turns filter edits into analytics requests, and the controller's results into data for the view.
 * A setter that changes a value announces it and, where the request is affected, restarts one
 * shared timer, which later hands the controller a snapshot of the filters. In the other
 * direction, a change in the controller rebuilds the report map and feeds the three chart panels,
 * and the view hears of a new report only when the map differs. The controller, scheduler, opener
 * and ticker are borrowed pointers that may be null, so each use checks first.
 */
#include "labs/textinganalytics/TextingAnalyticsPaneModel.h"

#include "core/RelativeTimeTicker.h"
#include "labs/precog/PrecogPanelModel.h"
#include "labs/textinganalytics/TextingAnalyticsController.h"
#include "labs/textinganalytics/TextingAnalyticsReportView.h"
#include "labs/textinganalytics/TextingAnalyticsViewPolicy.h"
#include "platform/FileManagerReveal.h"
#include "platform/PlatformWording.h"
#include "platform/UrlOpener.h"

#include <QFileInfo>
#include <QUrl>
#include <algorithm>

namespace zarvo {

namespace {

using Kind = TextingAnalyticsWindow::Kind;
// m_windowKind is an index into this table and starts at 1, so the order decides both the default
// window and the order that windowKinds() returns. A kind put in front of pastYear would move the
// default.
constexpr Kind kKinds[] = { Kind::lastMonth, Kind::pastYear, Kind::allTime, Kind::custom };

} // namespace

// m_deps has to be set before now() is called, and the panels have to exist before rebuildReport()
// fills them.
TextingAnalyticsPaneModel::TextingAnalyticsPaneModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_trend(new PrecogPanelModel(this))
    , m_rhythm(new PrecogPanelModel(this))
    , m_hours(new PrecogPanelModel(this))
{
    // The heat map selects any of its 7 × 24 cells, with or without a bucket.
    m_rhythm->setSelectionRange(7 * 24);
    m_customEnd = now().toLocalTime();
    // addMonths() falls back to the last day of a shorter month, so 31 March gives the end of
    // February. Should the result be invalid, the range starts and ends at the same moment.
    const QDateTime monthBefore = m_customEnd.addMonths(-1);
    m_customStart = monthBefore.isValid() ? monthBefore : m_customEnd;
    if (m_deps.controller) {
        connect(m_deps.controller, &TextingAnalyticsController::stateChanged, this,
            &TextingAnalyticsPaneModel::controllerChanged);
    }
    // The age text depends on the report as well as on the clock. Without a ticker, this
    // connection is what keeps it current.
    connect(this, &TextingAnalyticsPaneModel::reportChanged, this,
        &TextingAnalyticsPaneModel::generatedTextChanged);
    // The controller may already hold a report, for which no further stateChanged need arrive.
    rebuildReport();
    if (m_deps.ticker)
        m_deps.ticker->retell(
            this, &TextingAnalyticsPaneModel::generatedTextChanged, [this] { return generatedText(); });
}

// Each reading of the time in this class goes through here, so the scheduler's clock governs both
// the default custom range and the age of the report.
QDateTime TextingAnalyticsPaneModel::now() const
{
    return m_deps.scheduler ? m_deps.scheduler->now() : QDateTime::currentDateTime();
}

QString TextingAnalyticsPaneModel::generatedText() const
{
    const auto report = m_deps.controller ? m_deps.controller->report() : nullptr;
    return report ? TextingAnalyticsViewPolicy::generatedText(*report, now()) : QString();
}

TextingAnalyticsPaneModel::~TextingAnalyticsPaneModel()
{
    // The pending callback uses this object, so it is cancelled before the members go. The
    // scheduler therefore has to outlive the model.
    if (m_deps.scheduler && m_refreshTimer.isValid())
        m_deps.scheduler->cancel(m_refreshTimer);
}

QObject *TextingAnalyticsPaneModel::controllerObject() const
{
    return m_deps.controller;
}

QObject *TextingAnalyticsPaneModel::trendPanel() const
{
    return m_trend;
}

QObject *TextingAnalyticsPaneModel::rhythmPanel() const
{
    return m_rhythm;
}

QObject *TextingAnalyticsPaneModel::hoursPanel() const
{
    return m_hours;
}

TextingAnalyticsRequest TextingAnalyticsPaneModel::currentRequest() const
{
    // setComparePrevious() does not look at the window, so the stored flag can be on under all
    // time. The policy therefore decides from flag and window together what the request carries.
    const Kind kind = kKinds[m_windowKind];
    return { { kind, m_customStart, m_customEnd }, m_includeNames, m_threadFilter,
        TextingAnalyticsViewPolicy::effectiveComparePrevious(m_comparePrevious, kind) };
}

QStringList TextingAnalyticsPaneModel::windowKinds() const
{
    QStringList out;
    for (const Kind kind : kKinds)
        out << toString(kind);
    return out;
}

QString TextingAnalyticsPaneModel::windowKind() const
{
    return toString(kKinds[m_windowKind]);
}

void TextingAnalyticsPaneModel::setWindowKind(const QString &raw)
{
    // An unknown word is ignored without a signal, as is the kind already chosen.
    const auto kind = textingAnalyticsWindowKindFromString(raw);
    if (!kind || *kind == kKinds[m_windowKind])
        return;
    // Every kind the parser can return has to be in kKinds, since find() would otherwise give 4,
    // one past the last index.
    m_windowKind = int(std::find(std::begin(kKinds), std::end(kKinds), *kind) - std::begin(kKinds));
    // The flag is cleared for good here: going back to another window does not turn the comparison
    // on again.
    if (*kind == Kind::allTime)
        m_comparePrevious = false;
    emit settingsChanged();
    scheduleRefresh();
}

void TextingAnalyticsPaneModel::setCustomStartDate(const QDateTime &date)
{
    if (!date.isValid() || date == m_customStart)
        return;
    m_customStart = date;
    emit settingsChanged();
    // Under another window the day is just stored. Choosing custom later schedules a request that
    // carries it.
    if (kKinds[m_windowKind] == Kind::custom)
        scheduleRefresh();
}

void TextingAnalyticsPaneModel::setCustomEndDate(const QDateTime &date)
{
    if (!date.isValid() || date == m_customEnd)
        return;
    m_customEnd = date;
    emit settingsChanged();
    if (kKinds[m_windowKind] == Kind::custom)
        scheduleRefresh();
}

void TextingAnalyticsPaneModel::setIncludeNames(bool on)
{
    if (on == m_includeNames)
        return;
    m_includeNames = on;
    emit settingsChanged();
    // The empty-list notes follow the setting at once.
    rebuildReport();
    // The setting is also part of the request, so besides the rebuilt view a matching report is
    // asked for after the delay.
    scheduleRefresh();
}

void TextingAnalyticsPaneModel::setThreadFilter(const QString &text)
{
    if (text == m_threadFilter)
        return;
    m_threadFilter = text;
    emit settingsChanged();
    scheduleRefresh();
}

void TextingAnalyticsPaneModel::setComparePrevious(bool on)
{
    if (on == m_comparePrevious)
        return;
    m_comparePrevious = on;
    emit settingsChanged();
    scheduleRefresh();
}

bool TextingAnalyticsPaneModel::compareEnabled() const
{
    return kKinds[m_windowKind] != Kind::allTime;
}

QString TextingAnalyticsPaneModel::compareTooltip() const
{
    return compareEnabled() ? QStringLiteral("Compare against the prior matching time window.")
                            : QStringLiteral("All time cannot be compared to a previous period.");
}

QString TextingAnalyticsPaneModel::filterSummary() const
{
    return TextingAnalyticsViewPolicy::filterSummary(kKinds[m_windowKind], m_threadFilter, m_comparePrevious);
}

QString TextingAnalyticsPaneModel::state() const
{
    // Read by name through the meta-object, so the controller has to keep a property called
    // "state". A name it doesn't know would give an empty string here.
    return m_deps.controller ? m_deps.controller->property("state").toString() : QStringLiteral("idle");
}

bool TextingAnalyticsPaneModel::generating() const
{
    return m_deps.controller && m_deps.controller->isGenerating();
}

QString TextingAnalyticsPaneModel::failureReason() const
{
    return m_deps.controller ? m_deps.controller->failureReason() : QString();
}

QString TextingAnalyticsPaneModel::failureSettingsButton() const
{
    if (!m_deps.controller || !m_deps.controller->fdaMissing())
        return {};
    return PlatformWording::messagesDatabaseAccessSettingsButton().value_or(QString());
}

void TextingAnalyticsPaneModel::appeared()
{
    if (m_didRequestInitial || !m_deps.controller)
        return;
    // Set before the call, so an appearance that happens while the controller is working asks for
    // nothing more.
    m_didRequestInitial = true;
    m_deps.controller->loadOrGenerate(currentRequest());
}

void TextingAnalyticsPaneModel::refresh()
{
    if (m_deps.controller)
        m_deps.controller->generate(currentRequest());
}

void TextingAnalyticsPaneModel::revealJson()
{
    if (!m_deps.controller || m_deps.controller->reportPath().isEmpty())
        return;
    const QString path = m_deps.controller->reportPath();
    // One of the two ways is tried, not both. On false the opener, if there is one, gets the
    // file's folder: /tmp/a.json opens /tmp.
    const bool shown = m_deps.showInFileManager ? m_deps.showInFileManager(path) : FileManagerReveal::showItem(path);
    if (!shown && m_deps.urlOpener)
        (void)m_deps.urlOpener->open(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

// Each call replaces the pending timer, so changes at 0, 100 and 200 ms lead to one request at 550
// ms. Without a scheduler or a controller nothing is requested.
void TextingAnalyticsPaneModel::scheduleRefresh()
{
    if (!m_deps.scheduler || !m_deps.controller)
        return;
    if (m_refreshTimer.isValid())
        m_deps.scheduler->cancel(m_refreshTimer);
    // The request as it stands now; later edits make their own.
    const TextingAnalyticsRequest snapshot = currentRequest();
    // The callback keeps this plain pointer, so the controller has to be alive when the timer
    // fires.
    TextingAnalyticsController *controller = m_deps.controller;
    m_refreshTimer = m_deps.scheduler->schedule(kRefreshDebounceMs, this, [this, controller, snapshot] {
        // The timer has fired, so its id is dropped first. Otherwise the next edit or the
        // destructor would cancel a timer that is no longer pending.
        m_refreshTimer = {};
        controller->loadOrGenerate(snapshot);
    });
}

void TextingAnalyticsPaneModel::controllerChanged()
{
    // The report is replaced before the state is announced, so a view that switches to "done"
    // already finds the new data.
    rebuildReport();
    emit stateChanged();
}

void TextingAnalyticsPaneModel::rebuildReport()
{
    // Without a report the map becomes empty, but the panels keep the data they last had.
    const auto report = m_deps.controller ? m_deps.controller->report() : nullptr;
    QVariantMap next;
    if (report) {
        next = TextingAnalyticsReportView::build(*report, m_includeNames, now());
        m_trend->setData(TextingAnalyticsReportView::trendRows(*report), TextingAnalyticsReportView::trendExtra(*report));
        m_rhythm->setData(
            TextingAnalyticsReportView::rhythmBuckets(*report), TextingAnalyticsReportView::rhythmExtra(*report));
        m_hours->setData(TextingAnalyticsReportView::hourBuckets(*report), TextingAnalyticsReportView::hoursExtra(*report));
    }
    // An equal report changes nothing on screen.
    if (next == m_report)
        return;
    m_report = std::move(next);
    emit reportChanged();
}

} // namespace zarvo
