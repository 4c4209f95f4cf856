/*
 * Moves the status only when no error is preset; a failing call is still counted but leaves the
 * status as it was.
 */
#include "platform/FakeLoginItem.h"

namespace zarvo {

LoginItemResult FakeLoginItem::registerItem()
{
    ++m_registers;
    if (m_registerError)
        return LoginItemResult::failure(*m_registerError);
    m_status = m_afterRegister;
    return LoginItemResult::success();
}

LoginItemResult FakeLoginItem::unregisterItem()
{
    ++m_unregisters;
    if (m_unregisterError)
        return LoginItemResult::failure(*m_unregisterError);
    m_status = LoginItemStatus::NotRegistered;
    return LoginItemResult::success();
}

} // namespace zarvo
