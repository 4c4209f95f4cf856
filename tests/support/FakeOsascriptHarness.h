#pragma once

#include "support/ScopedEnv.h"

#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace zarvo {

// Points zarvo-fake-osascript at a scenario and a call log in a folder for one test, through
// the environment that child processes inherit; both are restored when it goes away.
class FakeOsascriptHarness {
public:
    explicit FakeOsascriptHarness(const QString &folder);
    ~FakeOsascriptHarness();

    QString program() const;
    QString scenarioPath() const { return m_folder + "/osascript-scenario.json"; }
    QString logPath() const { return m_folder + "/osascript-calls.log"; }

    // Writes the scenario and starts its call counter again from the first step.
    void setScenario(const nlohmann::json &scenario);
    // The calls logged so far, oldest first.
    std::vector<nlohmann::json> calls() const;

private:
    QString m_folder;
    std::unique_ptr<ScopedEnv> m_scenarioEnv;
    std::unique_ptr<ScopedEnv> m_logEnv;
};

} // namespace zarvo
