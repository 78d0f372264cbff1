/*
 * Tests the tolerant comparisons and rectangle helpers of framework/geometry.h with table-driven
 * cases. In these cases, values closer than 1e-7 are neither definitely less nor definitely
 * greater, and a NaN on either side makes every comparison false. RectContainsPoint and
 * ClampPointToRect treat a rectangle as half-open, NormalizeRect makes negative extents positive
 * by taking the difference of the edges, and ConstrainToSquare moves a point onto a diagonal
 * through a start point while keeping it inside a box. Several cases pin exact floating-point
 * results, so any change to the order of operations in these helpers makes them fail.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "framework/geometry.h"

namespace {

using Orvik::Korvanta::Com::System::Geometry::Point;
using Orvik::Korvanta::Com::System::Geometry::Rect;

// A quiet NaN, used to show that every comparison involving it is false.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Comparison
{
    const char* name;
    bool (*compare)(double, double);
    double a, b;
    bool expected;
};

TEST(Geometry, ComparesWithTheTolerance)
{
    const Comparison cases[] = {
        {"less, inside tolerance", IsDefinitelyLess, 2.0, 2.00000005, false},
        {"less, beyond tolerance", IsDefinitelyLess, 2.0, 2.0000002, true},
        {"less-or-equal, inside tolerance", ApproxLessOrEqual, 1.00000005, 1.0, true},
        {"less-or-equal, beyond tolerance", ApproxLessOrEqual, 1.0000002, 1.0, false},
        {"greater, inside tolerance", IsDefinitelyGreater, 1.00000005, 1.0, false},
        {"greater, beyond tolerance", IsDefinitelyGreater, 1.0000002, 1.0, true},
        // The bound is rounded before comparing: 1 + 1e-7 is not exactly
        // representable, and a equal to the rounded bound is not beyond it.
        {"less-or-equal, at the rounded bound", ApproxLessOrEqual, 1.0 + 1e-7, 1.0, true},
        {"greater, at the rounded bound", IsDefinitelyGreater, 1.0 + 1e-7, 1.0, false},
        {"less, at the rounded bound", IsDefinitelyLess, 2.0 - 1e-7, 2.0, false},
        {"less, NaN", IsDefinitelyLess, kNaN, 1.0, false},
        {"less-or-equal, NaN", ApproxLessOrEqual, 1.0, kNaN, false},
        {"greater, NaN", IsDefinitelyGreater, kNaN, kNaN, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.compare(c.a, c.b)) << c.name;
}

TEST(Geometry, RectContainsPointIsHalfOpen)
{
    const Rect rect(0, 0, 10, 10);
    // The left and top edges count as inside, and the tolerance extends them outward, so
    // -0.00000005 is inside. The right and bottom edges count as outside, and the tolerance
    // reaches inward from them: 9.99999995 is out, but 9.9999998, which is 2e-7 away, is in.
    struct
    {
        double x, y;
        bool inside;
    } const cases[] = {
        {0, 0, true},     {-0.00000005, 5, true}, {10, 5, false},         {5, 10, false},
        {9.99999995, 5, false}, {5, -0.0000002, false}, {9.9999998, 9.9999998, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.inside, RectContainsPoint(rect, c.x, c.y)) << c.x << ", " << c.y;
    // A rectangle with negative extents is not normalised first, so it contains no point.
    EXPECT_FALSE(RectContainsPoint(Rect(10, 10, -5, -5), 7, 7));
}

struct PointCase
{
    Point point;
    Point expected;
};

TEST(Geometry, ClampPointToRectMovesOnlyOutsidePoints)
{
    const Rect rect(0, 0, 10, 10);
    // Only points that are outside under the tolerant half-open test are clamped, and each
    // coordinate is clamped to the nearest edge on its own.
    const PointCase cases[] = {
        {{12, -3}, {10, 0}},
        {{-0.00000005, 5}, {-0.00000005, 5}}, // inside thanks to the tolerance: not moved
        {{5, 5}, {5, 5}},
        {{-4, 20}, {0, 10}},
        {{10, 5}, {10, 5}}, // on the right edge: outside, and clamped onto it
    };
    for (const auto& c : cases)
    {
        Point p = c.point;
        ClampPointToRect(p, rect);
        EXPECT_EQ(c.expected.X, p.X) << c.point.X << ", " << c.point.Y;
        EXPECT_EQ(c.expected.Y, p.Y) << c.point.X << ", " << c.point.Y;
    }
}

TEST(Geometry, NormalizeRectTakesTheDifferenceOfTheEdges)
{
    // Traced for the first case: the left edge is 10 + -4 = 6 and the width is 10 - 6 = 4, and the
    // same holds for Y and height.
    struct
    {
        Rect rect, expected;
    } const cases[] = {
        {{10, 20, -4, -6}, {6, 14, 4, 6}},
        {{1, 1, 3, 3}, {1, 1, 3, 3}},
        // The width is the difference of the edges: 0.7 - (0.7 + -0.1).
        {{0.7, 0, -0.1, 0}, {0.7 + -0.1, 0, 0.7 - (0.7 + -0.1), 0}},
    };
    for (const auto& c : cases)
    {
        Rect r = c.rect;
        NormalizeRect(r);
        EXPECT_EQ(c.expected.X, r.X);
        EXPECT_EQ(c.expected.Y, r.Y);
        EXPECT_EQ(c.expected.Width, r.Width);
        EXPECT_EQ(c.expected.Height, r.Height);
    }
    Rect r(0.7, 0, -0.1, 0);
    NormalizeRect(r);
    EXPECT_NE(0.1, r.Width); // the last bit differs from the old width's
}

struct SquareCase
{
    Point point;
    Rect box;
    Point expected;
};

TEST(Geometry, ConstrainToSquare)
{
    const Point start(10, 10);
    const Rect large(-1000, -1000, 2000, 2000);
    const Rect narrow(0, 0, 30, 100);
    const Rect low(0, 0, 100, 30);
    // The point keeps the coordinate with the smaller offset from start and takes the other one
    // from the diagonal or anti-diagonal through start. For example, (40, 20) has offsets 30 and
    // 10, so X becomes 10 + 10 = 20. A zero offset collapses the point onto start. A result
    // outside the box is pulled back along the same diagonal.
    const SquareCase cases[] = {
        {{40, 20}, large, {20, 20}},
        {{15, 50}, large, {15, 15}},
        {{40, 0}, large, {20, 0}},
        {{0, 30}, large, {0, 20}},
        {{-20, 25}, large, {-5, 25}},
        {{40, 10}, large, {10, 10}},
        {{10, 40}, large, {10, 10}},
        {{10, 10}, large, {10, 10}},
        {{40, 50}, narrow, {30, 30}},
        {{40, -50}, narrow, {20, 0}},
        // Pulled back over the left edge on the anti-diagonal: (-30, 50) to (0, 20).
        {{-40, 50}, narrow, {0, 20}},
        // Pulled back over the bottom edge on the main diagonal: (40, 40) to (30, 30).
        {{50, 40}, low, {30, 30}},
    };
    for (const auto& c : cases)
    {
        Point p = c.point;
        ConstrainToSquare(p, start, c.box);
        EXPECT_EQ(c.expected.X, p.X) << c.point.X << ", " << c.point.Y;
        EXPECT_EQ(c.expected.Y, p.Y) << c.point.X << ", " << c.point.Y;
    }
}

TEST(Geometry, ConstrainToSquareFormsItsSumsInTheGivenOrder)
{
    // (P.X + S.Y) - S.X and P.X + (S.Y - S.X) differ in the last bit here.
    const Point start(0.1, 0.7);
    Point p(0.3, 5.0);
    ConstrainToSquare(p, start, Rect(-10, -10, 20, 20));
    // Y is the main-diagonal value, (P.X + S.Y) - S.X, since the X offset of 0.2 is smaller than
    // the Y offset.
    EXPECT_EQ((0.3 + 0.7) - 0.1, p.Y);
    EXPECT_EQ(0.3, p.X);
    ASSERT_NE((0.3 + 0.7) - 0.1, 0.3 + (0.7 - 0.1));

    // Anti-diagonal: (S.Y + S.X) - P.Y.
    Point q(0.3, -5.0);
    ConstrainToSquare(q, start, Rect(-10, -10, 20, 20));
    EXPECT_EQ((0.7 + 0.1) - 0.3, q.Y);
}

} // namespace
