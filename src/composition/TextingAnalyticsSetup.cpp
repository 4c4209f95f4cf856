/*
 * Builds the tool's pane from three objects made under one owner: a controller with default
 * dependencies, the pane model that works through it, and an access gate the view receives as its
 * "accessGate" property. The returned ToolPane holds plain pointers, so it is good only while that
 * owner lives.
 */
#include "composition/TextingAnalyticsSetup.h"

#include "composition/ToolAccessGate.h"
#include "core/Scheduler.h"
#include "labs/textinganalytics/TextingAnalyticsController.h"
#include "labs/textinganalytics/TextingAnalyticsPaneModel.h"
#include "permissions/FullDiskAccessGate.h"

namespace zarvo {

ToolPane makeTextingAnalyticsPane(const TextingAnalyticsRunServices &services, QObject *owner)
{
    auto *controller = new TextingAnalyticsController(TextingAnalyticsController::Dependencies {}, owner);
    TextingAnalyticsPaneModel::Dependencies pane;
    pane.controller = controller;
    pane.scheduler = &services.scheduler;
    pane.urlOpener = &services.urlOpener;
    // May be null: relativeTimes defaults to nullptr in the run services and is passed on
    // unchecked.
    pane.ticker = services.relativeTimes;
    auto *model = new TextingAnalyticsPaneModel(std::move(pane), owner);
    auto *gate = makeToolAccessGate(QStringLiteral("Texting Analytics"), FullDiskAccessGate::kStandardSpacing, owner);
    return { QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/TextingAnalytics/qml/TextingAnalyticsView.qml")), model,
        { { QStringLiteral("accessGate"), QVariant::fromValue<QObject *>(gate) } },
        QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/TextingAnalytics/qml/TextingAnalyticsIntroView.qml")) };
}

} // namespace zarvo
