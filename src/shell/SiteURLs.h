#pragma once

#include <QUrl>

namespace zarvo {

// Addresses on the product site. The origin is a build setting; only the paths are fixed.
namespace SiteURLs {

// The site's HTTPS origin without a trailing slash.
const QUrl &base();
const QUrl &controlManifest();  // <origin>/control.json
const QUrl &controlSignature(); // <origin>/control.json.sig

// The same addresses below another origin (tests, builds that point elsewhere).
QUrl withPath(const QUrl &origin, const QString &path);

} // namespace SiteURLs

// The terms and privacy pages.
namespace Legal {

const QUrl &termsURL();   // <origin>/terms.html
const QUrl &privacyURL(); // <origin>/privacy.html

} // namespace Legal
} // namespace zarvo
