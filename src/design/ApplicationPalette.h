#pragma once

#include "design/ColorTokens.h"

#include <QPalette>

namespace zarvo {

class AppearanceAttached;

// The palette of the stock parts of the interface that draw from the application's palette
// rather than from our tokens: menus, combo-box pop-ups, tool tips, text selection and Qt's own
// dialogs. It follows the scheme of the console window, so none of them stays a white box in the
// dark scheme.
namespace ApplicationPalette {

// The palette for a scheme, from the design tokens.
[[nodiscard]] QPalette forScheme(ColorScheme scheme);
// Sets the application's palette to the scheme's now and whenever the window's scheme changes.
void follow(AppearanceAttached *window);

} // namespace ApplicationPalette
} // namespace zarvo
