#pragma once

#include "imessage/IMessageGroupTargetError.h"
#include "models/Platform.h"

#include <QString>
#include <optional>

namespace zarvo {

// Why the draft store refused or failed a change. description() is the sentence shown to the
// user; the store's refusals come before anything is written.
struct DraftStoreError {
    enum class Kind {
        DraftNotFound, // "Draft <id> not found in either watched directory"
        PlatformMismatch, // "Draft <id> is a <platform> draft; cannot perform <operation>"
        EmptyBody, // "Draft <id> body cannot be empty" (creations pass "new")
        DraftBusy, // "Draft <id> is being sent or changed; try again after it finishes"
        InvalidDraftID, // "Draft has an invalid identifier and cannot be changed"
        EmptyRecipient, // "Recipient cannot be empty"
        FileSystem, // a write, folder creation or removal failed; the system's sentence
        InvalidGroupTarget, // the group's participants are not a usable pair; the rule's sentence
        // "Draft <id> was replaced while it was being sent; the new version was not sent and stays
        // pending for review"
        ReplacedWhileSending,
    };

    Kind kind = Kind::FileSystem;
    QString id;
    Platform actualPlatform = Platform::IMessage; // PlatformMismatch
    QString operation; // PlatformMismatch
    QString detail; // FileSystem: the failure as reported by the file operation
    int errorCode = 0; // FileSystem: errno, when known
    IMessageGroupTargetError groupTarget; // InvalidGroupTarget

    static DraftStoreError make(Kind kind, const QString &id = {})
    {
        DraftStoreError e;
        e.kind = kind;
        e.id = id;
        return e;
    }
    static DraftStoreError draftNotFound(const QString &id) { return make(Kind::DraftNotFound, id); }
    static DraftStoreError platformMismatch(const QString &id, Platform actual, const QString &operation)
    {
        DraftStoreError e = make(Kind::PlatformMismatch, id);
        e.actualPlatform = actual;
        e.operation = operation;
        return e;
    }
    static DraftStoreError emptyBody(const QString &id) { return make(Kind::EmptyBody, id); }
    static DraftStoreError draftBusy(const QString &id) { return make(Kind::DraftBusy, id); }
    static DraftStoreError invalidDraftID(const QString &id) { return make(Kind::InvalidDraftID, id); }
    static DraftStoreError emptyRecipient() { return make(Kind::EmptyRecipient); }
    static DraftStoreError replacedWhileSending(const QString &id)
    {
        return make(Kind::ReplacedWhileSending, id);
    }
    static DraftStoreError invalidGroupTarget(IMessageGroupTargetError error)
    {
        DraftStoreError e = make(Kind::InvalidGroupTarget);
        e.groupTarget = error;
        return e;
    }
    static DraftStoreError fileSystem(const QString &detail, int errorCode = 0)
    {
        DraftStoreError e = make(Kind::FileSystem);
        e.detail = detail;
        e.errorCode = errorCode;
        return e;
    }

    [[nodiscard]] QString description() const;
};

// A value, or the error that stopped the operation.
template <typename T> struct [[nodiscard]] DraftStoreResult {
    std::optional<T> value;
    std::optional<DraftStoreError> error;

    DraftStoreResult(T v)
        : value(std::move(v))
    {
    }
    DraftStoreResult(DraftStoreError e)
        : error(std::move(e))
    {
    }
    explicit operator bool() const { return value.has_value(); }
};

// Success, or the error that stopped the operation.
struct [[nodiscard]] DraftStoreStatus {
    std::optional<DraftStoreError> error;

    DraftStoreStatus() = default;
    DraftStoreStatus(DraftStoreError e)
        : error(std::move(e))
    {
    }
    DraftStoreStatus(std::optional<DraftStoreError> e)
        : error(std::move(e))
    {
    }
    explicit operator bool() const { return !error.has_value(); }
};

} // namespace zarvo
