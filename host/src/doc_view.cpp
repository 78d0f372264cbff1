/*
 * Builds the document view's visual tree and lays it out. For each page of the model, a cell holds
 * an outer frame, the outer holds the page, and the page holds one element per rectangle in its
 * setup. layout stacks the cells down the view, turns them by the page rotation and shifts them by
 * the scroll offset. Each change of rotation or scroll runs layout again, and the unscrolled cell
 * boxes it records drive the scroll limits and showPage. The selection calls record every call and
 * keep a list of the selected regions.
 */
#include "host/doc_view.h"

#include <algorithm>

#include <Orvik/Korvanta/Com/Document/DocViewCursorState.hpp>

#include "host/records.h"

namespace host {

using css::uno::RuntimeException;

PageElement::PageElement(const geo::Rect& rect)
{
    // The rectangle is given in page space: its corner becomes the offset and its size the bounds,
    // so (10, 20, 30, 40) places bounds of 30 by 40 at page point (10, 20).
    setPlacement(Placement{rect.X, rect.Y, 1});
    setBounds(geo::Rect(0, 0, rect.Width, rect.Height));
}

void PageElement::paintContent(cairo_t* cr, DrawTrace*)
{
    const geo::Rect b = bounds();
    cairo_rectangle(cr, b.X, b.Y, b.Width, b.Height);
    // The fill uses half alpha over whatever has already been painted below the element.
    cairo_set_source_rgba(cr, 1, 0.9, 0.3, 0.5);
    cairo_fill(cr);
}

Page::Page(std::shared_ptr<const DocumentModel> model, sal_Int32 index, double scale)
    : m_model(std::move(model)), m_index(index), m_scale(scale)
{
    const PageSetup& setup = m_model->page(index);
    setBounds(geo::Rect(0, 0, setup.width, setup.height));
    // The page sits kOuterBorder in from its outer's corner, scaled so that one page unit covers
    // scale outer units.
    setPlacement(Placement{kOuterBorder, kOuterBorder, scale});
    for (const geo::Rect& element : setup.elements)
        appendChild(static_cast<pres::XVisual*>(new PageElement(element)));
}

// Draws in page units, because paint hands cr over in this node's own space.
void Page::paintOwnContent(cairo_t* cr, DrawTrace*) { m_model->drawPage(cr, m_index); }

void PageOuter::paintOwnContent(cairo_t* cr, DrawTrace*)
{
    const geo::Rect b = bounds();
    cairo_rectangle(cr, b.X, b.Y, b.Width, b.Height);
    cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
    cairo_fill(cr);
}

void PageCell::paintOwnContent(cairo_t* cr, DrawTrace*)
{
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.82);
    // cairo_paint fills the whole current clip, not just a rectangle.
    cairo_paint(cr);
}

DocView::DocView(std::shared_ptr<const DocumentModel> model, const DocumentSetup& setup)
    : m_currentPage(setup.currentPage), m_pageRotation(setup.pageRotation),
      m_bAllowsUserSelectPageElement(setup.allowsUserSelectPageElement)
{
    setPlacement(Placement{setup.viewOrigin.X, setup.viewOrigin.Y, 1});
    setBounds(geo::Rect(0, 0, setup.viewWidth, setup.viewHeight));
    for (int i = 0; i < model->pageCount(); ++i)
    {
        rtl::Reference<Page> page(new Page(model, i, setup.pageScale));
        rtl::Reference<PageOuter> outer(new PageOuter);
        rtl::Reference<PageCell> cell(new PageCell);
        const geo::Rect pageBounds = page->bounds();
        // The outer is the scaled page plus a border on each side; a 100 by 200 page at scale 2
        // with border b gives 200 + 2b by 400 + 2b.
        outer->setBounds(geo::Rect(0, 0, pageBounds.Width * setup.pageScale + 2 * kOuterBorder,
                                   pageBounds.Height * setup.pageScale + 2 * kOuterBorder));
        // The child references own the tree from top to bottom; the three member vectors keep
        // typed handles for layout and lookups.
        outer->appendChild(static_cast<pres::XVisual*>(page.get()));
        cell->appendChild(static_cast<pres::XVisual*>(outer.get()));
        appendChild(static_cast<pres::XVisual*>(cell.get()));
        m_pages.push_back(page);
        m_outers.push_back(outer);
        m_cells.push_back(cell);
    }
    layout();
}

