/*
 * Builds a separate screen for each caller from one stored set of dependencies.
 */
#include "labs/babysitter/BabysitterPane.h"

#include <QQmlEngine>

namespace zarvo {

BabysitterPane::BabysitterPane(BabysitterScreen::Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
}

BabysitterScreen *BabysitterPane::createScreen(QObject *owner)
{
    auto *screen = new BabysitterScreen(m_deps, owner);
    // Keeps QML's garbage collector from deleting the screen; its lifetime is left to owner.
    QQmlEngine::setObjectOwnership(screen, QQmlEngine::CppOwnership);
    return screen;
}

} // namespace zarvo
