/*
 * Keeps the tree of visual nodes and the geometry between them. A Placement maps a node's own
 * units into its parent's: it turns them about the origin, scales them uniformly, then shifts
 * them. Each node holds references to its children and a raw pointer to its parent. Coordinate
 * conversions walk that parent chain, and painting composes the same placements into cairo's
 * matrix. Hit testing tries the topmost child first, custom drawing hands out a context for one
 * paint only, and PaintToImage renders a node into a new image.
 */
#include "host/visual.h"

#include <algorithm>
#include <cmath>

namespace host {

using css::uno::RuntimeException;

namespace {

// The test is half-open: X=0 with Width=10 contains 9.99 but not 10.
bool Contains(const geo::Rect& r, const geo::Point& p)
{
    return p.X >= r.X && p.X < r.X + r.Width && p.Y >= r.Y && p.Y < r.Y + r.Height;
}

// Cosine and sine of a turn; exact for quarter turns, so that a point
// turned there and back comes out where it was.
struct Turn
{
    double c = 1;
    double s = 0;
};

// fmod keeps the sign of degrees, so 450 gives 90 and -90 stays -90; that is why both signs are
// listed. Other angles use cos and sin of the full value.
Turn TurnOf(double degrees)
{
    const double rest = std::fmod(degrees, 360.0);
    if (rest == 0)
        return Turn{1, 0};
    if (rest == 90 || rest == -270)
        return Turn{0, 1};
    if (rest == 180 || rest == -180)
        return Turn{-1, 0};
    if (rest == 270 || rest == -90)
        return Turn{0, -1};
    const double radians = degrees * M_PI / 180.0;
    return Turn{std::cos(radians), std::sin(radians)};
}

// Turning (1, 0) by 90 degrees gives (0, 1), and turning (0, 1) gives (-1, 0).
geo::Point Turned(const geo::Point& p, double degrees)
{
    if (degrees == 0)
        return p;
    const Turn t = TurnOf(degrees);
    return geo::Point(t.c * p.X - t.s * p.Y, t.s * p.X + t.c * p.Y);
}

// The point is turned, then scaled, then shifted. With x=10, y=5, scale 2 and rotation 90, the
// point (1, 0) turns to (0, 1) and lands at (10, 7).
geo::Point Apply(const Placement& pl, const geo::Point& p)
{
    const geo::Point turned = Turned(p, pl.rotation);
    return geo::Point(pl.x + pl.scale * turned.X, pl.y + pl.scale * turned.Y);
}

// Undoes Apply in reverse order: unshift, unscale, then turn back. (10, 7) returns to (1, 0).
geo::Point Invert(const Placement& pl, const geo::Point& p)
{
    return Turned(geo::Point((p.X - pl.x) / pl.scale, (p.Y - pl.y) / pl.scale), -pl.rotation);
}

// Uses the axis-aligned bounds of the turned rectangle, so for angles that are not quarter turns
// the result is larger than the rectangle itself.
geo::Rect Apply(const Placement& pl, const geo::Rect& r)
{
    const geo::Rect turned = TurnedBounds(r, pl.rotation);
    return geo::Rect(pl.x + pl.scale * turned.X, pl.y + pl.scale * turned.Y, pl.scale * turned.Width,
                     pl.scale * turned.Height);
}

geo::Rect Invert(const Placement& pl, const geo::Rect& r)
{
    return TurnedBounds(
        geo::Rect((r.X - pl.x) / pl.scale, (r.Y - pl.y) / pl.scale, r.Width / pl.scale, r.Height / pl.scale),
        -pl.rotation);
}

// Composes cairo's transformation with a placement: own units to the parent's.
void Transform(cairo_t* cr, const Placement& pl)
{
    cairo_translate(cr, pl.x, pl.y);
    if (pl.rotation != 0)
    {
        const Turn t = TurnOf(pl.rotation);
        cairo_matrix_t turn;
        cairo_matrix_init(&turn, t.c, t.s, -t.s, t.c, 0, 0);
        cairo_transform(cr, &turn);
    }
    cairo_scale(cr, pl.scale, pl.scale);
}

// The placement of node in ancestor's space (ancestor null: in screen
// space); raises when ancestor is not above node.
Placement Chain(const VisualNode* node, const VisualNode* ancestor)
{
    Placement total;
    for (; node != ancestor; node = node->parentNode())
    {
        if (node == nullptr)
            throw RuntimeException("transformRectToAncestor: the visual is no ancestor of this one");
        const Placement pl = node->placement();
        const geo::Point offset = Apply(pl, geo::Point(total.x, total.y));
        total = Placement{offset.X, offset.Y, pl.scale * total.scale, pl.rotation + total.rotation};
    }
    return total;
}

} // namespace

// Returns the bounds of the four corners turned about the origin, not about the rectangle's
// centre. Turning (0, 0, 2, 1) by 90 gives the corners (0, 0), (0, 2), (-1, 0) and (-1, 2), so the
// bounds are (-1, 0, 1, 2).
geo::Rect TurnedBounds(const geo::Rect& rect, double degrees)
{
    if (degrees == 0)
        return rect;
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (const geo::Point& corner : {geo::Point(rect.X, rect.Y), geo::Point(rect.X + rect.Width, rect.Y),
                                     geo::Point(rect.X, rect.Y + rect.Height),
                                     geo::Point(rect.X + rect.Width, rect.Y + rect.Height)})
    {
        const geo::Point p = Turned(corner, degrees);
        left = std::min(left, p.X);
        top = std::min(top, p.Y);
        right = std::max(right, p.X);
        bottom = std::max(bottom, p.Y);
    }
    return geo::Rect(left, top, right - left, bottom - top);
}

// Returns null for an empty reference and for any object that is not a VisualNode.
VisualNode* AsVisualNode(const Reference<XInterface>& xVisual) { return dynamic_cast<VisualNode*>(xVisual.get()); }

// Children are reference-counted and may outlive this node, so their parent pointers are cleared
// here.
VisualNode::~VisualNode()
{
    for (const auto& xChild : m_children)
        if (VisualNode* pChild = AsVisualNode(xChild))
            pChild->m_pParent = nullptr;
}

// Rejects foreign visuals, visuals that already have a parent, and this node or any of its
// ancestors. This keeps the tree free of cycles, so every walk up the parents ends.
void VisualNode::appendChild(const Reference<pres::XVisual>& xChild)
{
    VisualNode* pChild = AsVisualNode(xChild);
    if (pChild == nullptr)
        throw RuntimeException("addChild takes a visual of this host");
    if (pChild->m_pParent != nullptr)
        throw RuntimeException("addChild: the visual has a parent already");
    for (const VisualNode* p = this; p != nullptr; p = p->m_pParent)
        if (p == pChild)
            throw RuntimeException("addChild: a visual cannot hold its own ancestor");
    m_children.push_back(xChild);
    pChild->m_pParent = this;
}

// Matches the child by object identity and returns false when it is not a child here. Its parent
// pointer is cleared before the list drops the child.
bool VisualNode::dropChild(const Reference<pres::XVisual>& xChild)
{
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [&](const Reference<pres::XVisual>& x) { return SameObject(x, xChild); });
    if (it == m_children.end())
        return false;
    const Reference<pres::XVisual> xKeep(*it); // lives until the parent link is cut
    if (VisualNode* pChild = AsVisualNode(xKeep))
        pChild->m_pParent = nullptr;
    m_children.erase(it);
    return true;
}

