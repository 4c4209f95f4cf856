#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace zarvo {

// One scanned message, its text already reduced to counts and flags: no body, handle or name
// is ever kept. Made by the scanner, read by the aggregator; it never leaves the process.
struct DeepReadRawMessage {
    qint64 chatID = 0; // the chat row id the message belongs to
    QDateTime sentAt; // UTC
    bool fromMe = false;
    // User-perceived characters of the text trimmed of white space and line breaks; 0 for an
    // empty or missing text.
    int bodyChars = 0;
    bool lowercaseStart = false; // the first letter of the trimmed text is lower case
    bool endsPeriod = false; // its last character is "."
    bool endsExclaim = false; // "!"
    bool endsQuestion = false; // "?"
    bool hasEmoji = false;

    bool operator==(const DeepReadRawMessage &) const = default;
};

} // namespace zarvo
