/*
 * Follows what the page says about its current card up to the point of capture: the guarded
 * script's result is unwrapped, the answer parsed into metadata or an error, the card's rectangle
 * turned into image pixels, and a failure turned into the message for the user. Small builders
 * make a valid answer, which the table cases then spoil in chosen places. Parsing yields either
 * metadata or an error, and errorOf() reduces that to an optional error the tables can compare.
 */
#include "labs/recap/ChatterfoldPreviewSnapshotMetadata.h"

#include "labs/recap/ChatterfoldPreviewController.h"

#include <QVariantMap>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using NativeError = ChatterfoldPreviewNativeError;
using Metadata = ChatterfoldPreviewSnapshotMetadata;

// The parameters are QVariant and not numbers so that a case can pass a wrong type: rect("10")
// makes x a string and leaves the other three valid.
QVariantMap rect(QVariant x = 10.5, QVariant y = 20, QVariant width = 300, QVariant height = 500)
{
    return { { "x", x }, { "y", y }, { "width", width }, { "height", height } };
}

// The index is a double, the form in which JavaScript numbers usually arrive; a separate case
// checks that an integer is accepted too.
QVariantMap answer(QVariantMap box = rect())
{
    return { { "index", 2.0 }, { "key", "reply-speed" }, { "filename", "chatterfold-03.png" }, { "rect", box } };
}

// Works on a copy, so calls can be nested. An invalid QVariant, written {} in the tables, removes
// the key, which tests a missing field and not an empty one.
QVariantMap with(QVariantMap map, const QString &key, const QVariant &value)
{
    if (value.isValid())
        map.insert(key, value);
    else
        map.remove(key);
    return map;
}

// An empty result means that the parse gave metadata.
std::optional<NativeError> errorOf(const Metadata::Parsed &parsed)
{
    if (const auto *error = std::get_if<NativeError>(&parsed))
        return *error;
    return std::nullopt;
}

TEST(ChatterfoldPreviewSnapshotMetadata, AnswersOfThePage)
{
    // The kind of error depends on where the fault lies. A rect that is no object at all counts as
    // invalidMetadata, while an object with missing, non-numeric or non-positive sizes gives
    // invalidRect. When both index and rect are bad, invalidMetadata wins. The index true is
    // refused although QVariant could convert a bool to a number.
    const struct {
        const char *name;
        QVariant value;
        std::optional<NativeError> error;
    } cases[] = {
        { "a good answer", answer(), std::nullopt },
        { "whole-number index", with(answer(), "index", 2), std::nullopt },
        { "not an object", QVariant(QStringLiteral("card")), NativeError::invalidMetadata },
        { "no key", with(answer(), "key", {}), NativeError::invalidMetadata },
        { "key a number", with(answer(), "key", 4), NativeError::invalidMetadata },
        { "unsafe file name", with(answer(), "filename", "../x.png"), NativeError::invalidMetadata },
        { "rect a list", with(answer(), "rect", QVariantList { 1, 2, 3, 4 }), NativeError::invalidMetadata },
        { "index missing", with(answer(), "index", {}), NativeError::invalidMetadata },
        { "index a string", with(answer(), "index", "2"), NativeError::invalidMetadata },
        { "index true", with(answer(), "index", true), NativeError::invalidMetadata },
        { "width 0", answer(rect(0, 0, 0, 500)), NativeError::invalidRect },
        { "negative height", answer(rect(0, 0, 10, -1)), NativeError::invalidRect },
        { "x a string", answer(rect("10")), NativeError::invalidRect },
        { "y missing", answer(with(rect(), "y", {})), NativeError::invalidRect },
        { "bad index and bad rect", with(answer(rect(0, 0, 0, 0)), "index", "x"), NativeError::invalidMetadata },
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf(Metadata::fromValue(c.value)), c.error) << c.name;

    const auto parsed = Metadata::fromValue(answer());
    // std::get throws when the variant holds the other type, so this must stop the test first.
    ASSERT_TRUE(std::holds_alternative<Metadata>(parsed));
    EXPECT_EQ(std::get<Metadata>(parsed), (Metadata { 2, "reply-speed", "chatterfold-03.png", QRectF(10.5, 20, 300, 500) }));
}

