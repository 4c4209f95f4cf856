/*
 * Reduces an automation to one canonical text, then tags that text or checks a stored tag against
 * it. mint and isAuthenticallyApproved must build the same text, so both go through
 * canonicalMessage.
 */
#include "automations/AutomationApproval.h"

#include "automations/MessageAutomation.h"
#include "core/CanonicalJoin.h"
#include "drafts/ApprovalAuthenticator.h"

namespace zarvo::AutomationApproval {

QString canonicalMessage(const MessageAutomation &automation)
{
    QStringList days;
    for (const int day : automation.normalizedWeekdays())
        days << QString::number(day);
    // The fields and their order are what the tag covers. Adding, dropping or moving one makes
    // tags already stored fail to verify.
    return QString::fromUtf8(CanonicalJoin::join({ automation.id, automation.toHandle, automation.body,
        QString::fromLatin1(kScope), toString(automation.platform), toString(automation.cadence),
        QString::number(automation.effectiveInterval()), days.join(QLatin1Char(',')),
        automation.isEnabled ? QStringLiteral("enabled") : QStringLiteral("paused") }));
}

bool isAuthenticallyApproved(const MessageAutomation &automation, const ApprovalVerifier &verifier)
{
    // A valid tag alone is not enough. mint leaves the status untouched, so its caller must see to
    // that.
    if (automation.approvalStatus != AutomationApprovalStatus::approved)
        return false;
    return verifier.isApproved(automation.approvalTag, canonicalMessage(automation));
}

void mint(MessageAutomation &automation, ApprovalAuthenticator &approvals)
{
    const QString message = canonicalMessage(automation);
    approvals.recordSessionApproval(message);
    automation.approvalTag = approvals.tag(message);
}

} // namespace zarvo::AutomationApproval
