/*
 * Builds the recognition tool's controls in the host and answers their events. CreateMenu finds
 * the host menu by caption, adds a sub-menu and a button inside it, and binds their texts to
 * string resources. It also sets the icon, hooks the Enabled, Click and Marked events and keeps
 * the button's host ID. CreateToolBar then adds a tool bar whose icon button reuses that ID, so
 * CreateMenu must run first. Every handler is made with MakeDelegate over this object and kept in
 * m_delegates, which the destructor disarms. A click makes the tool current by its name, and
 * Marked compares the current tool against that same name.
 */
#include "plugin/menu_and_tool_bar.h"

#include <cppuhelper/weakref.hxx>

#include <Orvik/DocViewer/XDocFrameEx.hpp>
#include <Orvik/DocViewer/XDocMultiFrame.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/ButtonStyle.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/ControlType.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/ToolBarLeftTag.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/ToolBarStyle.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/XToolControl.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/XToolControlPopup.hpp>
#include <Orvik/Korvanta/Com/System/Geometry/Size.hpp>
#include <Orvik/Korvanta/Com/System/Resource/XImageResource.hpp>
#include <Orvik/QAVXWrapper/XQAVXDocument.hpp>

#include "framework/attribute_accessor.h"
#include "framework/binding.h"
#include "framework/delegate.h"
#include "framework/module_functions.h"
#include "plugin/app.h"
#include "plugin/host_access.h"
#include "plugin/recog_tool.h"
#include "resources/resource_ids.h"

using namespace Orvik::Korvanta::Com::System;
using namespace Orvik::Korvanta::Com::Presentation::Windows;
using namespace Orvik::Korvanta::Com::Presentation::Windows::Tools;
using Orvik::DocViewer::XDocFrameEx;
using Orvik::DocViewer::XDocMultiFrame;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::WeakReference;
using rtl::OUString;

namespace {

// Positions passed to addControl: the sub-menu goes at 3 in the host menu, the button at 0 in the
// sub-menu, and the tool-bar button uses kAppendIndex.
const sal_Int32 kSubMenuIndex = 3;
const sal_Int32 kButtonIndex = 0;
const sal_Int32 kAppendIndex = -1;
// Requested icon sizes; SetToolIcon asks the image resource for the best fit to a square of this
// side.
const double kMenuIconSize = 16.0;
const double kToolBarIconSize = 24.0;

// All strings and images come from the app's bundle through the global g_pTarvenixApp, which must
// be set before any control is built.
Reference<Resource::XResourceBundle> AppBundle() { return g_pTarvenixApp->GetAppBundle(); }

Reference<Resource::XResource> StringResource(sal_uInt32 nId) { return AppBundle()->getResourceById(nId); }

// Ties one text attribute of a control to a string resource; the binding
// lives on through the control's CultureChanged. Without memory for the
// accessor that text is left out, and its resource is not fetched.
template <class I, class FetchResource>
void BindText(const Reference<I>& xControl, OUString (SAL_CALL I::*pfnGet)(),
              void (SAL_CALL I::*pfnSet)(const OUString&), FetchResource fetchResource)
{
    const Reference<Data::XAttributeAccessor> xAccessor =
        Data::MakeAttributeAccessor(WeakReference<I>(xControl), pfnGet, pfnSet);
    if (xAccessor.is())
        Data::CreateBinding(xAccessor, fetchResource());
}

template <class I> void BindCaptionTooltipDescription(const Reference<I>& xControl, sal_uInt32 nCaption, sal_uInt32 nTip)
{
    // The lambdas copy the IDs by value; tooltip and description share the same nTip string.
    BindText(xControl, &I::getCaption, &I::setCaption, [=] { return StringResource(nCaption); });
    BindText(xControl, &I::getTooltip, &I::setTooltip, [=] { return StringResource(nTip); });
    BindText(xControl, &I::getDescription, &I::setDescription, [=] { return StringResource(nTip); });
}

// The tool icon at the size nearest to size; the control keeps no icon
// when the bundle has none.
void SetToolIcon(const Reference<XToolControl>& xButton, double size)
{
    // Looked up on each call, once for the 16-unit menu icon and once for the 24-unit tool-bar
    // icon.
    const Reference<Resource::XImageResource> xImage = AppBundle()->getImageResourceById(IDI_RECOG_TOOL);
    if (!xImage.is())
        return;
    xButton->setIcon(xImage->toImageSourceBestFitSize(Geometry::Size(size, size)));
}

Reference<XDocMultiFrame> MainDocMultiFrame()
{
    return Reference<XDocMultiFrame>(GetApplication()->getMainWindow(), UNO_QUERY);
}

template <class C, class A> void AddHandler(C* pObject, void (C::*pfnMember)(A&), DelegateTracker& tracker,
                                            const Reference<XEvent>& xEvent)
{
    // Tracked in the given tracker so the destructor's disarmAll reaches it, whether or not the
    // host accepted it.
    const Reference<XDelegate> xHandler = tracker.track(MakeDelegate(pObject, pfnMember));
    if (xHandler.is() && xEvent.is())
        xEvent->addHandler(xHandler);
}

} // namespace

CMenuAndToolBar::CMenuAndToolBar() : m_nButtonID(0) {}

// The host may still hold the handlers and raise the controls' events.
CMenuAndToolBar::~CMenuAndToolBar() { m_delegates.disarmAll(); }

void CMenuAndToolBar::CreateMenu(const Reference<XMultiFrame>& xMainWindow)
{
    const Reference<XMenuBar> xMenuBar = xMainWindow->getMenuBar();
    if (!xMenuBar.is())
        return;
    // Reset first, so a menu build that stops early leaves 0 and the tool-bar button keeps the ID
    // the host gave it.
    m_nButtonID = 0;
    CreateMenuItems(xMenuBar);
}

