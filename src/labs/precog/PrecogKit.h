#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The chart kit's number texts and scales for its views (PrecogFormat and PrecogChartPolicy).
// Stateless. An absent count or hour comes in as undefined.
class PrecogKit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE static QString trim(double value);
    Q_INVOKABLE static QString compactNumber(const QVariant &value);
    Q_INVOKABLE static QString hourText(const QVariant &hour);
    Q_INVOKABLE static QString hourCaption(const QVariant &hour);
    Q_INVOKABLE static QString weekdayName(const QVariant &weekday);
    Q_INVOKABLE static int firstVisibleTrendRow(int count);
    Q_INVOKABLE static bool shouldLabel(int index, int count);
    Q_INVOKABLE static QString trendCaption(const QString &text);
    Q_INVOKABLE static double segmentHeight(double barArea, const QVariant &value, double scale);
    Q_INVOKABLE static double heatmapOpacity(double sent, double maxSent);
    Q_INVOKABLE static double distributionBarHeight(double value, double height);
    Q_INVOKABLE static double valueRowFraction(double value, double maxValue);
    Q_INVOKABLE static double clampPercent(double value);
    Q_INVOKABLE static QString roundedPercentText(double value);
    // The largest sent + received over the items (maps with "sent" and "received"), at least 1.
    Q_INVOKABLE static double maxTotal(const QVariantList &items);
    // The largest "sent" over the items, at least 1.
    Q_INVOKABLE static double maxSent(const QVariantList &items);
    // The heat map's cells: 168 maps (weekday, hour, sent, received, total, present) in
    // row order, the last bucket of a cell winning, a missing cell all zeros.
    Q_INVOKABLE static QVariantList heatmapCells(const QVariantList &buckets);
};

} // namespace zarvo
