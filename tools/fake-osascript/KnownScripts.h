/*
 * Builds the full text of each known send script and, in the other direction, names the script
 * that a given text is. The line builders in detail feed scriptText, and recognise compares its
 * input with each of those texts before it falls back to telling phrases. The builders are
 * therefore the reference for an exact match: a changed space or word in one of them changes which
 * input counts as exact. The small functions at the end answer what follows from a kind or a text,
 * such as the service reported on success.
 */
#pragma once

// The AppleScript programs the application hands to osascript, as the stand-in recognises
// them. Each text is the lines joined by a line feed, with no line feed after the last line.

#include <string>
#include <string_view>
#include <vector>

namespace zarvo::fakeosascript {

// A new kind needs a case in toString, scriptText and recordSentMessage, an entry in
// kAllScriptKinds, and a phrase in recognise if altered texts are to be named too.
enum class ScriptKind { ChatText, ChatFile, BuddyText, RcsFirstBuddyText, BuddyFile, NewGroup, Unknown };

inline std::string_view toString(ScriptKind kind)
{
    // There is no default label, so compilers that check enum switches can point out a kind
    // without a case. Unknown and values outside the enum share the answer after the switch.
    switch (kind) {
    case ScriptKind::ChatText:
        return "chat_text";
    case ScriptKind::ChatFile:
        return "chat_file";
    case ScriptKind::BuddyText:
        return "buddy_text";
    case ScriptKind::RcsFirstBuddyText:
        return "rcs_first_buddy_text";
    case ScriptKind::BuddyFile:
        return "buddy_file";
    case ScriptKind::NewGroup:
        return "new_group";
    case ScriptKind::Unknown:
        break;
    }
    return "unknown";
}

// The line with which a text script reads its message from the file its second argument names.
inline constexpr const char *kReadMessageText
    = "set theMessage to read (POSIX file (item 2 of argv)) as \u00abclass utf8\u00bb";

namespace detail {

// The two leading spaces are the indentation of the script line and count in the exact comparison.
// As a std::string it can also share a conditional expression with a literal in the builders
// below.
inline const std::string kReadMessageTextLine = std::string("  ") + kReadMessageText;

// Puts the separator before each line but the first, so {"a", "", "b"} gives "a\n\nb" with nothing
// after the b. An empty list gives an empty text.
inline std::string joinLines(const std::vector<std::string> &lines)
{
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += '\n';
        out += lines[i];
    }
    return out;
}

// Sends to an existing chat by its id. The flag changes three lines: how the second argument is
// read, what is sent, and the label in the error text. The chat fixes the service, so there is no
// fallback, and the script answers "iMessage" on success whatever service the chat uses.
inline std::vector<std::string> chatLines(bool file)
{
    return {
        "on run argv",
        "  set theChatId to item 1 of argv",
        file ? "  set theFile to POSIX file (item 2 of argv) as alias" : kReadMessageTextLine,
        "  tell application \"Messages\"",
        "    try",
        file ? "      send theFile to chat id theChatId" : "      send theMessage to chat id theChatId",
        "      return \"iMessage\"",
        "    on error errMsg number errNum",
        std::string("      return \"ERROR: ") + (file ? "chat file send=" : "chat send=")
            + "\" & errMsg & \" (errNum=\" & errNum & \")\"",
        "    end try",
        "  end tell",
        "end run",
    };
}

// Sends to one address over iMessage, then RCS, then SMS. Each attempt sits in the error branch of
// the one before, so a later service is tried only after a failure, and the answer names the
// service that took the message. If all three fail, one ERROR line carries the three causes in
// that order.
inline std::vector<std::string> buddyLines(bool file)
{
    // Both forms share the whole fallback chain; only this variable name and the line that fills
    // it differ.
    const std::string what = file ? "theFile" : "theMessage";
    return {
        "on run argv",
        "  set theAddress to item 1 of argv",
        file ? "  set theFile to POSIX file (item 2 of argv) as alias" : kReadMessageTextLine,
        "  tell application \"Messages\"",
        "    try",
        "      set theService to first service whose service type is iMessage",
        "      set theBuddy to buddy theAddress of theService",
        "      send " + what + " to theBuddy",
        "      return \"iMessage\"",
        "    on error errMsg number errNum",
        "      try",
        "        set rcsService to first service whose service type is RCS",
        "        set rcsBuddy to buddy theAddress of rcsService",
        "        send " + what + " to rcsBuddy",
        "        return \"RCS\"",
        "      on error rcsErr number rcsNum",
        "        try",
        "          set smsService to first service whose service type is SMS",
        "          set smsBuddy to buddy theAddress of smsService",
        "          send " + what + " to smsBuddy",
        "          return \"SMS\"",
        "        on error smsErr number smsNum",
        "          return \"ERROR: iMessage=\" & errMsg & \" (errNum=\" & errNum & \"); RCS=\" & rcsErr & \" "
        "(errNum=\" & rcsNum & \"); SMS=\" & smsErr & \" (errNum=\" & smsNum & \")\"",
        "        end try",
        "      end try",
        "    end try",
        "  end tell",
        "end run",
    };
}

// The same nesting as buddyLines with the order RCS, SMS, iMessage, and for text only. The place
// of the RCS line ahead of the iMessage line is what recognise uses to tell the two apart when the
// text is not exact.
inline std::vector<std::string> rcsFirstLines()
{
    return {
        "on run argv",
        "  set theAddress to item 1 of argv",
        kReadMessageTextLine,
        "  tell application \"Messages\"",
        "    try",
        "      set rcsService to first service whose service type is RCS",
        "      set rcsBuddy to buddy theAddress of rcsService",
        "      send theMessage to rcsBuddy",
        "      return \"RCS\"",
        "    on error rcsErr number rcsNum",
        "      try",
        "        set smsService to first service whose service type is SMS",
        "        set smsBuddy to buddy theAddress of smsService",
        "        send theMessage to smsBuddy",
        "        return \"SMS\"",
        "      on error smsErr number smsNum",
        "        try",
        "          set imService to first service whose service type is iMessage",
        "          set imBuddy to buddy theAddress of imService",
        "          send theMessage to imBuddy",
        "          return \"iMessage\"",
        "        on error imErr number imNum",
        "          return \"ERROR: RCS=\" & rcsErr & \" (errNum=\" & rcsNum & \"); SMS=\" & smsErr & \" "
        "(errNum=\" & smsNum & \"); iMessage=\" & imErr & \" (errNum=\" & imNum & \")\"",
        "        end try",
        "      end try",
        "    end try",
        "  end tell",
        "end run",
    };
}

// Sends to a new group whose addresses arrive as one argument, separated by line feeds.
// sendGroupWithService builds the participants afresh for each service, because a buddy belongs to
// one service, and raises an error unless exactly two are left after empty lines are dropped. The
// run handler catches that and moves from iMessage to RCS to SMS, so the whole group goes over one
// service. The empty strings in the list are blank lines of the script and part of its exact text.
inline std::vector<std::string> newGroupLines()
{
    return {
        "on splitLines(theText)",
        "  set oldDelimiters to AppleScript's text item delimiters",
        "  set AppleScript's text item delimiters to linefeed",
        "  set theItems to text items of theText",
        "  set AppleScript's text item delimiters to oldDelimiters",
        "  return theItems",
        "end splitLines",
        "",
        "on sendGroupWithService(serviceName, rawRecipients, theMessage)",
        "  tell application \"Messages\"",
        "    if serviceName is \"iMessage\" then",
        "      set theService to first service whose service type is iMessage",
        "    else if serviceName is \"RCS\" then",
        "      set theService to first service whose service type is RCS",
        "    else",
        "      set theService to first service whose service type is SMS",
        "    end if",
        "    set theParticipants to {}",
        "    repeat with theAddress in my splitLines(rawRecipients)",
        "      set trimmedAddress to theAddress as text",
        "      if trimmedAddress is not \"\" then",
        "        copy (buddy trimmedAddress of theService) to end of theParticipants",
        "      end if",
        "    end repeat",
        "    if (count of theParticipants) is not 2 then error \"expected exactly two participants\"",
        "    set theChat to make new chat with properties {account:theService, participants:theParticipants}",
        "    send theMessage to theChat",
        "    return true",
        "  end tell",
        "end sendGroupWithService",
        "",
        "on run argv",
        "  set rawRecipients to item 1 of argv",
        kReadMessageTextLine,
        "  try",
        "    my sendGroupWithService(\"iMessage\", rawRecipients, theMessage)",
        "    return \"iMessage\"",
        "  on error imErr number imNum",
        "    try",
        "      my sendGroupWithService(\"RCS\", rawRecipients, theMessage)",
        "      return \"RCS\"",
        "    on error rcsErr number rcsNum",
        "      try",
        "        my sendGroupWithService(\"SMS\", rawRecipients, theMessage)",
        "        return \"SMS\"",
        "      on error smsErr number smsNum",
        "        return \"ERROR: group iMessage=\" & imErr & \" (errNum=\" & imNum & \"); RCS=\" & rcsErr & "
        "\" "
        "(errNum=\" & rcsNum & \"); SMS=\" & smsErr & \" (errNum=\" & smsNum & \")\"",
        "      end try",
        "    end try",
        "  end try",
        "end run",
    };
}

} // namespace detail

