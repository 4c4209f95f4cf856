#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <variant>

namespace zarvo {

// One element of another application's accessibility tree, as the driver names it. The value
// means something only to the driver that handed it out; 0 names no element.
struct AccessibilityElement {
    quint64 id = 0;
    [[nodiscard]] bool isValid() const { return id != 0; }
    friend bool operator==(const AccessibilityElement &, const AccessibilityElement &) = default;
};

// The value of one attribute: absent (also when reading it failed), a text, one element or a list
// of elements.
using AccessibilityValue
    = std::variant<std::monostate, QString, AccessibilityElement, QList<AccessibilityElement>>;

// Remote control of other applications through the desktop's accessibility interface, and the
// launching they need. Main thread only.
class AccessibilityDriver {
public:
    virtual ~AccessibilityDriver() = default;

    // Whether this desktop offers the control at all (features that need it are not offered
    // otherwise).
    [[nodiscard]] virtual bool isAvailable() const = 0;
    // Whether this process may control other applications; with `prompt` the desktop is asked
    // to show its grant dialog.
    [[nodiscard]] virtual bool isProcessTrusted(bool prompt) = 0;
    // Opens a link without bringing its application to the front; `done` gets whether that
    // worked, always later and never from inside this call.
    virtual void openInBackground(const QUrl &url, std::function<void(bool opened)> done) = 0;
    // The process of the running application with this identifier; none when it is not running.
    [[nodiscard]] virtual std::optional<qint64> runningApplication(const QString &bundleIdentifier) const = 0;
    [[nodiscard]] virtual AccessibilityElement applicationElement(qint64 pid) const = 0;
    [[nodiscard]] virtual AccessibilityValue attribute(
        AccessibilityElement element, const QString &name) const = 0;
    [[nodiscard]] virtual QStringList actionNames(AccessibilityElement element) const = 0;
    // 0 on success, else the interface's error code.
    [[nodiscard]] virtual int performAction(AccessibilityElement element, const QString &action) = 0;
};

// The Linux desktop: no application is controlled this way. Access counts as granted (there is
// nothing to grant) and no link can be opened for control, so every use ends at once.
class UnavailableAccessibilityDriver final : public AccessibilityDriver {
public:
    [[nodiscard]] bool isAvailable() const override { return false; }
    [[nodiscard]] bool isProcessTrusted(bool) override { return true; }
    void openInBackground(const QUrl &url, std::function<void(bool opened)> done) override;
    [[nodiscard]] std::optional<qint64> runningApplication(const QString &) const override
    {
        return std::nullopt;
    }
    [[nodiscard]] AccessibilityElement applicationElement(qint64) const override { return {}; }
    [[nodiscard]] AccessibilityValue attribute(AccessibilityElement, const QString &) const override
    {
        return {};
    }
    [[nodiscard]] QStringList actionNames(AccessibilityElement) const override { return {}; }
    [[nodiscard]] int performAction(AccessibilityElement, const QString &) override { return -1; }
};

} // namespace zarvo
