#pragma once

#include <random>

namespace zarvo {

// The game's source of chance; tests give a scripted one.
class ArcadeRandom {
public:
    virtual ~ArcadeRandom() = default;
    // Uniform in [lo, hi].
    virtual double uniform(double lo, double hi) = 0;
    // Uniform in [lo, hi).
    virtual double uniformOpen(double lo, double hi) = 0;
    // Uniform among lo..hi (inclusive).
    virtual int integer(int lo, int hi) = 0;
    virtual bool coin() = 0;
};

// The system random source, without a fixed seed.
class SystemArcadeRandom final : public ArcadeRandom {
public:
    SystemArcadeRandom()
        : m_engine(std::random_device {}())
    {
    }
    double uniform(double lo, double hi) override
    {
        return std::uniform_real_distribution<double>(lo, std::nextafter(hi, hi + 1.0))(m_engine);
    }
    double uniformOpen(double lo, double hi) override { return std::uniform_real_distribution<double>(lo, hi)(m_engine); }
    int integer(int lo, int hi) override { return std::uniform_int_distribution<int>(lo, hi)(m_engine); }
    bool coin() override { return std::bernoulli_distribution(0.5)(m_engine); }

private:
    std::mt19937_64 m_engine;
};

} // namespace zarvo