// The exact text of one of the six scripts.
inline std::string scriptText(ScriptKind kind)
{
    // The text is built anew on each call. Unknown has no script and gives an empty string.
    switch (kind) {
    case ScriptKind::ChatText:
        return detail::joinLines(detail::chatLines(false));
    case ScriptKind::ChatFile:
        return detail::joinLines(detail::chatLines(true));
    case ScriptKind::BuddyText:
        return detail::joinLines(detail::buddyLines(false));
    case ScriptKind::RcsFirstBuddyText:
        return detail::joinLines(detail::rcsFirstLines());
    case ScriptKind::BuddyFile:
        return detail::joinLines(detail::buddyLines(true));
    case ScriptKind::NewGroup:
        return detail::joinLines(detail::newGroupLines());
    case ScriptKind::Unknown:
        break;
    }
    return {};
}

// The kinds that recognise tries for an exact match. Unknown is left out, so an empty input is not
// taken for an exact match with the empty text that scriptText gives for it.
inline constexpr ScriptKind kAllScriptKinds[] = { ScriptKind::ChatText, ScriptKind::ChatFile,
    ScriptKind::BuddyText, ScriptKind::RcsFirstBuddyText, ScriptKind::BuddyFile, ScriptKind::NewGroup };

// When exact is false, kind tells a loose match from no match at all: the latter leaves it
// Unknown.
struct Recognition {
    ScriptKind kind = ScriptKind::Unknown;
    bool exact = false; // the text is one of the six, byte for byte
};

