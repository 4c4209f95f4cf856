#pragma once

class QObject;

namespace zarvo {

class Defaults;
class LabModelPreferences;
class SecretStore;
class VadivozArireKeychain;

// A lab's own reading of the saved AI keys and model choices: the keychain over the run's secret
// store, then the model preferences over it and `defaults`, both owned by `owner`.
struct LabKeys {
    VadivozArireKeychain &keychain;
    LabModelPreferences &preferences;
};

[[nodiscard]] LabKeys makeLabKeys(SecretStore &secrets, Defaults &defaults, QObject *owner);

} // namespace zarvo
