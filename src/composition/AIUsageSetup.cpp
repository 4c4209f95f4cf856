#include "composition/AIUsageSetup.h"

#include "aiusage/AIUsageLedger.h"
#include "composition/LedgerUsageReporting.h"

#include <QCoreApplication>

namespace zarvo {

std::unique_ptr<QObject> makeAIUsageLedger()
{
    // At <storage home>/.orrin-mcp/ai-usage.json, in the user's time zone, for the whole run.
    auto ledger = std::make_unique<AIUsageLedger>();
    ledger->setObjectName(QStringLiteral("aiUsageLedger"));
    // Every language-model call of the request layer is priced through it.
    new LedgerUsageReporting(*ledger);
    // The writes run on the ledger's own thread; the last of them reaches the disk before quit.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, ledger.get(), &AIUsageLedger::flush);
    return ledger;
}

} // namespace zarvo
