#include "host/doc_view.h"

#include <algorithm>

#include <Orvik/Korvanta/Com/Document/DocViewCursorState.hpp>

#include "host/records.h"

namespace host {

using css::uno::RuntimeException;

PageElement::PageElement(const geo::Rect& rect)
{
    setPlacement(Placement{rect.X, rect.Y, 1});
    setBounds(geo::Rect(0, 0, rect.Width, rect.Height));
}

void PageElement::paintContent(cairo_t* cr, DrawTrace*)
{
    const geo::Rect b = bounds();
    cairo_rectangle(cr, b.X, b.Y, b.Width, b.Height);
    cairo_set_source_rgba(cr, 1, 0.9, 0.3, 0.5);
    cairo_fill(cr);
}

Page::Page(std::shared_ptr<const DocumentModel> model, sal_Int32 index, double scale)
    : m_model(std::move(model)), m_index(index), m_scale(scale)
{
    const PageSpec& spec = m_model->page(index);
    setBounds(geo::Rect(0, 0, spec.width, spec.height));
    setPlacement(Placement{kOuterBorder, kOuterBorder, scale});
    for (const geo::Rect& element : spec.elements)
        appendChild(static_cast<pres::XVisual*>(new PageElement(element)));
}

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
    cairo_paint(cr);
}

DocView::DocView(std::shared_ptr<const DocumentModel> model, const DocumentSpec& spec)
    : m_currentPage(spec.currentPage), m_pageRotation(spec.pageRotation),
      m_bAllowsUserSelectPageElement(spec.allowsUserSelectPageElement)
{
    setPlacement(Placement{spec.viewOrigin.X, spec.viewOrigin.Y, 1});
    setBounds(geo::Rect(0, 0, spec.viewWidth, spec.viewHeight));
    for (int i = 0; i < model->pageCount(); ++i)
    {
        rtl::Reference<Page> page(new Page(model, i, spec.pageScale));
        rtl::Reference<PageOuter> outer(new PageOuter);
        rtl::Reference<PageCell> cell(new PageCell);
        const geo::Rect pageBounds = page->bounds();
        outer->setBounds(geo::Rect(0, 0, pageBounds.Width * spec.pageScale + 2 * kOuterBorder,
                                   pageBounds.Height * spec.pageScale + 2 * kOuterBorder));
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
    double width = 0;
    for (const auto& outer : m_outers)
        width = std::max(width, outer->bounds().Width + 2 * kCellPadding);
    double top = -m_scroll;
    for (std::size_t i = 0; i < m_cells.size(); ++i)
    {
        const geo::Rect outer = m_outers[i]->bounds();
        const double height = outer.Height + 2 * kCellPadding;
        m_cells[i]->setBounds(geo::Rect(0, 0, width, height));
        m_cells[i]->setPlacement(Placement{0, top, 1});
        m_outers[i]->setPlacement(Placement{(width - outer.Width) / 2, kCellPadding, 1});
        top += height;
    }
}

void DocView::scrollTo(double offset)
{
    m_scroll = offset;
    layout();
}

void DocView::showPage(int index)
{
    m_currentPage = index;
    scrollTo(m_scroll + m_cells.at(index)->placement().y);
}

geo::Point DocView::screenPointOfPage(int index, const geo::Point& pagePoint) const
{
    return m_pages.at(index)->toScreen(pagePoint);
}

sal_Bool SAL_CALL DocView::focus()
{
    ++m_focusCount;
    return true;
}

Reference<doc::XDocPage> SAL_CALL DocView::getCurrentPage() { return getPage(m_currentPage); }

doc::DocViewCursorState SAL_CALL DocView::getCursorState()
{
    doc::DocViewCursorState state;
    if (!m_pointer)
        return state;
    state.Position = fromScreen(*m_pointer);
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
    if (!(aSelection >>= region))
        throw RuntimeException(rtl::OUString::createFromAscii(call) + " takes a DocPageRegion, not "
                               + aSelection.getValueTypeName());
    return region;
}

void SAL_CALL DocView::select(const css::uno::Any& aSelection)
{
    const doc::DocPageRegion region = RegionOf(aSelection, "select");
    AppendRecord(m_calls, ViewCall{ViewCall::Kind::Select, region});
    m_selection.push_back(region);
}

void SAL_CALL DocView::deselect(const css::uno::Any& aSelection)
{
    const doc::DocPageRegion region = RegionOf(aSelection, "deselect");
    AppendRecord(m_calls, ViewCall{ViewCall::Kind::Deselect, region});
    auto it = std::find(m_selection.begin(), m_selection.end(), region);
    if (it != m_selection.end())
        m_selection.erase(it);
}

void SAL_CALL DocView::deselectAll()
{
    AppendRecord(m_calls, ViewCall{ViewCall::Kind::DeselectAll, doc::DocPageRegion()});
    m_selection.clear();
}

void SAL_CALL DocView::flashSelection() { AppendRecord(m_calls, ViewCall{ViewCall::Kind::Flash, doc::DocPageRegion()}); }

} // namespace host