void DocView::layout()
{
    // A cell whose own x axis runs more down the view than across it lies
    // sideways; its height then spans the view's width.
    const geo::Rect axis = TurnedBounds(geo::Rect(0, 0, 1, 0), m_pageRotation);
    // The turned unit x axis is taller than it is wide when it runs down the view; a turn of 90
    // gives a box 0 wide and 1 high, so the cell is sideways, while 0 gives 1 wide and 0 high.
    const bool sideways = axis.Height > axis.Width;
    // across is the widest outer, measured along the view's width, plus padding on both sides;
    // every cell takes it, so all cells line up.
    double across = 0;
    for (const auto& outer : m_outers)
        across = std::max(across, (sideways ? outer->bounds().Height : outer->bounds().Width) + 2 * kCellPadding);
    m_cellBoxes.clear();
    // top starts at minus the vertical scroll, so scrolling down by s moves every cell up by s;
    // unscrolledTop stacks the same boxes without the scroll for m_cellBoxes.
    double top = -m_scroll.Y;
    double unscrolledTop = 0;
    for (std::size_t i = 0; i < m_cells.size(); ++i)
    {
        const geo::Rect outer = m_outers[i]->bounds();
        // The cell spans across on whichever own axis lies across the view; sideways, with across
        // 300 and an outer 200 wide, the cell is 200 + 2·padding by 300.
        const double width = sideways ? outer.Width + 2 * kCellPadding : across;
        const double height = sideways ? across : outer.Height + 2 * kCellPadding;
        m_cells[i]->setBounds(geo::Rect(0, 0, width, height));
        const geo::Rect box = TurnedBounds(geo::Rect(0, 0, width, height), m_pageRotation);
        // A turned box can start at negative coordinates; subtracting box.X and box.Y puts its
        // top-left corner at (−scroll.X, top) in the view.
        m_cells[i]->setPlacement(Placement{0 - box.X - m_scroll.X, top - box.Y, 1, m_pageRotation});
        // The outer is centred on the cell's axis that runs across the view and padded along the
        // other axis.
        m_outers[i]->setPlacement(sideways ? Placement{kCellPadding, (height - outer.Height) / 2, 1}
                                           : Placement{(width - outer.Width) / 2, kCellPadding, 1});
        m_cellBoxes.push_back(geo::Rect(0, unscrolledTop, box.Width, box.Height));
        // Cells stack by their turned heights, so a change of rotation changes the step from one
        // page to the next.
        top += box.Height;
        unscrolledTop += box.Height;
    }
}

void DocView::setPageRotation(double degrees)
{
    m_pageRotation = degrees;
    layout();
}

// Keeps the horizontal scroll and sets only the vertical one.
void DocView::scrollTo(double offset) { scrollTo(geo::Point(m_scroll.X, offset)); }

void DocView::scrollTo(const geo::Point& offset)
{
    m_scroll = offset;
    layout();
}

geo::Point DocView::scrollLimit() const
{
    // The limit is how far the content reaches past the view, never below zero; boxes reaching
    // 1000 in a view 600 high give a vertical limit of 400.
    double width = 0, height = 0;
    for (const geo::Rect& box : m_cellBoxes)
    {
        width = std::max(width, box.Width);
        height = std::max(height, box.Y + box.Height);
    }
    const geo::Rect view = bounds();
    return geo::Point(std::max(0.0, width - view.Width), std::max(0.0, height - view.Height));
}

geo::Point DocView::reachable(const geo::Point& offset) const
{
    const geo::Point limit = scrollLimit();
    // Clamps to [0, limit], widened to take in the current scroll; with the scroll at 500 and a
    // limit of 400 the allowed range is [0, 500].
    return geo::Point(std::clamp(offset.X, std::min(0.0, m_scroll.X), std::max(limit.X, m_scroll.X)),
                      std::clamp(offset.Y, std::min(0.0, m_scroll.Y), std::max(limit.Y, m_scroll.Y)));
}

void DocView::showPage(int index)
{
    m_currentPage = index;
    // at throws std::out_of_range for an index that has no cell.
    scrollTo(m_cellBoxes.at(index).Y);
}

void DocView::bringIntoView(int index, const geo::Point& pagePoint)
{
    // The page point is mapped to the view's own space by way of the screen.
    const geo::Point at = fromScreen(screenPointOfPage(index, pagePoint));
    const geo::Rect view = bounds();
    // Scrolls just enough to bring the point inside the view shrunk by kAutoScrollMargin on each
    // side; with a margin of 20 and a view 600 high, a point at 590 scrolls by 590 − 580 = 10.
    auto scrollFor = [](double position, double low, double high) {
        if (position < low + kAutoScrollMargin)
            return position - (low + kAutoScrollMargin);
        if (position > high - kAutoScrollMargin)
            return position - (high - kAutoScrollMargin);
        return 0.0;
    };
    const geo::Point offset(m_scroll.X + scrollFor(at.X, view.X, view.X + view.Width),
                            m_scroll.Y + scrollFor(at.Y, view.Y, view.Y + view.Height));
    scrollTo(reachable(offset));
}

