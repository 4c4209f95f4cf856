/*
 * Registers a handler that turns a failed open into a non-blocking warning box, keeping one box on
 * screen at a time.
 */
#include "composition/OpenFailureNotice.h"

#include "platform/DesktopUrlOpener.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace zarvo {

void installOpenFailureNotice()
{
    DesktopUrlOpener::setFailureNotice([](const QUrl &, const QString &sentence) {
        // After the caller has returned: the notice never waits on the click that asked.
        QTimer::singleShot(0, [sentence] {
            // QPointer turns null by itself once a closed box is deleted, so the test below cannot
            // reach a dead box.
            static QPointer<QMessageBox> shown;
            if (shown)
                shown->close();
            auto *box
                = new QMessageBox(QMessageBox::Warning, QStringLiteral("Zarvo"), sentence, QMessageBox::Ok);
            box->setAttribute(Qt::WA_DeleteOnClose);
            // The sentence is shown literally, so markup characters in it are not rendered.
            box->setTextFormat(Qt::PlainText);
            box->setTextInteractionFlags(Qt::TextSelectableByMouse);
            shown = box;
            box->open();
        });
    });
}

} // namespace zarvo
