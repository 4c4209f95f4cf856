#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The gallery's dashboards: a pane model over a sample report in each state, made on request
// and kept for the page's life. Never used by the application.
class TextingAnalyticsGallerySamples : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // "report", "empty", "generating" or "failure".
    Q_INVOKABLE QObject *pane(const QString &state);

    // A report of every section, as the engine writes it.
    [[nodiscard]] static QByteArray sampleReportJson();
};

} // namespace zarvo
