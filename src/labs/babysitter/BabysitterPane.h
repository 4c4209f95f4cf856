#pragma once

#include "labs/babysitter/BabysitterScreen.h"

#include <QObject>
#include <QPointer>

namespace zarvo {

// What the console hands the Babysitter view: the run's draft store, clock and address-book
// search. Each view built asks it for a screen of its own, owned by the view, so the screen's
// store reads the file afresh and goes, with its controller, when the view goes.
class BabysitterPane : public QObject {
    Q_OBJECT
public:
    explicit BabysitterPane(BabysitterScreen::Dependencies dependencies, QObject *parent = nullptr);

    Q_INVOKABLE zarvo::BabysitterScreen *createScreen(QObject *owner);

private:
    BabysitterScreen::Dependencies m_deps;
};

} // namespace zarvo
