#pragma once

// Runs a statement on the storage home's Messages database and keeps every cell with its storage
// class, so that two statements can be compared row by row (NULL, 0 and "" stay apart).
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <variant>

namespace zarvo::testing {

using OracleParam = std::variant<std::monostate, qint64, QString>;
using OracleRows = QList<QStringList>;

inline OracleRows runOracleStatement(const QByteArray &sql, const QList<OracleParam> &params)
{
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(AppStoragePaths::messagesDatabasePath());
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

// The rows as text for a failure message, each cut to `width` characters.
inline std::string describeOracleRows(const OracleRows &rows, qsizetype width)
{
    std::string out;
    for (const QStringList &row : rows)
        out += row.join(QLatin1Char('|')).left(width).toStdString() + "\n";
    return out;
}

} // namespace zarvo::testing
