#pragma once
// The host's visual tree. Every visual has a placement in its parent's
// space (parent point = offset + scale x own point turned by rotation; for
// a root, in screen space), bounds in its own space, strong references to
// its children and a weak link to its parent. Transforms, hit tests and
// paints work on this tree, so every kind of visual (view, page cell, page
// outer, page, page element, custom widget) gets them alike. A visual
// clips its descendants to its bounds, for hit tests as for paints.

#include <functional>
#include <vector>

#include <cairo.h>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <Orvik/Korvanta/Com/Presentation/CustomDrawEventArgs.hpp>
#include <Orvik/Korvanta/Com/Presentation/XUIElement.hpp>
#include <Orvik/Korvanta/Com/Presentation/XVisual.hpp>
#include <Orvik/Korvanta/Com/System/Geometry/Point.hpp>
#include <Orvik/Korvanta/Com/System/Geometry/Rect.hpp>
#include <Orvik/Korvanta/Com/System/Nullable.hpp>

#include "host/drawing.h"
#include "host/events.h"

namespace host {

namespace pres = Orvik::Korvanta::Com::Presentation;
namespace geo = Orvik::Korvanta::Com::System::Geometry;

struct Placement
{
    double x = 0;
    double y = 0;
    double scale = 1;
    // Degrees, clockwise on the screen (the sense of a drawing context's
    // rotate); turned about the own space's origin.
    double rotation = 0;
};

// The bounding box of rect turned by degrees about the origin; quarter
// turns are exact.
geo::Rect TurnedBounds(const geo::Rect& rect, double degrees);

class VisualNode
{
public:
    VisualNode() = default;
    VisualNode(const VisualNode&) = delete;
    VisualNode& operator=(const VisualNode&) = delete;

    // This node's UNO face.
    virtual Reference<pres::XVisual> visual() = 0;

    VisualNode* parentNode() const { return m_pParent; }
    const std::vector<Reference<pres::XVisual>>& children() const { return m_children; }
    // Takes a child that has no parent yet; raises for one that has.
    void appendChild(const Reference<pres::XVisual>& xChild);
    // Drops a child (destroyed unless held elsewhere); false when it is none.
    bool dropChild(const Reference<pres::XVisual>& xChild);

    virtual Placement placement() const { return m_placement; }
    void setPlacement(const Placement& placement) { m_placement = placement; }
    virtual geo::Rect bounds() const { return m_bounds; }
    void setBounds(const geo::Rect& bounds) { m_bounds = bounds; }

    geo::Point toScreen(const geo::Point& local) const;
    geo::Point fromScreen(const geo::Point& screen) const;
    // Raises when ancestor is not above this node. Under a turn the result
    // is the bounding box of the turned rectangle.
    geo::Rect toAncestor(const geo::Rect& rect, const VisualNode* ancestor) const;
    // The rotation of this node on the screen: its placements' turns summed.
    double screenRotation() const;
    // The part of the bounds inside the root's bounds, in own coordinates.
    geo::Rect visibleBounds() const;
    // The topmost visual of that type under a point of this node's space;
    // none where an ancestor clips the point away.
    Reference<pres::XVisual> hitTest(const geo::Point& local, const css::uno::Type& type);

    // Paints this node and its descendants; cr maps this node's units to
    // the device. The draw calls of custom-draw handlers go into trace.
    void paint(cairo_t* cr, DrawTrace* trace);

    int invalidations() const { return m_invalidations; }
    void countInvalidation() { ++m_invalidations; }

    // Every node of this subtree, this one first.
    void forEach(const std::function<void(VisualNode&)>& visit);
    // Clears the handlers of this node's own events.
    virtual void releaseHandlers() {}

protected:
    ~VisualNode();
    virtual void paintContent(cairo_t*, DrawTrace*) {}

private:
    bool clippedByAncestors(const geo::Point& local) const;
    Reference<pres::XVisual> hitTestInside(const geo::Point& local, const css::uno::Type& type);