void CMenuAndToolBar::CreateMenuItems(const Reference<XMenuBar>& xMenuBar)
{
    // If no control in the menu bar carries this caption, neither the sub-menu nor the button is
    // made.
    const Reference<XToolControlPopup> xHostMenu(xMenuBar->getControlByCaption(GetMenuCaption()), UNO_QUERY);
    if (!xHostMenu.is())
        return;

    const Reference<XToolControlPopup> xSubMenu(xHostMenu->addControl(ControlType_POPUP, OUString(), kSubMenuIndex),
                                                UNO_QUERY);
    if (!xSubMenu.is())
        return;
    BindCaptionTooltipDescription(xSubMenu, IDS_SUBMENU_CAPTION, IDS_SUBMENU_TIP);
    // The sub-menu itself is always enabled; only its button depends on the document.
    AddHandler(this, &CMenuAndToolBar::OnAlwaysEnabled, m_delegates, xSubMenu->getEnabled());

    const Reference<XToolControl> xButton(xSubMenu->addControl(ControlType_BUTTON, OUString(), kButtonIndex),
                                          UNO_QUERY);
    if (!xButton.is())
        return;
    BindCaptionTooltipDescription(xButton, IDS_RECOG_CAPTION, IDS_RECOG_TIP);
    AddHandler(this, &CMenuAndToolBar::OnRecogEnabled, m_delegates, xButton->getEnabled());
    SetToolIcon(xButton, kMenuIconSize);
    AddHandler(this, &CMenuAndToolBar::OnRecogClick, m_delegates, xButton->getClick());
    AddHandler(this, &CMenuAndToolBar::OnRecogMarked, m_delegates, xButton->getMarked());
    // Read last, so every early return above leaves m_nButtonID at 0.
    m_nButtonID = xButton->getID();
}

void CMenuAndToolBar::CreateToolBar(const Reference<XMultiFrame>& xMainWindow)
{
    const Reference<XToolBar> xToolBar = xMainWindow->addToolBar(OUString(), ToolBarLeftTag_NEWROW, ToolBarStyle_TOP);
    if (!xToolBar.is())
        return;
    const Reference<Resource::XResource> xCaption = StringResource(IDS_TOOLBAR_CAPTION);
    // The lambda captures xCaption by reference; this is valid because BindText calls it before
    // CreateToolBar returns.
    BindText(xToolBar, &XToolBar::getCaption, &XToolBar::setCaption, [&] { return xCaption; });
    xToolBar->setCaptionResource(xCaption);
    CreateToolBarButton(xToolBar);
}

void CMenuAndToolBar::CreateToolBarButton(const Reference<XToolBar>& xToolBar)
{
    const Reference<XToolControl> xButton(xToolBar->addControl(ControlType_BUTTON, OUString(), kAppendIndex),
                                          UNO_QUERY);
    if (!xButton.is())
        return;
    xButton->setStyle(ButtonStyle_ICON);
    // IDS_RECOG_TIP serves as caption, tooltip and description alike, since the button shows only
    // its icon.
    BindCaptionTooltipDescription(xButton, IDS_RECOG_TIP, IDS_RECOG_TIP);
    // Takes the menu button's ID so both controls share it; skipped while that ID is 0.
    if (m_nButtonID != 0)
        xButton->setID(m_nButtonID);
    SetToolIcon(xButton, kToolBarIconSize);
    // The tool bar is added hidden, and nothing here shows it.
    xToolBar->setVisible(false);
}

void CMenuAndToolBar::OnAlwaysEnabled(ControlEnabledEventArgs& args) { args.IsEnabled = true; }

void CMenuAndToolBar::OnRecogEnabled(ControlEnabledEventArgs& args)
{
    // Disabled by default, and it stays so at any missing window, frame or document.
    args.IsEnabled = false;
    const Reference<XDocMultiFrame> xMainWindow = MainDocMultiFrame();
    if (!xMainWindow.is())
        return;
    const Reference<XDocFrameEx> xFrame(xMainWindow->getActiveFrame(), UNO_QUERY);
    if (!xFrame.is())
        return;
    const Reference<Orvik::Korvanta::Com::Document::XDocument> xDocument = xFrame->getDocument();
    if (!xDocument.is())
        return;
    const Reference<Orvik::QAVXWrapper::XQAVXDocument> xQavx(xDocument, UNO_QUERY);
    // QAVX documents are enabled only for the fixed output type; any other document is enabled
    // whenever the tool manager exists.
    if (xQavx.is())
        args.IsEnabled = xQavx->getOutputType() == Orvik::QAVXWrapper::QAVXOutputType_FIXED;
    else
        args.IsEnabled = g_pTarvenixApp->m_pQuilletMgr != nullptr;
}

void CMenuAndToolBar::OnRecogClick(ControlEventArgs&)
{
    // The tool is activated before the action is logged; LogAction records nothing without the log
    // or an active document.
    ActivateRecogTool();
    LogAction(g_pTarvenixApp, OUString("QuilletRecog"));
}

void CMenuAndToolBar::OnRecogMarked(ControlMarkedEventArgs& args)
{
    const Reference<XDocMultiFrame> xMainWindow = MainDocMultiFrame();
    if (!xMainWindow.is())
        return;
    // An exact string comparison with kRecogToolName, the same name ActivateRecogTool sets.
    args.IsMarked = xMainWindow->getCurrentUserTool() == OUString::createFromAscii(kRecogToolName);
}

void CMenuAndToolBar::ActivateRecogTool()
{
    const Reference<XDocMultiFrame> xMainWindow = MainDocMultiFrame();
    if (!xMainWindow.is())
        return;
    xMainWindow->setCurrentUserTool(OUString::createFromAscii(kRecogToolName));
}
