/*
 * Turns a store refusal into the sentence the editor shows as its form error, with an empty string
 * for a value outside the enumerators.
 */
#include "automations/AutomationStoreError.h"

namespace zarvo {

QString description(AutomationStoreError error)
{
    switch (error) {
    case AutomationStoreError::emptyRecipient:
        return QStringLiteral("Recipient cannot be empty.");
    case AutomationStoreError::emptyBody:
        return QStringLiteral("Message cannot be empty.");
    case AutomationStoreError::notFound:
        return QStringLiteral("Automation not found.");
    }
    return {};
}

} // namespace zarvo
