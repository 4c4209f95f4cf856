/*
 * Builds the JSON that a birthday engine prints for a list run, so that tests can feed it to the
 * decoder or break it on purpose. Rows from the first function are joined by the caller and passed
 * to the second.
 */
#pragma once

#include <QByteArray>
#include <QString>

namespace zarvo::test {

// One engine row with every field the list answer requires; `extra` is spliced into the object.
inline QByteArray birthdayRowJson(const QString &name, const QString &handle, int daysUntil, const QByteArray &extra = {})
{
    // A null handle leaves the field out, while an empty one still writes an empty string. Values
    // are inserted without escaping, so a quote in a name would break the JSON. Extra text has to
    // start with its own comma.
    QByteArray handleField = handle.isNull() ? QByteArray() : "\"best_handle\": \"" + handle.toUtf8() + "\", ";
    return "{\"name\": \"" + name.toUtf8() + "\", \"birthday\": \"06-14\", \"next_occurrence\": \"2026-06-14\", "
        + "\"days_until\": " + QByteArray::number(daysUntil) + ", \"weekday\": \"Sunday\", " + handleField
        + "\"handles\": [], \"source\": \"contacts\", \"pinned\": false, \"muted\": false, \"out_count\": 3, "
          "\"call_count\": 0, \"wished_before\": false, \"wished_years\": [2025], \"suggested\": true, "
          "\"reasons\": [\"Texts often\"], \"suggested_message\": \"Happy birthday!\""
        + extra + "}";
}

// The count is written as given and not taken from the rows, so a caller with two rows passes 2.
inline QByteArray birthdayListJson(const QByteArray &rows, int windowDays = 30, int count = 1)
{
    return "{\"today\": \"2026-06-01\", \"window_days\": " + QByteArray::number(windowDays)
        + ", \"top_n\": 12, \"signals_available\": true, \"count\": " + QByteArray::number(count) + ", \"upcoming\": ["
        + rows + "]}";
}

} // namespace zarvo::test
