/*
 * Pins down approximatelyEqual at the edges of its tolerance: a table of float pairs covers values
 * near zero, relative differences, infinities and NaN, and a second test shows that doubles are
 * held to a finer tolerance.
 */
#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr auto inf = std::numeric_limits<float>::infinity();
constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
constexpr auto eps = std::numeric_limits<float>::epsilon();
constexpr auto tiny = std::numeric_limits<float>::min();

struct Case
{
    float a, b;
    bool equal;
};

TEST (ApproximatelyEqual, FloatTable)
{
    const Case cases[] = {
        { 0.0f, 0.0f, true },
        { 0.0f, tiny, true }, // within the absolute floor
        { 0.0f, tiny * 2.0f, false },
        { 1.0f, 1.0f + eps, true }, // within the relative tolerance
        { 1.0f, 1.0f + 2.0f * eps, false },
        { 1024.0f, 1024.0f * (1.0f + eps), true },
        { 1000.0f, 1000.1f, false },
        { inf, inf, true },
        { -inf, inf, false },
        { inf, 3.4e38f, false }, // infinity is only ever equal to itself
        { nan, nan, false },
        { nan, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        // Both orders are tried, since a tolerance scaled by one argument alone could give
        // different answers.
        EXPECT_EQ (kelvra::approximatelyEqual (c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ (kelvra::approximatelyEqual (c.b, c.a), c.equal) << "symmetry: " << c.b << " vs " << c.a;
    }
}

TEST (ApproximatelyEqual, DoubleUsesDoubleTolerances)
{
    EXPECT_TRUE (kelvra::approximatelyEqual (120.0, 120.0));
    // 1e-9 is beyond the double tolerance at 120 but would vanish in float, where neighbouring
    // values there lie about 7.6e-6 apart.
    EXPECT_FALSE (kelvra::approximatelyEqual (120.0, 120.0 + 1e-9));
    EXPECT_TRUE (kelvra::approximatelyEqual (1.0, 1.0 + std::numeric_limits<double>::epsilon()));
}
} // namespace
