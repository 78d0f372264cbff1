/*
 * Adds one custom-drawn widget to the page being selected on and strokes the selection rectangle
 * on it. AttachOverlay either moves the existing widget to a new page or, on first use, creates
 * one with OnOverlayDraw hooked to its draw event. DetachOverlay takes it off its page. The widget
 * is held only weakly in m_xOverlay, so each method first locks it into a strong reference.
 */
#include <com/sun/star/uno/XComponentContext.hpp>

#include <Orvik/Korvanta/Com/Presentation/Widgets/CustomWidget.hpp>

#include "framework/delegate.h"
#include "framework/host_service.h"
#include "framework/module_functions.h"
#include "plugin/host_access.h"
#include "plugin/recog_tool.h"

using namespace Orvik::Korvanta::Com;
using css::uno::Reference;
using css::uno::UNO_QUERY;

const System::Drawing::Color kRecogSelectionColor(160, 200, 228, 255);

namespace {

// Scales 0 to 255 components to the 0 to 1 range given to setSourceRgba, e.g. 160 / 255.0 is about
// 0.63 and an alpha of 255 gives 1.0.
const double kColorScale = 255.0;

Reference<Document::XDocPage> ParentPage(const Reference<Presentation::Widgets::XCustomWidget>& xOverlay)
{
    return Reference<Document::XDocPage>(xOverlay->getParent(), UNO_QUERY);
}

} // namespace

void CQuilletMgr::AttachOverlay(const Reference<Document::XDocPage>& page)
{
    Reference<Presentation::Widgets::XCustomWidget> xOverlay(m_xOverlay);
    if (xOverlay.is())
    {
        if (page.is())
        {
            Reference<Document::XDocPage> xParent = ParentPage(xOverlay);
            const Reference<css::uno::XInterface> xParentId(xParent, UNO_QUERY);
            const Reference<css::uno::XInterface> xPageId(page, UNO_QUERY);
            // The widget moves only when its parent is a different page; a widget with no parent
            // also differs from a non-null page, so it is just added.
            if (xParentId != xPageId)
            {
                if (xParent.is())
                    xParent->removeChild(xOverlay.get());
                page->addChild(xOverlay.get());
                m_xOverlay = xOverlay;
            }
        }
        // A repaint is asked for on every call, even with a null page or an unchanged parent, so a
        // changed m_rcSelection gets drawn.
        xOverlay->invalidateSurface();
        m_xOverlay = xOverlay;
        return;
    }
    if (!page.is())
        return;
    xOverlay = System::CreateHostService<Presentation::Widgets::CustomWidget>(GetModule()->getComponentContext(),
                                                                            Reference<Presentation::XUIElement>(page.get()));
    xOverlay->updateLayout();
    xOverlay->getCustomDrawBackground()->addHandler(
        m_delegates.track(System::MakeDelegate(this, &CQuilletMgr::OnOverlayDraw)));
    m_xOverlay = xOverlay;
    xOverlay->invalidateSurface();
}

void CQuilletMgr::DetachOverlay()
{
    Reference<Presentation::Widgets::XCustomWidget> xOverlay(m_xOverlay);
    if (!xOverlay.is())
        return;
    xOverlay->invalidateSurface();
    Reference<Document::XDocPage> xParent = ParentPage(xOverlay);
    if (xParent.is())
        xParent->removeChild(xOverlay.get());
    xOverlay.clear();
    m_xOverlay = Reference<Presentation::Widgets::XCustomWidget>();
    FocusActiveDocView();
}

void CQuilletMgr::OnOverlayDraw(Presentation::CustomDrawEventArgs& args)
{
    // Nothing is drawn before the first corner (count 0) or while another tool is current.
    if (m_nClickCount < 1 || IsOtherToolActive(m_strCurrentUserTool))
        return;
    const Reference<System::Drawing::XDrawingContext>& xContext = args.DrawingContext;
    if (!xContext.is())
        return;
    xContext->resetLineDash();
    xContext->setLineWidth(1.0);
    xContext->rectangle(m_rcSelection);
    xContext->setSourceRgba(kRecogSelectionColor.Red / kColorScale, kRecogSelectionColor.Green / kColorScale,
                            kRecogSelectionColor.Blue / kColorScale, kRecogSelectionColor.Alpha / kColorScale);
    xContext->stroke();
}
