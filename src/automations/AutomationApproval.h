#pragma once

#include <QString>

namespace zarvo {

class ApprovalAuthenticator;
class ApprovalVerifier;
struct MessageAutomation;

// The user's approval of an automation as a tag under the application's approval key. The tag
// covers what decides where, what, how often and whether an automation sends: its id, recipient
// handle and body under the automation scope, then its platform, cadence, effective interval,
// normalised weekdays and enabled state. So no other writer of the file can switch the
// transport, quicken the cadence or resume a paused automation without the tag failing; the
// title, name, due time and run records stay free to change.
namespace AutomationApproval {

// Keeps automation approvals apart from the schedule approvals of drafts.
inline constexpr const char *kScope = "zarvo.automation-approval";

// The canonical join of the covered fields of the automation as it is stored (untrimmed).
[[nodiscard]] QString canonicalMessage(const MessageAutomation &automation);

// Status approved, and a tag minted in this run or a stored tag that verifies.
[[nodiscard]] bool isAuthenticallyApproved(const MessageAutomation &automation, const ApprovalVerifier &verifier);

// Mints the tag over the automation's current fields, remembers it for this run and stores it in
// approvalTag; without an approval key approvalTag becomes absent.
void mint(MessageAutomation &automation, ApprovalAuthenticator &approvals);

} // namespace AutomationApproval
} // namespace zarvo
