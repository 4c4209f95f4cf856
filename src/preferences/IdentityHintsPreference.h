#pragma once

#include <QObject>

namespace zarvo {

class Defaults;

// Whether the texting style's model may receive sanitised identity hints (first names, group
// labels; never numbers, addresses or raw handles), kept under
// "vadivozArire.includeIdentityHints" (false when nothing is stored). One object for the run:
// the Settings switch writes it and the texting-style controller and its captions read it, so a
// change reaches every reader at once. Main thread.
class IdentityHintsPreference : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool included READ included WRITE setIncluded NOTIFY includedChanged)
public:
    static constexpr const char *kKey = "vadivozArire.includeIdentityHints";

    // Reads the stored value once; later writes go through this object.
    explicit IdentityHintsPreference(Defaults &defaults, QObject *parent = nullptr);

    [[nodiscard]] bool included() const { return m_included; }
    // Every set is written; readers hear of it only when the value changed.
    void setIncluded(bool included);

signals:
    void includedChanged();

private:
    Defaults &m_defaults;
    bool m_included = false;
};

} // namespace zarvo
