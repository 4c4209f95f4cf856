#pragma once

#include <QObject>
#include <QTimer>

class QQuickItem;

namespace zarvo {

// Qt Quick 6.4 shows a Text to assistive technology only once one of its Accessible properties
// was used, so titles, explanations and banner sentences would read as nothing. While assistive
// technology is active, this makes every shown Text of the application's windows readable as
// static text with its characters, unless something above it already reads it (a control, a row,
// a heading, an ignored part). It looks again twice a second for texts that came since.
class ReadableTexts : public QObject {
    Q_OBJECT

public:
    explicit ReadableTexts(QObject *parent = nullptr);

    // Makes the texts below `root` readable now; how many were made so.
    static int expose(QQuickItem *root);

private:
    void exposeEveryWindow();

    QTimer m_timer;
};

} // namespace zarvo
