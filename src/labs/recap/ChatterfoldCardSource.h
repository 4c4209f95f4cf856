#pragma once

#include <QImage>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace zarvo {

// What the toolbar's share and export need of the story's web view: a script evaluated in the
// page's main frame and a picture of the view. The web preview implements it and hands itself to
// the preview controller while it exists. Main thread only; each call answers exactly once, from
// the event loop.
class ChatterfoldCardSource {
public:
    struct ScriptOutcome {
        QVariant value; // what the script's last expression gave, as the view converts it
        std::optional<QString> error; // the evaluation failed
    };

    virtual ~ChatterfoldCardSource() = default;

    virtual void evaluateScript(const QString &script, std::function<void(const ScriptOutcome &)> done) = 0;

    // The whole view as it is on screen once pending updates are drawn, with the image's device
    // pixel ratio set to the view's; a null image when the view could not be grabbed.
    virtual void grabView(std::function<void(const QImage &)> done) = 0;
};

} // namespace zarvo
