#pragma once

#include <QByteArrayView>
#include <QString>
#include <nlohmann/json.hpp>

namespace zarvo {

struct FileWriteResult {
    bool ok = false;
    int errorCode = 0; // errno of the failing step
    QString error; // a sentence for the user, naming the file

    explicit operator bool() const { return ok; }
};

enum class JsonLayout {
    Pretty, // two-space indentation and a final line break
    Compact, // one line, no final line break
};

// Replaces a file's content as a whole: a reader sees either the old bytes or the new ones,
// never a mixture, and a failed write leaves the old file as it was.
//
// Missing parent folders are created with mode 0700. The bytes go into a new temporary file
// in the same folder (exclusive create, no symbolic links followed, mode 0600), are flushed to
// disk, and the temporary file is renamed over the target; then the folder itself is flushed.
// The final file has mode 0600 whatever the umask. A symbolic link at the target path is
// replaced by the file, and whatever it pointed to is left untouched. On any failure the
// temporary file is removed.
namespace AtomicFile {

[[nodiscard]] FileWriteResult writeAtomically(const QString &path, QByteArrayView bytes);

// JSON written the same way. nlohmann::json keeps its object keys sorted; ordered_json keeps
// them in insertion order. A string that is not valid UTF-8 fails the write (nothing is
// replaced or dropped).
[[nodiscard]] FileWriteResult writeJsonAtomically(
    const QString &path, const nlohmann::json &json, JsonLayout layout = JsonLayout::Pretty);
[[nodiscard]] FileWriteResult writeJsonAtomically(
    const QString &path, const nlohmann::ordered_json &json, JsonLayout layout = JsonLayout::Pretty);

} // namespace AtomicFile
} // namespace zarvo
