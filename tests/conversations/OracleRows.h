#pragma once

// Runs a statement on a database (the storage home's Messages database unless told otherwise) and keeps every
// cell with its storage class, so that two statements can be compared row by row (NULL, 0 and "" stay apart).
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <variant>

namespace zarvo::testing {

using OracleParam = std::variant<std::monostate, qint64, QString>;
using OracleRows = QList<QStringList>;

inline OracleRows runOracleStatement(const QByteArray &sql, const QList<OracleParam> &params,
    const QString &path = AppStoragePaths::messagesDatabasePath())
{
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(path);
    EXPECT_TRUE(db.ok());
    if (!db)
        return {};
    SqliteResult<SqliteStatement> statement = db->prepare(std::string_view(sql.constData(), sql.size()));
    EXPECT_TRUE(statement.ok()) << (statement.ok() ? "" : statement.error().message.toStdString())
                                << sql.constData();
    if (!statement)
        return {};
    for (qsizetype i = 0; i < params.size(); ++i) {
        const int index = int(i + 1);
        bool bound = false;
        if (const qint64 *value = std::get_if<qint64>(&params[i]))
            bound = statement->bindInt64(index, *value);
        else if (const QString *value = std::get_if<QString>(&params[i]))
            bound = statement->bindText(index, *value);
        else
            bound = statement->bindNull(index);
        EXPECT_TRUE(bound);
    }
    OracleRows rows;
    while (statement->step() == SqliteStatement::StepResult::Row) {
        QStringList row;
        for (int c = 0; c < statement->columnCount(); ++c) {
            switch (statement->columnType(c)) {
            case SqliteStatement::ColumnType::Null:
                row.append(QStringLiteral("null"));
                break;
            case SqliteStatement::ColumnType::Integer:
                row.append(QStringLiteral("i:") + QString::number(statement->columnInt64(c)));
                break;
            case SqliteStatement::ColumnType::Blob:
                row.append(QStringLiteral("b:")
                    + QString::fromLatin1(statement->columnBlob(c).value_or(QByteArray()).toHex()));
                break;
            default:
                row.append(QStringLiteral("t:") + statement->columnText(c).value_or(QString()));
                break;
            }
        }
        rows.append(row);
    }
    EXPECT_EQ(statement->lastError().code, 0);
    return rows;
}

// The rows with each run of one value of the ordering column (`column`) in a fixed order: a
// statement ordered by that column alone leaves the order within a run to its plan, which the
// database's statistics and indexes choose. A result cut by its limit inside such a run may hold
// any of the run's rows, so a cut run is compared by its size alone.
inline OracleRows tiesInOrder(OracleRows rows, int column, qint64 limit)
{
    const bool cut = limit > 0 && rows.size() == limit;
    qsizetype start = 0;
    for (qsizetype i = 1; i <= rows.size(); ++i) {
        if (i == rows.size() || rows[i][column] != rows[start][column]) {
            if (cut && i == rows.size()) {
                for (qsizetype k = start; k < i; ++k)
                    rows[k] = QStringList { QStringLiteral("cut run"), rows[k][column] };
            }
            std::sort(rows.begin() + start, rows.begin() + i);
            start = i;
        }
    }
    return rows;
}

// The rows as text for a failure message, each cut to `width` characters.
inline std::string describeOracleRows(const OracleRows &rows, qsizetype width)
{
    std::string out;
    for (const QStringList &row : rows)
        out += row.join(QLatin1Char('|')).left(width).toStdString() + "\n";
    return out;
}

} // namespace zarvo::testing
