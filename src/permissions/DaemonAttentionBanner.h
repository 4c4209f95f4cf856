#pragma once

#include "permissions/WhatsAppAttention.h"
#include "services/DaemonStatus.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace zarvo {

// The warning card above a pane's conversation column while a companion service that sending
// needs has stopped or needs the user: one row per service with the one action that fixes it.
// Nothing at all while nothing needs attention. It holds no state of its own: every change of
// the transport switches or the services' published states re-evaluates it. Main thread only.
class DaemonAttentionBanner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DaemonAttentionBanner is created by the application")
    Q_PROPERTY(bool shown READ shown NOTIFY rowsChanged)
    // Each row: "id", "title", "detail", "action" and "accessibleAction" (the action text, a blank
    // and the title).
    Q_PROPERTY(QVariantList rows READ rowsForView NOTIFY rowsChanged)
public:
    enum class Action { restartIMessage, reconnectWhatsApp, restartWhatsApp };

    struct Row {
        Action action;
        QString title;
        QString detail;
        QString actionText;
        friend bool operator==(const Row &, const Row &) = default;
    };

    struct Inputs {
        bool imessageEnabled = false;
        DaemonStatus imessageStatus;
        bool whatsappEnabled = false;
        WhatsAppAttention whatsapp;
    };

    // The rows for the inputs, the iMessage row first.
    [[nodiscard]] static QList<Row> rowsFor(const Inputs &inputs);

    struct Dependencies {
        // Read on every evaluation.
        std::function<Inputs()> inputs;
        std::function<void()> restartIMessage;
        std::function<void()> restartWhatsApp;
        // Opens a window of the application by its id.
        std::function<void(const QString &)> openWindow;
    };

    explicit DaemonAttentionBanner(Dependencies dependencies, QObject *parent = nullptr);

    [[nodiscard]] const QList<Row> &rows() const { return m_rows; }
    [[nodiscard]] bool shown() const { return !m_rows.isEmpty(); }
    [[nodiscard]] QVariantList rowsForView() const;

    // Runs the action of the row shown with this id ("restartIMessage", "reconnectWhatsApp" or
    // "restartWhatsApp"); an id that is not shown does nothing.
    Q_INVOKABLE void run(const QString &id);
    [[nodiscard]] static QString idOf(Action action);

public slots:
    // Evaluates the inputs again; connected to every input's change.
    void refresh();

signals:
    void rowsChanged();

private:
    Dependencies m_dependencies;
    QList<Row> m_rows;
};

} // namespace zarvo
