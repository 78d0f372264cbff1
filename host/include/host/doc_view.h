#pragma once
// A document's view and its visual tree: the view holds one page cell per
// page, stacked top to bottom; a cell holds the page outer (the page's
// frame), the outer holds the page, and the page holds its page elements
// and whatever widgets are added to it.
//
// Coordinates: the view's own space starts at its top left corner, which
// sits at viewOrigin on the screen; cells follow one another down the view
// (scrolled by the view's scroll offset, across and down), each with a
// padding round its outer; a page sits inside its outer's border and is
// scaled by PageScale, so a page unit is PageScale view units. Screen, view
// and page points of the same spot therefore all differ.
//
// The page rotation lives in the cells' placements: each cell is turned
// clockwise by it in the view, about its corner, and set where its turned
// box belongs; nothing turns inside a cell. Cells turned sideways take the
// width of the widest page's height, so that the pages line up.

#include <optional>
#include <vector>

#include <rtl/ref.hxx>

#include <Orvik/Korvanta/Com/Document/DocPageRegion.hpp>
#include <Orvik/Korvanta/Com/Document/XDocPage.hpp>
#include <Orvik/Korvanta/Com/Document/XDocPageCell.hpp>
#include <Orvik/Korvanta/Com/Document/XDocPageElement.hpp>
#include <Orvik/Korvanta/Com/Document/XDocPageOuter.hpp>
#include <Orvik/Korvanta/Com/Document/XDocView.hpp>

#include "host/document.h"
#include "host/visual.h"

namespace host {

// Layout of the cells, in view units.
constexpr double kCellPadding = 12;
constexpr double kOuterBorder = 3;
// Auto-scroll of a captured drag, in view units.
constexpr double kAutoScrollMargin = 24;
constexpr double kAutoScrollStep = 120;

class PageElement : public VisualObject<doc::XDocPageElement>
{
public:
    explicit PageElement(const geo::Rect& rect);

protected:
    void paintContent(cairo_t* cr, DrawTrace*) override;
};

class Page : public UIElementObject<doc::XDocPage>
{
public:
    Page(std::shared_ptr<const DocumentModel> model, sal_Int32 index, double scale);

    sal_Int32 SAL_CALL getPageIndex() override { return m_index; }
    double SAL_CALL getPageScale() override { return m_scale; }

protected:
    void paintOwnContent(cairo_t* cr, DrawTrace*) override;

private:
    std::shared_ptr<const DocumentModel> m_model;
    sal_Int32 m_index;
    double m_scale;
};

class PageOuter : public UIElementObject<doc::XDocPageOuter>
{
protected:
    void paintOwnContent(cairo_t* cr, DrawTrace*) override;
};

class PageCell : public UIElementObject<doc::XDocPageCell>
{
protected:
    void paintOwnContent(cairo_t* cr, DrawTrace*) override;
};

// One call of select, deselect, deselectAll or flashSelection.
struct ViewCall
{
    enum class Kind
    {
        Select,
        Deselect,
        DeselectAll,
        Flash
    };
    Kind kind;
    doc::DocPageRegion region; // for Select and Deselect
};

class DocView : public UIElementObject<doc::XDocView>
{
public:
    DocView(std::shared_ptr<const DocumentModel> model, const DocumentSetup& setup);

    // XInputEntry
    sal_Bool SAL_CALL focus() override;
    // XDocView
    Reference<doc::XDocPage> SAL_CALL getCurrentPage() override;
    sal_Bool SAL_CALL getAllowsUserSelectPageElement() override { return m_bAllowsUserSelectPageElement; }
    doc::DocViewCursorState SAL_CALL getCursorState() override;
    double SAL_CALL getPageRotation() override { return m_pageRotation; }
    Reference<doc::XDocPage> SAL_CALL getPage(sal_Int32 nPageIndex) override;
    // aSelection must hold a DocPageRegion.
    void SAL_CALL select(const css::uno::Any& aSelection) override;
    void SAL_CALL deselect(const css::uno::Any& aSelection) override;
    void SAL_CALL deselectAll() override;
    void SAL_CALL flashSelection() override;

    // Host side.
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    rtl::Reference<Page> page(int index) const { return m_pages.at(index); }
    PageCell& cell(int index) const { return *m_cells.at(index); }
    PageOuter& outer(int index) const { return *m_outers.at(index); }
    void setCurrentPage(sal_Int32 index) { m_currentPage = index; }
    // Turns every cell; the scroll offset stays.
    void setPageRotation(double degrees);
    void setAllowsUserSelectPageElement(bool allows) { m_bAllowsUserSelectPageElement = allows; }
    // Scrolls the cells up by offset view units from the top (any offset,
    // as a host's own page jump may).
    void scrollTo(double offset);
    // Scrolls the cells left by offset.X and up by offset.Y view units.
    void scrollTo(const geo::Point& offset);
    geo::Point scrollOffset() const { return m_scroll; }
    // The largest offsets a user's scroll reaches: the content's far edges
    // at the view's (0 where the content fits).
    geo::Point scrollLimit() const;
    // Makes page index the current page and scrolls its cell to the top.
    void showPage(int index);
    // Scrolls the least, within the user's reach, that shows a point of page
    // index at least kAutoScrollMargin inside the view's edges.
    void bringIntoView(int index, const geo::Point& pagePoint);
    // A drag captured by the view with the pointer at a screen point: past an
    // edge, the view scrolls toward it by how far the pointer is past, plus
    // kAutoScrollMargin, at most kAutoScrollStep a move, and not beyond the
    // user's reach. True when it scrolled.
    bool autoScroll(const geo::Point& screen);
    // Where the mouse pointer is, in screen coordinates (for CursorState).
    void setPointer(const geo::Point& screen) { m_pointer = screen; }
    // The screen point of a page point of page index.
    geo::Point screenPointOfPage(int index, const geo::Point& pagePoint) const;

    const std::vector<ViewCall>& calls() const { return m_calls; }
    // The regions selected now.
    const std::vector<doc::DocPageRegion>& selection() const { return m_selection; }
    int focusCount() const { return m_focusCount; }

private:
    void layout();
    // An offset clamped into the user's reach, not moved away from the
    // current one (a host's page jump may have gone past the reach).
    geo::Point reachable(const geo::Point& offset) const;
    static doc::DocPageRegion RegionOf(const css::uno::Any& aSelection, const char* call);

    std::vector<rtl::Reference<PageCell>> m_cells;
    std::vector<rtl::Reference<PageOuter>> m_outers;
    std::vector<rtl::Reference<Page>> m_pages;
    // Each cell's turned box in the view, unscrolled.
    std::vector<geo::Rect> m_cellBoxes;
    geo::Point m_scroll{0, 0};
    sal_Int32 m_currentPage;
    double m_pageRotation;
    bool m_bAllowsUserSelectPageElement;
    std::optional<geo::Point> m_pointer;
    std::vector<ViewCall> m_calls;
    std::vector<doc::DocPageRegion> m_selection;
    int m_focusCount = 0;
};

} // namespace host