// Names the script: byte-for-byte first, then by the statements that set the scripts apart,
// so that a script with changed white space or wording is still answered (and flagged).
inline Recognition recognise(std::string_view text)
{
    // The texts differ from one another, so at most one can match and the order of the kinds does
    // not matter here.
    for (ScriptKind kind : kAllScriptKinds) {
        if (text == scriptText(kind))
            return { kind, true };
    }
    auto has = [&](std::string_view needle) { return text.find(needle) != std::string_view::npos; };
    // All six scripts have this handler, so a text without it is not guessed at, even if it holds
    // one of the phrases below.
    if (has("on run argv") == false)
        return {};
    // Among the six, only the group script has this handler name.
    if (has("sendGroupWithService"))
        return { ScriptKind::NewGroup, false };
    // Only the two chat scripts address a chat by id; the variable that is sent then separates
    // file from text. The search is case-sensitive, so "theChatId" does not match.
    if (has("to chat id"))
        return { has("send theFile") ? ScriptKind::ChatFile : ScriptKind::ChatText, false };
    // The group script says "buddy trimmedAddress", so this phrase belongs to the single-address
    // scripts alone.
    if (has("buddy theAddress")) {
        if (has("send theFile"))
            return { ScriptKind::BuddyFile, false };
        const auto rcs = text.find("service type is RCS");
        const auto im = text.find("service type is iMessage");
        // Whichever service is named first is the one tried first. With RCS at 150 and iMessage at
        // 600 the script is RCS-first; with the positions swapped it is the plain one. A text that
        // names RCS but not iMessage also counts as RCS-first, and one that names neither falls
        // through to BuddyText.
        if (rcs != std::string_view::npos && (im == std::string_view::npos || rcs < im))
            return { ScriptKind::RcsFirstBuddyText, false };
        return { ScriptKind::BuddyText, false };
    }
    return {};
}

// What the script answers when every send step succeeds at its first service.
inline std::string_view successAnswer(ScriptKind kind)
{
    // Chat and group scripts answer "iMessage" too; the RCS-first script is the one that starts
    // elsewhere.
    return kind == ScriptKind::RcsFirstBuddyText ? "RCS" : "iMessage";
}

// True for the two kinds whose second argument is the path of a file to send; the group script has
// no file form.
inline bool sendsFile(ScriptKind kind)
{
    return kind == ScriptKind::ChatFile || kind == ScriptKind::BuddyFile;
}

// Whether the script reads its message text from the file named by its second argument (else the
// argument is the text itself, or a file to send).
inline bool readsMessageFile(std::string_view text)
{
    // This is a middle piece of kReadMessageText, without the variable name and the encoding, so a
    // reworded line can still match. The file scripts have "POSIX file" but no "read" before it,
    // so they do not. A change to that constant must keep this piece in step.
    return text.find("read (POSIX file (item 2 of argv))") != std::string_view::npos;
}

} // namespace zarvo::fakeosascript
