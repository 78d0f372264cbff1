#pragma once
// CMenuAndToolBar: the recognition tool's entry in the host's user
// interface. Under the host menu captioned with string 109 it adds a
// sub-menu with one button that makes the recognition tool current, and it
// adds a hidden tool bar whose icon-only button carries the menu button's
// ID. It answers the host's Enabled and Marked questions for the button.
// Texts follow the controls' culture through bindings; the icons are set
// once. The controls belong to the host; this object keeps no reference to
// them, and the delegates made over it are disarmed when it goes.

#include <com/sun/star/uno/Reference.hxx>

#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/ControlEnabledEventArgs.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/ControlEventArgs.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/ControlMarkedEventArgs.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/XMenuBar.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/XToolBar.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/XMultiFrame.hpp>

#include "framework/delegate_tracker.h"

class CMenuAndToolBar
{
public:
    CMenuAndToolBar();
    ~CMenuAndToolBar();

    CMenuAndToolBar(const CMenuAndToolBar&) = delete;
    CMenuAndToolBar& operator=(const CMenuAndToolBar&) = delete;

    // Start-up, CreateMenu first so that the tool-bar button can take the
    // menu button's ID. Host exceptions pass on.
    void CreateMenu(const css::uno::Reference<Orvik::Korvanta::Com::Presentation::Windows::XMultiFrame>& xMainWindow);
    void CreateMenuItems(const css::uno::Reference<Orvik::Korvanta::Com::Presentation::Windows::Tools::XMenuBar>& xMenuBar);
    void CreateToolBar(const css::uno::Reference<Orvik::Korvanta::Com::Presentation::Windows::XMultiFrame>& xMainWindow);
    void CreateToolBarButton(const css::uno::Reference<Orvik::Korvanta::Com::Presentation::Windows::Tools::XToolBar>& xToolBar);

    // Control events.
    void OnAlwaysEnabled(Orvik::Korvanta::Com::Presentation::Windows::Tools::ControlEnabledEventArgs& args);
    // Enabled with a fixed-layout QAVX document, or any other document while
    // the tool manager exists.
    void OnRecogEnabled(Orvik::Korvanta::Com::Presentation::Windows::Tools::ControlEnabledEventArgs& args);
    void OnRecogClick(Orvik::Korvanta::Com::Presentation::Windows::Tools::ControlEventArgs& args);
    // Marked while the recognition tool is current (exact compare).
    void OnRecogMarked(Orvik::Korvanta::Com::Presentation::Windows::Tools::ControlMarkedEventArgs& args);

    // Makes the recognition tool the main window's current user tool.
    void ActivateRecogTool();

    // The delegates made over this object, for a module that leaves it
    // behind to disarm them.
    Orvik::Korvanta::Com::System::DelegateTracker& Delegates() { return m_delegates; }

    // The host's ID of the menu button; 0 while there is none.
    sal_Int32 m_nButtonID;

private:
    Orvik::Korvanta::Com::System::DelegateTracker m_delegates;
};
