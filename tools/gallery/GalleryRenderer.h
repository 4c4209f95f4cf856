#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

namespace zarvo {

// Finds the gallery pages every linked QML module carries (files under a "gallery" folder of the
// module, "qrc:/qt/qml/<Module>/gallery/<Name>.qml") and renders each state of each page, light
// and dark, to "<Name>-<state>-<light|dark>.png". A page is an Item; its `states` are the states
// rendered (a page without states is rendered once as "default").
class GalleryRenderer {
public:
    struct Page {
        QString name;
        QUrl url;
    };

    [[nodiscard]] static std::vector<Page> discover();

    // Renders every page whose name contains `filter` (all when empty) into `outputDir`; returns
    // the files written, and reports failures on `errors`.
    [[nodiscard]] static QStringList render(
        const QString &outputDir, const QString &filter, QStringList *errors);
};

} // namespace zarvo
