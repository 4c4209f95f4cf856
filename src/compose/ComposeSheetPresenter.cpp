/*
 * Owns the compose sheet on show: present() closes the old one first, and dismiss() detaches,
 * saves, announces and deletes it.
 */
#include "compose/ComposeSheetPresenter.h"

namespace zarvo {

ComposeSheetPresenter::ComposeSheetPresenter(GlobalComposeSheetModel::Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

void ComposeSheetPresenter::present(GlobalComposeSheetModel::Presentation presentation)
{
    dismiss();
    m_sheet = new GlobalComposeSheetModel(m_services, std::move(presentation), this);
    connect(m_sheet, &GlobalComposeSheetModel::dismissRequested, this, &ComposeSheetPresenter::dismiss);
    emit sheetChanged();
}

void ComposeSheetPresenter::dismiss()
{
    if (!m_sheet)
        return;
    GlobalComposeSheetModel *sheet = m_sheet;
    m_sheet = nullptr;
    sheet->disappeared();
    emit sheetChanged();
    // Deferred because the call may come from the sheet's own dismissRequested signal, with its
    // code still on the stack.
    sheet->deleteLater();
}

} // namespace zarvo
