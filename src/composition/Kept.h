#pragma once

#include <QObject>

#include <memory>

namespace zarvo {

// Keeps a value that is not a QObject alive for as long as the QObject it is parented to.
template <typename T> class Kept final : public QObject {
public:
    Kept(QObject *parent, std::unique_ptr<T> value)
        : QObject(parent)
        , m_value(std::move(value))
    {
    }
    T &get() { return *m_value; }

private:
    std::unique_ptr<T> m_value;
};

} // namespace zarvo
