/*
 * Runs a table of typed phone numbers and addresses through the normalizer and compares the
 * results with the stored form. It also checks that normalizing leaves the contact's avatar key as
 * it was.
 */
#include "services/MessagingHandle.h"

#include "services/ContactAvatarStore.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

TEST(MessagingHandle, AFormattedNumberBecomesItsNumberAsTheMessagesDatabaseWritesIt)
{
    // Spaces, brackets, dots and dashes go and a leading plus stays: "+1 (617) 555-0103" gives
    // "+16175550103". Text with letters, a second plus or no digit at all is not treated as a
    // number, so its punctuation survives.
    const struct {
        const char *written;
        const char *stored;
    } cases[] = {
        { "+1 (617) 555-0103", "+16175550103" },
        { " (617) 555-0103 ", "6175550103" },
        { "617.555.0103", "6175550103" },
        { "+44 20 7946 0958", "+442079460958" },
        { "+16175550103", "+16175550103" },
        { "\u0666\u0661\u0667-\u0665\u0665\u0665", "\u0666\u0661\u0667\u0665\u0665\u0665" }, // digits kept as written
        { " Grace.Kim@Example.org ", "grace.kim@example.org" },
        { "15550100001@s.whatsapp.net", "15550100001@s.whatsapp.net" },
        // Nothing that could change whom it reaches is dropped.
        { "+1 617 555 0103 ext. 12", "+1 617 555 0103 ext. 12" },
        { "617+555", "617+555" },
        { "++1 617", "++1 617" },
        { "tel:6175550103", "tel:6175550103" },
        { "   ", "" },
        { "-", "-" },
    };
    for (const auto &c : cases) {
        const QString written = QString::fromUtf8(c.written);
        const QString stored = MessagingHandle::normalized(written);
        EXPECT_EQ(stored, QString::fromUtf8(c.stored)) << c.written;
        // The person's key does not change.
        EXPECT_EQ(ContactAvatarStore::canonicalKey(stored), ContactAvatarStore::canonicalKey(written)) << c.written;
    }
}

} // namespace
