#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

namespace zarvo {

// The system's identity service, asked which destinations ("tel:…", "mailto:…") are registered
// for iMessage. One narrow seam so that a platform with such a service can answer; where there
// is none the lookup is simply unavailable.
class IDSLookup {
public:
    // Destination to the service's integer status.
    using StatusMap = std::map<QString, qint64>;
    // Called on any thread, possibly late, more than once or never; the waiting side takes the
    // first call only. An answer without data is an empty map.
    using Completion = std::function<void(StatusMap)>;

    virtual ~IDSLookup() = default;

    // Starts one query. False when the service is not available here (the completion is then
    // never called).
    [[nodiscard]] virtual bool start(const QStringList &destinations, Completion completion) = 0;

    // The back end of this platform. On Linux there is no identity service, so it starts
    // nothing and every handle answers unknown.
    [[nodiscard]] static std::shared_ptr<IDSLookup> platformDefault();
};

// The back end for platforms without an identity service.
class UnavailableIDSLookup : public IDSLookup {
public:
    [[nodiscard]] bool start(const QStringList &destinations, Completion completion) override;
};

} // namespace zarvo
