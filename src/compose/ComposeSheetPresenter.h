#pragma once

#include "compose/GlobalComposeSheetModel.h"

#include <QObject>
#include <QPointer>

namespace zarvo {

// Shows one compose sheet at a time for a pane: present() makes a fresh sheet (a sheet keeps
// nothing between presentations), and the sheet's close, for any reason, saves its unfinished
// text and lets it go. Views draw `sheet` while it is set. Main thread.
class ComposeSheetPresenter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *sheet READ sheet NOTIFY sheetChanged)

public:
    explicit ComposeSheetPresenter(GlobalComposeSheetModel::Services services, QObject *parent = nullptr);

    [[nodiscard]] QObject *sheet() const { return m_sheet; }
    [[nodiscard]] GlobalComposeSheetModel *sheetModel() const { return m_sheet; }

    // Replaces a sheet on show (which is closed first).
    void present(GlobalComposeSheetModel::Presentation presentation);
    Q_INVOKABLE void dismiss();

signals:
    void sheetChanged();

private:
    GlobalComposeSheetModel::Services m_services;
    QPointer<GlobalComposeSheetModel> m_sheet;
};

} // namespace zarvo
