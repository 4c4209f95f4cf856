#pragma once

#include <QString>
#include <QUrl>
#include <vector>

namespace zarvo {

// Finds the web links in a message's text, in text order: addresses that start with "http://" or
// "https://" (in any case), and bare host names such as "www.example.org/page" or
// "example.org/page", which are given "http://" in front. A link ends at white space, at <, > or
// a double quote; sentence punctuation and unbalanced closing brackets at its end are left out.
// Host names must be ASCII with an alphabetic last label of at least two letters; an address
// inside an e-mail address is not a link.
namespace LinkFinder {

[[nodiscard]] std::vector<QUrl> find(const QString &text);

} // namespace LinkFinder
} // namespace zarvo
