#pragma once

#include "design/Theme.h"

namespace zarvo {

// Sets the desktop's reduce-motion flag for one test and puts the previous value back after it
// (header only: for test binaries that link the design library).
class ScopedReduceMotion {
public:
    explicit ScopedReduceMotion(bool reduce)
        : m_before(Theme::instance()->reduceMotion())
    {
        Theme::instance()->setReduceMotion(reduce);
    }
    ~ScopedReduceMotion() { Theme::instance()->setReduceMotion(m_before); }
    ScopedReduceMotion(const ScopedReduceMotion &) = delete;
    ScopedReduceMotion &operator=(const ScopedReduceMotion &) = delete;

private:
    bool m_before;
};

} // namespace zarvo
