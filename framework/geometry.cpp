/*
 * Tolerant comparisons, and the point and rectangle operations built on them. RectContainsPoint
 * rests on ApproxLessOrEqual and IsDefinitelyGreater. ClampPointToRect and ConstrainToSquare first
 * ask it whether any move is needed, and NormalizeRect stands alone. Each operation changes its
 * Point or Rect argument in place.
 */
#include "framework/geometry.h"

#include <cmath>

using Orvik::Korvanta::Com::System::Geometry::Point;
using Orvik::Korvanta::Com::System::Geometry::Rect;

// The bound is rounded to a double before the comparison.
bool IsDefinitelyLess(double a, double b)
{
    const double bound = b - kGeometryTolerance;
    return a < bound;
}

bool ApproxLessOrEqual(double a, double b)
{
    const double bound = b + kGeometryTolerance;
    return a <= bound;
}

bool IsDefinitelyGreater(double a, double b)
{
    const double bound = b + kGeometryTolerance;
    return a > bound;
}

// With X 0 and Width 10, x 10 is outside because 10 > 10 + 1e-7 fails. x -5e-8 is inside because 0
// <= -5e-8 + 1e-7 holds.
bool RectContainsPoint(const Rect& rect, double x, double y)
{
    return ApproxLessOrEqual(rect.X, x) && IsDefinitelyGreater(rect.X + rect.Width, x)
        && ApproxLessOrEqual(rect.Y, y) && IsDefinitelyGreater(rect.Y + rect.Height, y);
}

// The edges are compared here without the tolerance. A point at (-2, 5) and a rect at 0,0 sized 10
// by 10 gives (0, 5).
void ClampPointToRect(Point& point, const Rect& rect)
{
    if (RectContainsPoint(rect, point.X, point.Y))
        return;
    if (rect.X >= point.X)
        point.X = rect.X;
    if (rect.Y >= point.Y)
        point.Y = rect.Y;
    if (rect.X + rect.Width <= point.X)
        point.X = rect.X + rect.Width;
    if (rect.Y + rect.Height <= point.Y)
        point.Y = rect.Y + rect.Height;
}

// X 10 with Width -4 gives right 6, so Width becomes 4 and X becomes 6.
void NormalizeRect(Rect& rect)
{
    const double right = rect.X + rect.Width;
    const double bottom = rect.Y + rect.Height;
    if (rect.X <= right)
        rect.Width = right - rect.X;
    else
    {
        rect.Width = rect.X - right;
        rect.X = right;
    }
    if (rect.Y <= bottom)
        rect.Height = bottom - rect.Y;
    else
    {
        rect.Height = rect.Y - bottom;
        rect.Y = bottom;
    }
}

void ConstrainToSquare(Point& point, const Point& start, const Rect& box)
{
    const double right = box.X + box.Width;
    const double bottom = box.Y + box.Height;

    const bool mainDiagonal = (point.X < start.X && point.Y < start.Y) || (point.X > start.X && point.Y > start.Y);
    const double dx = std::fabs(point.X - start.X);
    const double dy = std::fabs(point.Y - start.Y);
    double x = point.X;
    double y = point.Y;
    // With start (0,0) and point (10,4), dy is the smaller difference, so x becomes 4, giving
    // (4,4). The point (10,-4) lies off the main diagonal and gives (4,-4).
    if (dy < dx)
        x = mainDiagonal ? (point.Y + start.X) - start.Y : (start.Y + start.X) - point.Y;
    else
        y = mainDiagonal ? (point.X + start.Y) - start.X : (start.Y + start.X) - point.X;

    if (!RectContainsPoint(box, x, y))
    {
        // Each step moves the other coordinate along the diagonal with it.
        if (box.X > x)
        {
            x = box.X;
            y = mainDiagonal ? (box.X - start.X) + start.Y : (start.Y + start.X) - box.X;
        }
        // From (4,4) with start (0,0) and a box at 0,0 sized 3 by 3, this step gives (3,3), which
        // lies on the right and bottom edges.
        if (right < x)
        {
            x = right;
            y = mainDiagonal ? (right - start.X) + start.Y : (start.Y + start.X) - right;
        }
        if (box.Y > y)
        {
            y = box.Y;
            x = mainDiagonal ? (box.Y - start.Y) + start.X : (start.Y + start.X) - box.Y;
        }
        if (bottom < y)
        {
            y = bottom;
            x = mainDiagonal ? (bottom - start.Y) + start.X : (start.Y + start.X) - bottom;
        }
    }
    point.X = x;
    point.Y = y;
}
