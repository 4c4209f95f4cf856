#pragma once

#include "preferences/AILab.h"

#include <QString>

namespace zarvo {

// The feature's name as every screen shows it ("Texting Style", "Don't Ghost", ...).
QString displayName(AILab lab);

} // namespace zarvo
