#pragma once

#include <QUrl>

namespace zarvo {

// A finished recap story: the page the engine wrote and the folder the web preview may read.
struct ChatterfoldGeneratedExperience {
    QUrl url; // file URL of "chatterfold.html" in the output folder
    QUrl readAccessDirectory; // file URL of the output folder; nothing outside it is shown
    bool includeNames = true; // the story was asked for with contact names

    bool operator==(const ChatterfoldGeneratedExperience &) const = default;
};

} // namespace zarvo