TEST(ChatterfoldPreviewSnapshotMetadata, TheGuardedQueryTellsAMissingSnapshotApiFromAnEmptyAnswer)
{
    using Controller = ChatterfoldPreviewController;
    EXPECT_TRUE(Controller::guardedSnapshotScript().contains("__lumaroChatterfoldSnapshot.current()"));
    // Separates a page without the snapshot call from one that answered badly. An evaluation error
    // or ok false means missingSnapshotAPI; ok true with no value, or with null, means the call
    // worked but named no card. An empty value without an error also counts as invalidMetadata.
    const struct {
        const char *name;
        QVariant value;
        std::optional<QString> error;
        std::optional<NativeError> expected;
    } cases[] = {
        { "evaluation failed", {}, QStringLiteral("ReferenceError"), NativeError::missingSnapshotAPI },
        { "the page threw", QVariantMap { { "ok", false }, { "error", "ReferenceError: x" } }, std::nullopt,
            NativeError::missingSnapshotAPI },
        { "undefined", QVariantMap { { "ok", true } }, std::nullopt, NativeError::invalidMetadata },
        { "null", QVariantMap { { "ok", true }, { "value", QVariant::fromValue(nullptr) } }, std::nullopt,
            NativeError::invalidMetadata },
        { "nothing at all", QVariant(), std::nullopt, NativeError::invalidMetadata },
        { "an answer", QVariantMap { { "ok", true }, { "value", answer() } }, std::nullopt, std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf(Controller::readSnapshotAnswer(c.value, c.error)), c.expected) << c.name;
}

TEST(ChatterfoldPreviewSnapshotMetadata, TheCardRectIsRoundedOutwardAndScaledToPixels)
{
    // Rounding comes before scaling. From 10.5 to 110.5 the edges move out to 10 and 111, a width
    // of 101; from 20.2 to 70.2 they become 20 and 71, a height of 51. At ratio 2 this gives 20,
    // 40, 202, 102, whereas scaling first would start at x 21.
    const struct {
        QRectF rect;
        qreal ratio;
        // The image size is in pixels, so at ratio 2 a view of 800 by 600 has an image of 1600 by
        // 1200. It also bounds the result: a card from x 700 to 900 is cut at 800 and keeps a
        // width of 100.
        QSize image;
        QRect pixels;
    } cases[] = {
        { QRectF(10, 20, 100, 50), 1, QSize(800, 600), QRect(10, 20, 100, 50) },
        { QRectF(10.5, 20.2, 100, 50), 1, QSize(800, 600), QRect(10, 20, 101, 51) },
        { QRectF(10.5, 20.2, 100, 50), 2, QSize(1600, 1200), QRect(20, 40, 202, 102) },
        { QRectF(700, 500, 200, 200), 1, QSize(800, 600), QRect(700, 500, 100, 100) }, // kept inside the view
        { QRectF(-50, -50, 20, 20), 1, QSize(800, 600), QRect() }, // wholly outside
        { QRectF(1e300, 0, 1e300, 10), 1, QSize(800, 600), QRect() },
    };
    for (const auto &c : cases) {
        const QRect got = Metadata::pixelRect(c.rect, c.ratio, c.image);
        // A null QRect in the table means that nothing can be captured. Only emptiness is checked,
        // as an empty rectangle may carry any position. The 1e300 case belongs here because such a
        // value does not fit the integers of a QRect.
        if (c.pixels.isNull())
            EXPECT_TRUE(got.isEmpty());
        else
            EXPECT_EQ(got, c.pixels);
    }
}

TEST(ChatterfoldPreviewNativeError, FailureMessages)
{
    // The failure can hold a native error, a file error or plain text. Several causes share one
    // message, and the plain text itself is not shown: "grab failed" becomes the general "Export
    // failed."
    const struct {
        ChatterfoldPreviewFailure failure;
        const char *message;
    } cases[] = {
        { NativeError::missingWebView, "Preview is still loading." },
        { NativeError::missingSnapshotAPI, "Regenerate Chatterfold to enable export." },
        { NativeError::invalidMetadata, "Could not read the current card." },
        { NativeError::invalidRect, "Could not read the current card." },
        { NativeError::snapshotFailed, "Could not capture this card." },
        { NativeError::pngEncodingFailed, "Could not create the PNG." },
        { ChatterfoldPreviewFileError::payloadTooLarge, "Could not save the PNG." },
        { ChatterfoldPreviewFileError::writeFailed, "Could not save the PNG." },
        { QStringLiteral("grab failed"), "Export failed." },
    };
    for (const auto &c : cases)
        EXPECT_EQ(chatterfoldPreviewFailureMessage(c.failure), c.message);
}

} // namespace
} // namespace zarvo