    VisualNode* m_pParent = nullptr;
    std::vector<Reference<pres::XVisual>> m_children;
    Placement m_placement;
    geo::Rect m_bounds;
    int m_invalidations = 0;
};

// The host node behind a UNO visual; null for a foreign one.
VisualNode* AsVisualNode(const Reference<XInterface>& xVisual);

// Draws a node with its descendants into a host drawing context, in the
// context's current space; with IGNORE_TRANSFORM without the node's own
// placement. FAILED for a context of no host.
pres::VisualDrawingResult DrawNodeInto(VisualNode& node, const Reference<draw::XDrawingContext>& xContext,
                                       const Sequence<pres::VisualDrawingOption>& options);

// Raises a custom-draw event with a context borrowed from cr for the
// time of the raise.
void RaiseCustomDrawEvent(Event& event, const Reference<XInterface>& xSender, cairo_t* cr, DrawTrace* trace);

// XVisual on a node.
template <class I> class VisualObject : public cppu::WeakImplHelper1<I>, public VisualNode
{
public:
    Reference<pres::XVisual> visual() override { return static_cast<pres::XVisual*>(this); }

    void SAL_CALL addChild(const Reference<pres::XVisual>& xChild) override { appendChild(xChild); }
    void SAL_CALL removeChild(const Reference<pres::XVisual>& xChild) override { dropChild(xChild); }
    void SAL_CALL invalidateSurface() override { countInvalidation(); }
    // The callback is not called: this host draws synchronously.
    pres::VisualDrawingResult SAL_CALL drawSurface(const Reference<draw::XDrawingContext>& xDrawingContext,
                                                   const Sequence<pres::VisualDrawingOption>& aDrawingOptions,
                                                   const Reference<ocs::XDelegate>&) override
    {
        return DrawNodeInto(*this, xDrawingContext, aDrawingOptions);
    }
    Reference<pres::XVisual> SAL_CALL hitTestAtPoint(const geo::Point& ptHitTest,
                                                     const css::uno::Type& aHitTestType) override
    {
        return hitTest(ptHitTest, aHitTestType);
    }
    geo::Point SAL_CALL transformPointFromScreen(const geo::Point& ptScreen) override { return fromScreen(ptScreen); }
    geo::Rect SAL_CALL transformRectToAncestor(const geo::Rect& rcRect,
                                               const Reference<pres::XVisual>& xAncestor) override
    {
        return toAncestor(rcRect, AsVisualNode(xAncestor));
    }
    ocs::Nullable<geo::Rect> SAL_CALL getVisualBounds() override { return ocs::Nullable<geo::Rect>(bounds(), true); }
    geo::Rect SAL_CALL getVisibleBounds() override { return visibleBounds(); }
};

// XUIElement on a node: its parent, layout and CustomDrawBackground, which
// every paint raises with a drawing context in the element's own space
// before the element's content.
template <class I> class UIElementObject : public VisualObject<I>
{
public:
    UIElementObject() : m_xCustomDrawBackground(new Event) {}

    Reference<pres::XVisual> SAL_CALL getParent() override
    {
        VisualNode* pParent = this->parentNode();
        return pParent ? pParent->visual() : Reference<pres::XVisual>();
    }
    void SAL_CALL updateLayout() override { ++m_layoutUpdates; }
    Reference<ocs::XEvent> SAL_CALL getCustomDrawBackground() override { return m_xCustomDrawBackground.get(); }

    Event& customDrawBackground() { return *m_xCustomDrawBackground; }
    int layoutUpdates() const { return m_layoutUpdates; }
    void releaseHandlers() override { m_xCustomDrawBackground->clear(); }

protected:
    void paintContent(cairo_t* cr, DrawTrace* trace) override
    {
        if (m_xCustomDrawBackground->handlerCount() > 0)
            RaiseCustomDrawEvent(*m_xCustomDrawBackground, static_cast<cppu::OWeakObject*>(this), cr, trace);
        paintOwnContent(cr, trace);
    }
    virtual void paintOwnContent(cairo_t*, DrawTrace*) {}

private:
    rtl::Reference<Event> m_xCustomDrawBackground;
    int m_layoutUpdates = 0;
};

// A paint of a visual into a new image for checks and pictures: pixels
// per unit of the visual's own space, the image and the draw calls of its
// custom draws. The visual is shown as the screen shows it, turned by its
// screenRotation, its turned bounds from the image's origin.
struct PaintedImage
{
    CairoSurfacePtr image;
    DrawTrace trace;
};
PaintedImage PaintToImage(const Reference<pres::XVisual>& xVisual, double pixelsPerUnit = 1.0);

} // namespace host
