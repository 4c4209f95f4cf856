/*
 * Fills the screen's dependencies from the run's services, moves them into a new pane parented to
 * `owner`, and returns that pane with its main view, its intro view and the contacts banner for
 * the view to use.
 */
#include "composition/BabysitterSetup.h"

#include "composition/ComposeSetup.h"
#include "core/Scheduler.h"
#include "labs/babysitter/BabysitterPane.h"

namespace zarvo {

ToolPane makeBabysitterPane(const BabysitterRunServices &services, QObject *owner)
{
    BabysitterScreen::Dependencies babysitter;
    // Drafts and scheduler are passed by address, not copied, so the pane works on the run's own
    // objects.
    babysitter.drafts = &services.drafts;
    babysitter.scheduler = &services.scheduler;
    babysitter.searchContacts = addressBookSearch();
    auto *pane = new BabysitterPane(std::move(babysitter), owner);
    return { QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/Babysitter/qml/BabysitterView.qml")), pane,
        { { QStringLiteral("contactsBanner"), QVariant::fromValue<QObject *>(services.contactsBanner) } },
        QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/Babysitter/qml/BabysitterIntroView.qml")) };
}

} // namespace zarvo
