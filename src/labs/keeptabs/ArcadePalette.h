#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The Keep Tabs views' own fixed colours (the screen is always dark), for C++ drawing and, as the
// singleton `Arcade`, for QML.
class ArcadePalette : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Arcade)
    QML_SINGLETON
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor panel READ panel CONSTANT)
    Q_PROPERTY(QColor panelRaised READ panelRaised CONSTANT)
    Q_PROPERTY(QColor control READ control CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor text2 READ text2 CONSTANT)
    Q_PROPERTY(QColor text3 READ text3 CONSTANT)
    Q_PROPERTY(QColor vector READ vector CONSTANT)
    Q_PROPERTY(QColor vectorDim READ vectorDim CONSTANT)
    Q_PROPERTY(QColor vectorFaint READ vectorFaint CONSTANT)
    Q_PROPERTY(QColor teal READ teal CONSTANT)
    Q_PROPERTY(QColor coral READ coral CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QColor amberDim READ amberDim CONSTANT)
public:
    using QObject::QObject;

    static QColor background() { return QColor(3, 4, 5); }
    static QColor panel() { return QColor(7, 10, 12); }
    static QColor panelRaised() { return QColor(11, 16, 19); }
    static QColor control() { return QColor(14, 21, 24); }
    static QColor text() { return QColor(245, 247, 242); }
    static QColor text2() { return QColor(201, 208, 204); }
    static QColor text3() { return QColor(126, 136, 136); }
    static QColor vector() { return white(0.88); }
    static QColor vectorDim() { return white(0.34); }
    static QColor vectorFaint() { return white(0.15); }
    static QColor teal() { return QColor(93, 224, 204); }
    static QColor coral() { return QColor(255, 107, 99); }
    static QColor amber() { return QColor(243, 199, 95); }
    static QColor amberDim() { return QColor(51, 41, 16); }

    // The colour of a marker's status: due coral, in touch teal, snoozed text3, candidate amber,
    // unknown vectorDim.
    Q_INVOKABLE QColor statusColor(const QString &status) const;

private:
    static QColor white(double opacity)
    {
        QColor c(255, 255, 255);
        c.setAlphaF(float(opacity));
        return c;
    }
};

} // namespace zarvo
