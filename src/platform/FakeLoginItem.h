#pragma once

#include "platform/LoginItem.h"

#include <optional>

namespace zarvo {

// A login item for tests: the status is set by the test; registerItem() and unregisterItem()
// count their calls, fail with a given text when told to, and otherwise move the status to
// statusAfterRegister (Enabled unless set) or NotRegistered.
class FakeLoginItem final : public LoginItem {
public:
    LoginItemStatus status() const override { return m_status; }
    LoginItemResult registerItem() override;
    LoginItemResult unregisterItem() override;

    void setStatus(LoginItemStatus status) { m_status = status; }
    void setStatusAfterRegister(LoginItemStatus status) { m_afterRegister = status; }
    void setRegisterError(std::optional<QString> error) { m_registerError = std::move(error); }
    void setUnregisterError(std::optional<QString> error) { m_unregisterError = std::move(error); }

    int registerCount() const { return m_registers; }
    int unregisterCount() const { return m_unregisters; }

private:
    LoginItemStatus m_status = LoginItemStatus::NotRegistered;
    LoginItemStatus m_afterRegister = LoginItemStatus::Enabled;
    std::optional<QString> m_registerError;
    std::optional<QString> m_unregisterError;
    int m_registers = 0;
    int m_unregisters = 0;
};

} // namespace zarvo
