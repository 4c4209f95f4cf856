/*
 * Builds, edits and compares lists of drafts held as shared pointers to const records. Building or
 * appending from draft values allocates a new record for each draft, while ofRecords, insert,
 * replace and the record append store the pointers they are given, so no draft is copied there.
 * Reads dereference those pointers unchecked, which is why null has to be kept out on entry; the
 * asserts test that only in builds where Q_ASSERT is enabled.
 */
#include "models/DraftList.h"

#include <algorithm>

namespace zarvo {

DraftList::DraftList(std::initializer_list<Draft> drafts)
{
    m_records.reserve(qsizetype(drafts.size()));
    for (const Draft &draft : drafts)
        m_records.append(std::make_shared<const Draft>(draft));
}

DraftList::DraftList(const QList<Draft> &drafts)
{
    m_records.reserve(drafts.size());
    for (const Draft &draft : drafts)
        m_records.append(std::make_shared<const Draft>(draft));
}

DraftList::DraftList(QList<Draft> &&drafts)
{
    m_records.reserve(drafts.size());
    // Iterating the non-const list detaches it when its data is shared, so these moves never empty
    // drafts that another QList still holds.
    for (Draft &draft : drafts)
        m_records.append(std::make_shared<const Draft>(std::move(draft)));
    // The moved-from drafts are left with unspecified contents, so the caller gets back an empty
    // list instead.
    drafts.clear();
}

DraftList DraftList::ofRecords(QList<Record> records)
{
    Q_ASSERT(std::none_of(records.cbegin(), records.cend(), [](const Record &r) { return !r; }));
    DraftList list;
    list.m_records = std::move(records);
    return list;
}

void DraftList::append(Record record)
{
    Q_ASSERT(record);
    m_records.append(std::move(record));
}

void DraftList::append(Draft draft)
{
    m_records.append(std::make_shared<const Draft>(std::move(draft)));
}

void DraftList::insert(qsizetype at, Record record)
{
    Q_ASSERT(record);
    m_records.insert(at, std::move(record));
}

void DraftList::replace(qsizetype at, Record record)
{
    Q_ASSERT(record);
    m_records.replace(at, std::move(record));
}

QList<Draft> DraftList::toList() const
{
    QList<Draft> drafts;
    drafts.reserve(m_records.size());
    for (const Record &record : m_records)
        drafts.append(*record);
    return drafts;
}

bool operator==(const DraftList &a, const DraftList &b)
{
    if (a.m_records.size() != b.m_records.size())
        return false;
    for (qsizetype i = 0; i < a.m_records.size(); ++i) {
        const DraftList::Record &x = a.m_records.at(i);
        const DraftList::Record &y = b.m_records.at(i);
        if (x != y && *x != *y)
            return false;
    }
    return true;
}

} // namespace zarvo
