/*
 * Makes the shared birthday controller and, over it, the Birthday Texts pane. The pane model
 * receives callbacks rather than the settings, navigation or exporter themselves, and each
 * callback copes with a missing collaborator. Opening or composing goes out through the Messages
 * view state and the console selection; refreshing contacts goes through the exporter and reports
 * back by calling `done`.
 */
#include "composition/BirthdaysSetup.h"

#include "birthdays/BirthdayGeneratorController.h"
#include "composition/ComposeSetup.h"
#include "composition/MessagesPaneRequests.h"
#include "composition/ToolAccessGate.h"
#include "core/Scheduler.h"
#include "labs/birthdays/BirthdayToolModel.h"
#include "permissions/FullDiskAccessGate.h"
#include "preferences/SettingsStore.h"
#include "services/ContactsExporter.h"
#include "shell/ConsoleNavigation.h"
#include "viewstate/MessagesViewState.h"

#include <QPointer>
#include <memory>

namespace zarvo {

std::unique_ptr<QObject> makeBirthdayGenerator()
{
    auto controller = std::make_unique<BirthdayGeneratorController>(BirthdayGeneratorController::Engine::standard());
    controller->setObjectName(QStringLiteral("birthdayGenerator"));
    return controller;
}

ToolPane makeBirthdaysPane(const BirthdaysRunServices &services, QObject *owner)
{
    ConsoleNavigation *nav = services.nav;
    MessagesViewState *state = services.viewState;
    ContactsExporter *exporter = services.contactsExporter;
    SettingsStore *settings = services.settings;
    BirthdayToolModel::Dependencies birthdays;
    birthdays.controller = &services.controller;
    birthdays.scheduler = &services.scheduler;
    // Minutes since midnight: without settings the answer is 540, which is 9 * 60, so 9:00. Both
    // settings callbacks read at call time, so a later change of the preferences is seen.
    birthdays.defaultSendMinute = [settings] { return settings ? settings->birthdayDefaultSendMinute() : 540; };
    birthdays.quietHours = [settings] { return settings ? settings->quietHours() : QuietHours {}; };
    birthdays.openConversation = openInMessagesPane(nav, state);
    birthdays.compose = [nav, state](const QString &handle, const QString &name, const std::optional<QDateTime> &at) {
        // The request is stored before the Messages pane is selected, so it is already waiting
        // when the selection changes. With no view state the pane is still selected, just without
        // a compose request.
        if (state)
            state->setPendingCompose(PendingComposeRequest { handle, name, at });
        if (nav)
            nav->setSelection(ConsoleItem::messages());
    };
    // Without an exporter these three callbacks stay unset. With one, they hold it through a
    // QPointer, so after its destruction they answer "not authorized", "no last export" and an
    // immediate `done`.
    if (exporter) {
        QPointer<ContactsExporter> book(exporter);
        birthdays.contactsAuthorized
            = [book] { return book && book->authorizationStatus() == ContactsAuthorization::Authorized; };
        birthdays.lastExportAt = [book] { return book ? book->lastExportAt() : std::nullopt; };
        birthdays.exportContacts = [book](std::function<void()> done) {
            if (!book) {
                done();
                return;
            }
            // An export already running only queues one more: reload without waiting for it.
            const bool wasRunning = book->isExporting();
            book->exportNow();
            // Waiting makes sense only for an export that this call started and that is still
            // running. If exportNow() left nothing running, no later state change can be counted
            // on, so `done` is called here.
            if (wasRunning || !book->isExporting()) {
                done();
                return;
            }
            // The slot has to disconnect itself, but its connection is known only after connect()
            // returns; the shared pointer lets the lambda see the value assigned afterwards. From
            // idle, exportNow() sets isExporting() to true, changes during the export are ignored,
            // and the first one with it false disconnects and calls `done` once.
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = QObject::connect(book, &ContactsExporter::stateChanged, book, [book, done, connection] {
                if (book && book->isExporting())
                    return;
                QObject::disconnect(*connection);
                done();
            });
        };
    }
    birthdays.searchContacts = addressBookSearch();
    birthdays.ticker = services.relativeTimes;
    auto *pane = new BirthdayToolModel(std::move(birthdays), owner);
    auto *gate = makeToolAccessGate(QStringLiteral("Birthday Texts"), FullDiskAccessGate::kStandardSpacing, owner);
    return { QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/Birthdays/qml/BirthdayToolView.qml")), pane,
        { { QStringLiteral("accessGate"), QVariant::fromValue<QObject *>(gate) } },
        QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/Birthdays/qml/BirthdayIntroView.qml")) };
}

} // namespace zarvo