// Applies this node's placement, then each ancestor's, root included.
geo::Point VisualNode::toScreen(const geo::Point& local) const
{
    geo::Point p = local;
    for (const VisualNode* node = this; node != nullptr; node = node->m_pParent)
        p = Apply(node->placement(), p);
    return p;
}

// Inverts the placements from the root down to this node, the reverse of toScreen's order, because
// an inverse composition runs backwards.
geo::Point VisualNode::fromScreen(const geo::Point& screen) const
{
    std::vector<const VisualNode*> chain;
    for (const VisualNode* node = this; node != nullptr; node = node->m_pParent)
        chain.push_back(node);
    geo::Point p = screen;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = Invert((*it)->placement(), p);
    return p;
}

// The ancestor's own placement is not applied, because Chain stops at it. The result is therefore
// in the ancestor's own units.
geo::Rect VisualNode::toAncestor(const geo::Rect& rect, const VisualNode* ancestor) const
{
    if (ancestor == nullptr)
        throw RuntimeException("transformRectToAncestor: no ancestor given");
    return Apply(Chain(this, ancestor), rect);
}

// The sum of the rotations of this node and all its ancestors.
double VisualNode::screenRotation() const { return Chain(this, nullptr).rotation; }

// Maps the node's bounds into the root's units, without the root's own placement, and intersects
// them with the root's bounds. Only the root clips here. No overlap, even where edges merely
// touch, gives an empty Rect. After a rotation the result mapped back is a bounding box, so it may
// be larger than the visible part.
geo::Rect VisualNode::visibleBounds() const
{
    const VisualNode* root = this;
    while (root->m_pParent != nullptr)
        root = root->m_pParent;
    const Placement pl = Chain(this, root);
    const geo::Rect own = Apply(pl, bounds());
    const geo::Rect view = root->bounds();
    const double left = std::max(own.X, view.X);
    const double top = std::max(own.Y, view.Y);
    const double right = std::min(own.X + own.Width, view.X + view.Width);
    const double bottom = std::min(own.Y + own.Height, view.Y + view.Height);
    if (right <= left || bottom <= top)
        return geo::Rect();
    return Invert(pl, geo::Rect(left, top, right - left, bottom - top));
}

// Tests the point against each ancestor's bounds, in that ancestor's own units, up to and
// including the root. This node's own bounds are left to hitTestInside.
bool VisualNode::clippedByAncestors(const geo::Point& local) const
{
    geo::Point p = local;
    for (const VisualNode* node = this; node->m_pParent != nullptr; node = node->m_pParent)
    {
        p = Apply(node->placement(), p);
        if (!Contains(node->m_pParent->bounds(), p))
            return true;
    }
    return false;
}

