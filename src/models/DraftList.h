#pragma once

#include "models/Draft.h"

#include <QList>
#include <compare>
#include <initializer_list>
#include <iterator>
#include <memory>

namespace zarvo {

// A list of drafts in which each draft is one immutable record, shared by every list that holds
// it: the store publishes its drafts as one, and the views that group them keep the same records
// instead of copies of their own. Copying a list copies pointers; reading it reads the drafts.
// A list never holds a null record.
class DraftList {
public:
    using Record = std::shared_ptr<const Draft>;

    // Walks the drafts (not the records) in order.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Draft;
        using difference_type = qsizetype;
        using pointer = const Draft *;
        using reference = const Draft &;

        const_iterator() = default;
        explicit const_iterator(QList<Record>::const_iterator at)
            : m_at(at)
        {
        }

        reference operator*() const { return **m_at; }
        pointer operator->() const { return m_at->get(); }
        reference operator[](difference_type n) const { return *m_at[n]; }
        // The record the iterator is at.
        [[nodiscard]] const Record &record() const { return *m_at; }

        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        const_iterator &operator--()
        {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(m_at--); }
        const_iterator &operator+=(difference_type n)
        {
            m_at += n;
            return *this;
        }
        const_iterator &operator-=(difference_type n)
        {
            m_at -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator &a, const const_iterator &b)
        {
            return a.m_at - b.m_at;
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_at == b.m_at; }
        friend std::strong_ordering operator<=>(const const_iterator &a, const const_iterator &b)
        {
            return (a.m_at - b.m_at) <=> 0;
        }

    private:
        QList<Record>::const_iterator m_at;
    };
    using iterator = const_iterator;
    using value_type = Draft;
    using size_type = qsizetype;
    using difference_type = qsizetype;
    using reference = const Draft &;
    using const_reference = const Draft &;

    DraftList() = default;
    // One new record per draft. Lists built from values are for drafts made on the spot (a
    // test's, a sample's); drafts of the store come as its records.
    DraftList(std::initializer_list<Draft> drafts);
    DraftList(const QList<Draft> &drafts);
    DraftList(QList<Draft> &&drafts);
    [[nodiscard]] static DraftList ofRecords(QList<Record> records);

    [[nodiscard]] qsizetype size() const { return m_records.size(); }
    [[nodiscard]] qsizetype count() const { return m_records.size(); }
    [[nodiscard]] bool isEmpty() const { return m_records.isEmpty(); }
    [[nodiscard]] bool empty() const { return m_records.isEmpty(); }
    [[nodiscard]] const Draft &at(qsizetype i) const { return *m_records.at(i); }
    [[nodiscard]] const Draft &operator[](qsizetype i) const { return *m_records.at(i); }
    [[nodiscard]] const Draft &first() const { return *m_records.constFirst(); }
    [[nodiscard]] const Draft &constFirst() const { return *m_records.constFirst(); }
    [[nodiscard]] const Draft &last() const { return *m_records.constLast(); }
    [[nodiscard]] const Draft &constLast() const { return *m_records.constLast(); }
    [[nodiscard]] const Record &record(qsizetype i) const { return m_records.at(i); }
    [[nodiscard]] const QList<Record> &records() const { return m_records; }

    [[nodiscard]] const_iterator begin() const { return const_iterator(m_records.cbegin()); }
    [[nodiscard]] const_iterator end() const { return const_iterator(m_records.cend()); }
    [[nodiscard]] const_iterator cbegin() const { return begin(); }
    [[nodiscard]] const_iterator cend() const { return end(); }
    [[nodiscard]] const_iterator constBegin() const { return begin(); }
    [[nodiscard]] const_iterator constEnd() const { return end(); }

    void reserve(qsizetype size) { m_records.reserve(size); }
    void squeeze() { m_records.squeeze(); }
    // A record shared with the list it comes from.
    void append(Record record);
    // A new record of the draft.
    void append(Draft draft);
    void append(const DraftList &other) { m_records.append(other.m_records); }
    void insert(qsizetype at, Record record);
    void replace(qsizetype at, Record record);
    void removeAt(qsizetype at) { m_records.removeAt(at); }
    // Removes the drafts `pred` accepts; returns how many.
    template <typename Pred> qsizetype removeIf(Pred pred)
    {
        return m_records.removeIf([&](const Record &record) { return pred(*record); });
    }

    // The drafts as values of their own (copies).
    [[nodiscard]] QList<Draft> toList() const;

    // Equal drafts in the same order (a shared record is equal without a comparison).
    friend bool operator==(const DraftList &a, const DraftList &b);

private:
    QList<Record> m_records;
};

} // namespace zarvo