bool DocView::autoScroll(const geo::Point& screen)
{
    const geo::Point at = fromScreen(screen);
    const geo::Rect view = bounds();
    // Outside the view, the scroll moves towards the point by its distance past the edge plus the
    // margin, capped at kAutoScrollStep; a point 5 past the bottom, with margin 20 and step 15,
    // scrolls by 15.
    auto scrollFor = [](double position, double low, double high) {
        if (position < low)
            return -std::min(low - position + kAutoScrollMargin, kAutoScrollStep);
        if (position >= high)
            return std::min(position - high + kAutoScrollMargin, kAutoScrollStep);
        return 0.0;
    };
    const geo::Point offset = reachable(geo::Point(m_scroll.X + scrollFor(at.X, view.X, view.X + view.Width),
                                                   m_scroll.Y + scrollFor(at.Y, view.Y, view.Y + view.Height)));
    // When the clamp leaves the scroll unchanged, for example at the limit, no layout runs.
    if (offset.X == m_scroll.X && offset.Y == m_scroll.Y)
        return false;
    scrollTo(offset);
    return true;
}

geo::Point DocView::screenPointOfPage(int index, const geo::Point& pagePoint) const
{
    // at throws std::out_of_range for an unknown page index.
    return m_pages.at(index)->toScreen(pagePoint);
}

sal_Bool SAL_CALL DocView::focus()
{
    // Only counts the call and always reports success.
    ++m_focusCount;
    return true;
}

// A current page outside the page range gives an empty reference through getPage.
Reference<doc::XDocPage> SAL_CALL DocView::getCurrentPage() { return getPage(m_currentPage); }

doc::DocViewCursorState SAL_CALL DocView::getCursorState()
{
    doc::DocViewCursorState state;
    // With no known pointer position the state stays at its defaults.
    if (!m_pointer)
        return state;
    state.Position = fromScreen(*m_pointer);
    // Hit tests by interface type; UNO_QUERY leaves a field empty when nothing is hit or the
    // visual hit lacks that interface.
    state.PageUnderCursor.set(hitTest(state.Position, cppu::UnoType<doc::XDocPage>::get()), css::uno::UNO_QUERY);
    state.PageElementUnderCursor.set(hitTest(state.Position, cppu::UnoType<doc::XDocPageElement>::get()),
                                     css::uno::UNO_QUERY);
    return state;
}

Reference<doc::XDocPage> SAL_CALL DocView::getPage(sal_Int32 nPageIndex)
{
    if (nPageIndex < 0 || nPageIndex >= pageCount())
        return Reference<doc::XDocPage>();
    return m_pages[nPageIndex].get();
}

doc::DocPageRegion DocView::RegionOf(const css::uno::Any& aSelection, const char* call)
{
    doc::DocPageRegion region;
    // An Any of any other type raises with the call's name and that type's name, for example
    // "select takes a DocPageRegion, not string".
    if (!(aSelection >>= region))
        throw RuntimeException(rtl::OUString::createFromAscii(call) + " takes a DocPageRegion, not "
                               + aSelection.getValueTypeName());
    return region;
}

void SAL_CALL DocView::select(const css::uno::Any& aSelection)
{
    const doc::DocPageRegion region = RegionOf(aSelection, "select");
    // The call is recorded before the selection changes; a region selected twice is kept twice.
    AppendRecord(m_calls, ViewCall{ViewCall::Kind::Select, region});
    m_selection.push_back(region);
}

void SAL_CALL DocView::deselect(const css::uno::Any& aSelection)
{
    const doc::DocPageRegion region = RegionOf(aSelection, "deselect");
    AppendRecord(m_calls, ViewCall{ViewCall::Kind::Deselect, region});
    // Removes only the first equal region; deselecting a region that is not selected still records
    // the call.
    auto it = std::find(m_selection.begin(), m_selection.end(), region);
    if (it != m_selection.end())
        m_selection.erase(it);
}

void SAL_CALL DocView::deselectAll()
{
    AppendRecord(m_calls, ViewCall{ViewCall::Kind::DeselectAll, doc::DocPageRegion()});
    m_selection.clear();
}

// Only records the call; the selection stays unchanged.
void SAL_CALL DocView::flashSelection() { AppendRecord(m_calls, ViewCall{ViewCall::Kind::Flash, doc::DocPageRegion()}); }

} // namespace host
