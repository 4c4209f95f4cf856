/*
 * Builds the keychain first and the model preferences over that same keychain, each in a Kept
 * wrapper so that a QObject parent can own it.
 */
#include "composition/LabKeys.h"

#include "composition/Kept.h"
#include "preferences/LabModelPreferences.h"
#include "preferences/VadivozArireKeychain.h"

#include <memory>

namespace zarvo {

LabKeys makeLabKeys(SecretStore &secrets, Defaults &defaults, QObject *owner)
{
    auto *keychain = new Kept<VadivozArireKeychain>(owner, std::make_unique<VadivozArireKeychain>(secrets));
    auto *preferences
        = new Kept<LabModelPreferences>(owner, std::make_unique<LabModelPreferences>(defaults, keychain->get()));
    // These are references into the wrappers, so they are valid only while `owner` keeps its
    // children.
    return { keychain->get(), preferences->get() };
}

} // namespace zarvo