Reference<pres::XVisual> VisualNode::hitTest(const geo::Point& local, const css::uno::Type& type)
{
    if (clippedByAncestors(local))
        return Reference<pres::XVisual>();
    return hitTestInside(local, type);
}

// A point outside this node's bounds finds nothing, even where a child reaches beyond them.
// Children are tried last first, each with the point mapped into its own units. The node returns
// itself only if it supports the requested type; otherwise the result is null.
Reference<pres::XVisual> VisualNode::hitTestInside(const geo::Point& local, const css::uno::Type& type)
{
    if (!Contains(bounds(), local))
        return Reference<pres::XVisual>();
    // The last child lies on top.
    const auto children(m_children);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        VisualNode* pChild = AsVisualNode(*it);
        if (pChild == nullptr)
            continue;
        Reference<pres::XVisual> xHit = pChild->hitTestInside(Invert(pChild->placement(), local), type);
        if (xHit.is())
            return xHit;
    }
    Reference<pres::XVisual> xSelf = visual();
    return xSelf->queryInterface(type).hasValue() ? xSelf : Reference<pres::XVisual>();
}

// Everything is clipped to the node's bounds. The node's own content is painted before its
// children, so the children paint over it. Each child gets its own save and restore around its
// placement.
void VisualNode::paint(cairo_t* cr, DrawTrace* trace)
{
    const geo::Rect b = bounds();
    cairo_save(cr);
    cairo_rectangle(cr, b.X, b.Y, b.Width, b.Height);
    cairo_clip(cr);
    paintContent(cr, trace);
    const auto children(m_children);
    for (const auto& xChild : children)
    {
        VisualNode* pChild = AsVisualNode(xChild);
        if (pChild == nullptr)
            continue;
        cairo_save(cr);
        Transform(cr, pChild->placement());
        pChild->paint(cr, trace);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

// Visits each node before its children, walking a copy of the child list.
void VisualNode::forEach(const std::function<void(VisualNode&)>& visit)
{
    visit(*this);
    const auto children(m_children);
    for (const auto& xChild : children)
        if (VisualNode* pChild = AsVisualNode(xChild))
            pChild->forEach(visit);
}

// The save happens before the handler runs. EndOfPaint's destructor detaches the context and
// restores cairo's state, even when the handler throws.
void RaiseCustomDrawEvent(Event& event, const Reference<XInterface>& xSender, cairo_t* cr, DrawTrace* trace)
{
    rtl::Reference<DrawingContext> xContext(new DrawingContext(cr, trace));
    pres::CustomDrawEventArgs args;
    args.Sender = xSender;
    args.DrawingContext = xContext.get();
    // The handler gets the context for this paint only.
    struct EndOfPaint
    {
        cairo_t* cr;
        DrawingContext& context;
        ~EndOfPaint()
        {
            context.detach();
            cairo_restore(cr);
        }
    };
    cairo_save(cr);
    EndOfPaint end{cr, *xContext};
    event.raise(args);
}

// Returns FAILED when the context has no cairo. IGNORE_TRANSFORM skips the node's own placement;
// ancestors' placements are never applied.
pres::VisualDrawingResult DrawNodeInto(VisualNode& node, const Reference<draw::XDrawingContext>& xContext,
                                       const Sequence<pres::VisualDrawingOption>& options)
{
    cairo_t* cr = CairoOf(xContext);
    if (cr == nullptr)
        return pres::VisualDrawingResult_FAILED;
    const bool ignoreTransform =
        std::find(options.begin(), options.end(), pres::VisualDrawingOption_IGNORE_TRANSFORM) != options.end();
    cairo_save(cr);
    if (!ignoreTransform)
        Transform(cr, node.placement());
    node.paint(cr, nullptr);
    cairo_restore(cr);
    return pres::VisualDrawingResult_SUCCEEDED;
}

// Sizes the image from the node's bounds turned by its total screen rotation, times pixelsPerUnit,
// rounded up. Ancestors' scales and offsets play no part. Bounds of 10×5 at rotation 90 with 2
// pixels per unit turn to (-5, 0, 5, 10), which gives a 10×20 image shifted by 5 units.
PaintedImage PaintToImage(const Reference<pres::XVisual>& xVisual, double pixelsPerUnit)
{
    VisualNode* pNode = AsVisualNode(xVisual);
    if (pNode == nullptr)
        throw RuntimeException("PaintToImage takes a visual of this host");
    const double rotation = pNode->screenRotation();
    const geo::Rect b = TurnedBounds(pNode->bounds(), rotation);
    PaintedImage painted;
    painted.image = MakeImage(static_cast<int>(std::ceil(b.Width * pixelsPerUnit)),
                              static_cast<int>(std::ceil(b.Height * pixelsPerUnit)));
    CairoPtr cr(cairo_create(painted.image.get()));
    // The scale comes first, so the translate below is in units, not pixels.
    cairo_scale(cr.get(), pixelsPerUnit, pixelsPerUnit);
    cairo_translate(cr.get(), -b.X, -b.Y);
    Transform(cr.get(), Placement{0, 0, 1, rotation});
    pNode->paint(cr.get(), &painted.trace);
    cairo_surface_flush(painted.image.get());
    return painted;
}

} // namespace host
