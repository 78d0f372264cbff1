/*
 * Finishes a drag selection on mouse release and, when the user agrees, searches an image of the
 * selected region. FinishSelection reads the press state kept on CQuilletMgr (click count, press
 * point, selection page and rectangle). It selects and flashes the region in the active view and
 * asks the user a question. On YES it calls RenderRegionToPngFile for a temporary PNG and passes
 * the path to RunSearch. RenderRegionToPngFile sizes a white bitmap from the region, page scale
 * and screen resolution, has the document render into it and encodes it; it sets the path only
 * after a successful save. Each function holds the file in a TempFileHolder, and the renderer
 * releases its hold only once the caller has the path.
 */
#include <com/sun/star/uno/XComponentContext.hpp>

#include <Orvik/Korvanta/Com/Document/DocPageRegion.hpp>
#include <Orvik/Korvanta/Com/Document/DocPageRenderRequest.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/MessageBoxResult.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/BitmapSurface.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/DrawingContext.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/Imaging/BitmapFrame.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/Imaging/PngBitmapEncoder.hpp>
#include <Orvik/Korvanta/Com/System/SystemInformation.hpp>
#include <Orvik/Reader/XReader.hpp>
#include <platform/wide_file.h>

#include "framework/geometry.h"
#include "framework/host_service.h"
#include "framework/module_functions.h"
#include "framework/utilities.h"
#include "plugin/capture.h"
#include "plugin/host_access.h"
#include "plugin/recog_tool.h"
#include "search/formula_search.h"

using namespace Orvik::Korvanta::Com;
using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using System::Geometry::Point;
using System::Geometry::Rect;
using rtl::OUString;

namespace {

// String resource IDs for LoadResourceString: the question asked before searching, the error shown
// when no image file exists, and the warning shown when the search fails.
const sal_uInt32 kQuestionId = 113;
const sal_uInt32 kNoImageId = 114;
const sal_uInt32 kSearchFailedId = 115;
// A selection needs a side longer than this (page units) to be searched.
const double kMinSelectionSide = 2;
const double kUnitsPerInch = 96;

// True when point lies in the closed square of half-side kGeometryTolerance around press. For a
// tolerance t and press (10,10), both coordinates of point must lie within [10-t, 10+t].
bool WithinTolerance(const Point& point, const Point& press)
{
    return press.X - kGeometryTolerance <= point.X && point.X <= press.X + kGeometryTolerance
        && press.Y - kGeometryTolerance <= point.Y && point.Y <= press.Y + kGeometryTolerance;
}

} // namespace

void CQuilletMgr::FinishSelection(System::Input::MouseButtonEventArgs& args)
{
    // No press was counted, so there is nothing to finish and the event stays unhandled.
    if (m_nClickCount < 1)
        return;
    // A single click released where it was pressed counts as a plain click, not a drag, and is
    // left unhandled.
    if (m_nClickCount == 1 && WithinTolerance(args.Position, m_ptPress))
        return;
    // Set before the checks below, so the returns for a missing source view, page or hit still
    // consume the event; only a missing active view clears it again.
    args.IsHandled = true;

    // The raising view is used only to fetch the page the selection started on; m_nSelectionPage
    // of -1 means no page was recorded.
    Reference<Document::XDocView> xSourceView(args.Source, UNO_QUERY);
    if (!xSourceView.is() || m_nSelectionPage == -1)
        return;
    Reference<Document::XDocPage> xPage = xSourceView->getPage(m_nSelectionPage);
    if (!xPage.is())
        return;
    // This copy, passed through NormalizeRect, is used for the size test and the rendering; select
    // and deselect get the raw m_rcSelection.
    Rect rcNormal = m_rcSelection;
    NormalizeRect(rcNormal);

    Reference<Document::XDocView> xView = GetActiveDocView();
    if (!xView.is())
    {
        args.IsHandled = false;
        return;
    }
    // The release position is converted from screen coordinates into the active view's own
    // coordinates before the hit test.
    const Point ptView = xView->transformPointFromScreen(args.Position);
    Reference<Document::XDocPage> xHit(xView->hitTestAtPoint(ptView, cppu::UnoType<Document::XDocPage>::get()),
                                       UNO_QUERY);
    if (!xHit.is())
        return; // released off the pages: the selection stays open

    // The same region value is later passed to deselect, so the view drops exactly what it was
    // given.
    const Document::DocPageRegion region(m_nSelectionPage, m_rcSelection);
    xView->select(Any(region));
    xView->flashSelection();

    // Searched only when IsDefinitelyLess holds for the minimum against either side; a 2 × 2
    // selection, for example, never qualifies.
    if (IsDefinitelyLess(kMinSelectionSide, rcNormal.Width) || IsDefinitelyLess(kMinSelectionSide, rcNormal.Height))
    {
        // Only YES goes on; NO and CANCEL both fall through to the reset.
        if (ShowMessageBox(LoadResourceString(kQuestionId), MB_YESNOCANCEL, MB_ICONQUESTION)
            == static_cast<sal_uInt32>(Presentation::Windows::MessageBoxResult_YES))
        {
            OUString strPath;
            // The view's rotation is passed so the picture is turned the way the page is shown.
            const double rotation = xView->getPageRotation();
            RenderRegionToPngFile(xPage, rcNormal, rotation, strPath);
            // Taken before the existence check so the file is held whether or not the search runs;
            // strPath is still empty when rendering gave up early.
            const TempFileHolder png(strPath);
            if (FileExists(strPath))
                RunSearch(strPath);
            else
                ShowMessageBox(LoadResourceString(kNoImageId), MB_OK, MB_ICONERROR);
        }
    }

    // The reset runs on every path that reaches here, searched or not; the earlier returns leave
    // the selection state as it was.
    m_nClickCount = 0;
    m_bSelecting = false;
    m_rcSelection = Rect(0, 0, 0, 0);
    DetachOverlay();
    xView->deselect(Any(region));
}

