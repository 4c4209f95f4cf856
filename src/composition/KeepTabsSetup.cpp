/*
 * Makes the watchlist store, the controller over it and the Didov pane over both. They have to be
 * made in that order, because each step takes the earlier objects by reference. Store and
 * controller go to the caller to own, while the pane and its access gate are children of `owner`.
 */
#include "composition/KeepTabsSetup.h"

#include "composition/ComposeSetup.h"
#include "composition/MessagesPaneRequests.h"
#include "composition/ToolAccessGate.h"
#include "core/Scheduler.h"
#include "labs/keeptabs/KeepTabsController.h"
#include "labs/keeptabs/KeepTabsPaneModel.h"
#include "labs/keeptabs/KeepTabsStore.h"
#include "permissions/FullDiskAccessGate.h"

namespace zarvo {

std::unique_ptr<QObject> makeKeepTabsStore()
{
    auto store = std::make_unique<KeepTabsStore>();
    // The caller receives a plain QObject, so this name is what tells the store apart from other
    // objects without a cast.
    store->setObjectName(QStringLiteral("keepTabsStore"));
    return store;
}

std::unique_ptr<QObject> makeKeepTabsController(KeepTabsStore &store, ThreadPriorityStore &priorities, Scheduler &scheduler)
{
    auto controller = std::make_unique<KeepTabsController>(store, priorities, scheduler);
    controller->setObjectName(QStringLiteral("keepTabsController"));
    return controller;
}

ToolPane makeKeepTabsPane(const KeepTabsRunServices &services, QObject *owner)
{
    KeepTabsPaneModel::Dependencies keepTabs;
    keepTabs.controller = &services.controller;
    keepTabs.store = &services.store;
    keepTabs.defaults = &services.defaults;
    keepTabs.scheduler = &services.scheduler;
    // Either pointer may be null, and the callback then skips that part. Both are captured raw, so
    // a pointer that is given must still be valid whenever a conversation is opened.
    keepTabs.openConversation = openInMessagesPane(services.nav, services.viewState);
    keepTabs.searchContacts = addressBookSearch();
    keepTabs.ticker = services.relativeTimes;
    auto *pane = new KeepTabsPaneModel(std::move(keepTabs), owner);
    auto *gate = makeToolAccessGate(QStringLiteral("Didov"), 14, owner);
    // The gate is made for this pane alone, while the banner is the caller's object and is only
    // passed through, possibly as null.
    return { QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/KeepTabs/qml/KeepTabsView.qml")), pane,
        { { QStringLiteral("accessGate"), QVariant::fromValue<QObject *>(gate) },
            { QStringLiteral("contactsBanner"), QVariant::fromValue<QObject *>(services.contactsBanner) } },
        QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/KeepTabs/qml/KeepTabsIntroView.qml")) };
}

} // namespace zarvo
