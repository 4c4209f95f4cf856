#pragma once

#include <QString>
#include <QStringList>

namespace zarvo {

// The outcome of one attempt to wire the MCP servers into the Claude desktop app's configuration.
struct ClaudeConfigWriteResult {
    enum class Kind {
        wrote, // the file was written; `keys` were added or overwritten
        conflict, // nothing written: `keys` hold an entry with another command
        ioError, // reading or writing failed; `message` is fit to show
        alreadyWired, // every managed entry already holds the wanted command
        parseError, // the existing file is not a JSON object; nothing written
    };

    Kind kind = Kind::alreadyWired;
    QStringList keys;
    QString message;

    static ClaudeConfigWriteResult wrote(QStringList addedKeys)
    {
        return { Kind::wrote, std::move(addedKeys), {} };
    }
    static ClaudeConfigWriteResult conflict(QStringList keys)
    {
        return { Kind::conflict, std::move(keys), {} };
    }
    static ClaudeConfigWriteResult ioError(QString message)
    {
        return { Kind::ioError, {}, std::move(message) };
    }
    static ClaudeConfigWriteResult alreadyWired() { return { Kind::alreadyWired, {}, {} }; }
    static ClaudeConfigWriteResult parseError() { return { Kind::parseError, {}, {} }; }

    bool operator==(const ClaudeConfigWriteResult &) const = default;
};

} // namespace zarvo