// path is assigned only at the very end, after a successful save; every early return leaves it
// unchanged.
void RenderRegionToPngFile(const Reference<Document::XDocPage>& page, const Rect& region, double rotation,
                           OUString& path)
{
    OUString strTempPath;
    if (!MakeTempFilePath(strTempPath, "tmp"))
        return;
    // Until the caller has the file, it is ours to delete.
    TempFileHolder file(strTempPath);
    // The page index is read before the document check because the render request names the page
    // by index.
    const sal_Int32 nPageIndex = page->getPageIndex();
    Reference<Document::XDocument> xDocument = GetActiveDocument();
    if (!xDocument.is())
        return;

    const Reference<css::uno::XComponentContext> xContext = GetModule()->getComponentContext();
    const double fPageScale = page->getPageScale();
    Reference<System::XSystemInformation> xSystem = System::SystemInformation::get(xContext);
    const double ppiX = xSystem->getPrimaryScreenPixelsPerInchX();
    const double ppiY = xSystem->getPrimaryScreenPixelsPerInchY();
    // The host renders the region turned as the view shows the page: at a
    // quarter turn the region's height lies across the picture, and each
    // side takes the resolution of the screen axis it lies along. Page
    // units are 1/96 inch at scale 1; adding 0.5 before the truncation
    // rounds halves up.
    const bool bSideways = IsSidewaysRotation(rotation);
    const double fAcross = bSideways ? region.Height : region.Width;
    const double fDown = bSideways ? region.Width : region.Height;
    // Example: a region 192 wide at page scale 1.5 on a 120 ppi screen gives 192 × 1.5 / 96 = 3
    // inches, times 120 = 360 pixels. At a quarter turn, a 300 × 200 region yields a bitmap 200
    // across and 300 down.
    const sal_Int32 nWidth = static_cast<sal_Int32>(fAcross * fPageScale / kUnitsPerInch * ppiX + 0.5);
    const sal_Int32 nHeight = static_cast<sal_Int32>(fDown * fPageScale / kUnitsPerInch * ppiY + 0.5);

    Reference<System::Drawing::XBitmapSurface> xSurface = System::CreateHostService<System::Drawing::BitmapSurface>(
        xContext, System::Drawing::PixelFormat_ARGB32, nWidth, nHeight, ppiX, ppiY);
    Reference<System::Drawing::XDrawingContext> xDrawing =
        System::CreateHostService<System::Drawing::DrawingContext>(
            xContext, Reference<System::Drawing::XDrawingSurface>(xSurface.get()));
    // Fills the whole surface with opaque white before rendering, so the PNG has a white
    // background wherever the page draws nothing.
    xDrawing->setSourceRgb(1, 1, 1);
    xDrawing->paint();

    Document::DocPageRenderRequest request;
    request.RenderContext = xDrawing;
    request.RenderInfo.PageIndex = nPageIndex;
    // PageBlock is the region in page units, the same rectangle the pixel size was derived from.
    request.RenderInfo.PageBlock = region;
    request.RenderInfo.PageScale = fPageScale;
    request.RenderInfo.PageRotation = rotation;
    request.RenderInfo.SmoothImage = true;
    request.RenderInfo.SmoothGraph = true;
    request.RenderInfo.SmoothText = true;
    xDocument->renderPage(request);

    Reference<System::Drawing::Imaging::XBitmapSource> xBitmap = xSurface->toBitmapSource();
    Reference<System::Drawing::Imaging::XPngBitmapEncoder> xEncoder =
        System::CreateHostService<System::Drawing::Imaging::PngBitmapEncoder>(xContext);
    Reference<System::Drawing::Imaging::XBitmapFrame> xFrame =
        System::CreateHostService<System::Drawing::Imaging::BitmapFrame>(xContext, xBitmap);
    xEncoder->appendFrame(xFrame);
    // The encoder takes a file URL, so the system path is converted first.
    const bool bSaved = xEncoder->saveToFile(SystemPathToFileUrl(strTempPath));
    // The frame is detached whether or not the save succeeded.
    xEncoder->removeFrame(xFrame);
    if (!bSaved)
        return;
    // Ownership passes to the caller only here, after the PNG is on disk.
    file.release();
    path = strTempPath;
}

void RunSearch(const OUString& path)
{
    CQuilletSearch search;
    // Zero is success; any other result is handled as a failure.
    if (search.Search(AsWide(path)) == 0)
        return;
    Reference<Orvik::Reader::XReader> xReader(GetApplication(), UNO_QUERY);
    // The error is logged only when the application is a reader, but the user is warned either
    // way.
    if (xReader.is())
        xReader->log(2, 0, "Quillet", search.GetErrorMessage());
    ShowMessageBox(LoadResourceString(kSearchFailedId), MB_OK, MB_ICONWARNING);
}
