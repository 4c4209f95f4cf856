#pragma once

#include <QObject>
#include <QUrl>
#include <QVariantMap>

namespace zarvo {

// A tool's console pane as its setup makes it: the view, the model behind it, the view's further
// initial properties (the permission pieces it hosts), and the tool's introduction card (none:
// the tool has no introduction).
struct ToolPane {
    QUrl source;
    QObject *model = nullptr;
    QVariantMap properties;
    QUrl intro;
};

} // namespace zarvo
