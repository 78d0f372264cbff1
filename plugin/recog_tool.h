#pragma once
// CQuilletMgr: the recognition tool manager. It follows the host's current
// user tool and holds the state of one rectangular selection on a document
// page: its corners, the overlay that draws it, the Escape handler that
// cancels it while the button is held, and the mouse handlers that make it.
// Every member runs on the host's UI thread, called through delegates.

#include <vector>

#include <com/sun/star/uno/Reference.hxx>
#include <cppuhelper/weakref.hxx>
#include <rtl/ustring.hxx>

#include <Orvik/Korvanta/Com/Document/DocFrameCreatedEventArgs.hpp>
#include <Orvik/Korvanta/Com/Document/WillCloseEventArgs.hpp>
#include <Orvik/Korvanta/Com/Document/XDocFrame.hpp>
#include <Orvik/Korvanta/Com/Document/XDocPage.hpp>
#include <Orvik/Korvanta/Com/Document/XDocView.hpp>
#include <Orvik/Korvanta/Com/Presentation/CustomDrawEventArgs.hpp>
#include <Orvik/Korvanta/Com/Presentation/Widgets/XCustomWidget.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/FrameActivatedEventArgs.hpp>
#include <Orvik/Korvanta/Com/System/AttributeChangedEventArgs.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/Color.hpp>
#include <Orvik/Korvanta/Com/System/Geometry/Point.hpp>
#include <Orvik/Korvanta/Com/System/Geometry/Rect.hpp>
#include <Orvik/Korvanta/Com/System/Input/KeyEventArgs.hpp>
#include <Orvik/Korvanta/Com/System/Input/MouseButtonEventArgs.hpp>
#include <Orvik/Korvanta/Com/System/Input/MouseEventArgs.hpp>
#include <Orvik/Korvanta/Com/System/Input/QueryCursorEventArgs.hpp>
#include <Orvik/Korvanta/Com/System/XDelegate.hpp>

#include "framework/delegate_tracker.h"

// The user tool of the recognition, shared with the menu entry.
extern const char kRecogToolName[];

// The stroke colour of the selection overlay, components from 0 to 255.
extern const Orvik::Korvanta::Com::System::Drawing::Color kRecogSelectionColor;

// True when tool is not exactly the recognition tool (case included).
bool IsOtherToolActive(const rtl::OUString& tool);

class CQuilletMgr
{
public:
    CQuilletMgr();
    virtual ~CQuilletMgr();

    CQuilletMgr(const CQuilletMgr&) = delete;
    CQuilletMgr& operator=(const CQuilletMgr&) = delete;

    // Tool and documents.
    void OnCurrentUserToolChanged(Orvik::Korvanta::Com::System::AttributeChangedEventArgs& args);
    void OnDocFrameCreated(Orvik::Korvanta::Com::Document::DocFrameCreatedEventArgs& args);
    void OnWillClose(Orvik::Korvanta::Com::Document::WillCloseEventArgs& args);

    // Escape cancels a selection between a press and the next release.
    void RegisterKeyHandler();
    void UnregisterKeyHandler();
    void OnPreviewKeyDown(Orvik::Korvanta::Com::System::Input::KeyEventArgs& args);
    void CancelSelection();

    // The overlay widget that draws the selection on its page.
    void AttachOverlay(const css::uno::Reference<Orvik::Korvanta::Com::Document::XDocPage>& page);
    void DetachOverlay();
    void OnOverlayDraw(Orvik::Korvanta::Com::Presentation::CustomDrawEventArgs& args);

    // Ends the selection at the button's release.
    void FinishSelection(Orvik::Korvanta::Com::System::Input::MouseButtonEventArgs& args);

    // The mouse on the views of activated frames.
    void OnFrameActivated(Orvik::Korvanta::Com::Presentation::Windows::FrameActivatedEventArgs& args);
    void SubscribeMouseEvents(const css::uno::Reference<Orvik::Korvanta::Com::Document::XDocFrame>& frame);
    void OnQueryCursor(Orvik::Korvanta::Com::System::Input::QueryCursorEventArgs& args);
    void OnMouseLeftButtonDown(Orvik::Korvanta::Com::System::Input::MouseButtonEventArgs& args);
    void AddSelectionPoint(Orvik::Korvanta::Com::System::Geometry::Point point);
    void OnMouseMove(Orvik::Korvanta::Com::System::Input::MouseEventArgs& args);
    void UpdateSelectionEnd(Orvik::Korvanta::Com::System::Geometry::Point point);
    void OnMouseLeftButtonUp(Orvik::Korvanta::Com::System::Input::MouseButtonEventArgs& args);

    // Selection state: Idle (count 0, not selecting), First corner (1,
    // selecting), Second corner (2 or more, not selecting).

    // Set by the first single press with the tool on a page; from then on
    // the selection cursor shows over whole pages.
    bool m_bClickedOnce;
    // As last reported by the main window's CurrentUserToolChanged.
    rtl::OUString m_strCurrentUserTool;
    // In the selection page's coordinates: X, Y is the first corner; Width
    // and Height are negative while the end lies left of or above it.
    Orvik::Korvanta::Com::System::Geometry::Rect m_rcSelection;
    sal_Int32 m_nClickCount;
    // Compared with the release position while one corner is placed; no
    // press position is recorded, so a double click leaves nothing open.
    Orvik::Korvanta::Com::System::Geometry::Point m_ptPress;
    bool m_bSelecting;
    // Registered on the keyboard's PreviewKeyDown while set.
    css::uno::Reference<Orvik::Korvanta::Com::System::XDelegate> m_xEscapeHandler;
    // PageIndex of the selection page; -1 before the first press that set it.
    sal_Int32 m_nSelectionPage;
    // The page owns the widget; a widget the host dropped reads as none.
    css::uno::WeakReference<Orvik::Korvanta::Com::Presentation::Widgets::XCustomWidget> m_xOverlay;

    // The source the Escape handler was added with, so that it is removed
    // from there even when the active frame changed in between.
    css::uno::Reference<css::uno::XInterface> m_xEscapeSource;
    // The views whose mouse events are subscribed, each once.
    std::vector<css::uno::WeakReference<Orvik::Korvanta::Com::Document::XDocView>> m_subscribedViews;
    // Every delegate made over this manager goes through here, so that the
    // host calls nothing once the manager is gone.
    Orvik::Korvanta::Com::System::DelegateTracker m_delegates;
};
