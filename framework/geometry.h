#pragma once
// Comparisons of page coordinates with a fixed tolerance, and the four
// operations on rectangles and points that the selection tool is built
// from. Sums and differences are formed in the order written in the
// source: the results are fixed to the last bit.

#include <Orvik/Korvanta/Com/System/Geometry/Point.hpp>
#include <Orvik/Korvanta/Com/System/Geometry/Rect.hpp>

// Page units are 1/96 inch.
constexpr double kGeometryTolerance = 1e-7;

// a < b - tolerance; false when either is not a number.
bool IsDefinitelyLess(double a, double b);
// a <= b + tolerance; false when either is not a number.
bool ApproxLessOrEqual(double a, double b);
// a > b + tolerance; false when either is not a number.
bool IsDefinitelyGreater(double a, double b);

// Half-open: the left and top edges are inside, the right and bottom edges
// outside, each moved by the tolerance toward the left and top. A negative
// width or height contains no point.
bool RectContainsPoint(const Orvik::Korvanta::Com::System::Geometry::Rect& rect, double x, double y);

// Moves a point that lies outside rect onto its nearest edges.
void ClampPointToRect(Orvik::Korvanta::Com::System::Geometry::Point& point,
                      const Orvik::Korvanta::Com::System::Geometry::Rect& rect);

// Makes Width and Height non-negative, keeping the covered area.
void NormalizeRect(Orvik::Korvanta::Com::System::Geometry::Rect& rect);

// Moves the dragged corner point so that it forms a square with start
// (the smaller of the two differences sets the size), then pulls it back
// along its diagonal into box.
void ConstrainToSquare(Orvik::Korvanta::Com::System::Geometry::Point& point,
                       const Orvik::Korvanta::Com::System::Geometry::Point& start,
                       const Orvik::Korvanta::Com::System::Geometry::Rect& box);
