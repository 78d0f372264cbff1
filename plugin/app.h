#pragma once
// CTarvenixApp: the formula recognition plug-in's module object. On load it
// builds the plug-in's resource bundle, fixes the resource languages, wires
// itself to the host's main frame and keeps the host's action log. It owns
// the recognition tool manager and the menu and tool-bar object.

#include <vector>

#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/Sequence.hxx>
#include <rtl/ustring.hxx>

#include <Orvik/Korvanta/Com/System/Diagnostics/XLog.hpp>
#include <Orvik/Korvanta/Com/System/EventArgs.hpp>
#include <Orvik/Korvanta/Com/System/Resource/XResourceBundle.hpp>
#include <Orvik/Korvanta/Com/System/XApplication.hpp>

#include "framework/delegate_tracker.h"
#include "framework/plugin_base.h"

class CQuilletMgr;
class CMenuAndToolBar;

class CTarvenixApp : public Orvik::Korvanta::Com::System::PluginBase
{
public:
    CTarvenixApp();

    css::uno::Reference<Orvik::Korvanta::Com::System::Resource::XResourceBundle> GetAppBundle();

    void AttachMainFrame(const css::uno::Reference<Orvik::Korvanta::Com::System::XApplication>& xApplication);
    void SubscribeDocFrameCreated();
    void OnEnterFullScreen(Orvik::Korvanta::Com::System::EventArgs& args);
    void OnQuitFullScreen(Orvik::Korvanta::Com::System::EventArgs& args);
    void InitBookViewer();

protected:
    ~CTarvenixApp() override;
    void OnLoad() override;

public:
    css::uno::Reference<Orvik::Korvanta::Com::System::Resource::XResourceBundle> m_xAppBundle;
    CQuilletMgr* m_pQuilletMgr;
    CMenuAndToolBar* m_pMenuAndToolBar;
    css::uno::Reference<Orvik::Korvanta::Com::System::Diagnostics::XLog> m_xLog;
    bool m_bEmbedding;
    bool m_bFilePrinting;
    css::uno::Sequence<rtl::OUString> m_seqResName;

private:
    // The delegates made over this object; disarmed when it goes.
    Orvik::Korvanta::Com::System::DelegateTracker m_delegates;
    // The delegates of the menu objects and managers that a further load
    // replaced. Those objects are never deleted, as the host's delegates
    // still point at them, but their handlers are disarmed with the module.
    std::vector<Orvik::Korvanta::Com::System::DelegateTracker*> m_replacedDelegates;
};

// Set by the constructor of the one module object; cleared by its
// destructor.
extern CTarvenixApp* g_pTarvenixApp;

// The one module object, made on the first call of vrk_getModule or
// GetModule. The flag is set before the allocation, so a failed one is not
// tried again; it stays set once the object is destroyed, which clears the
// pointer.
struct ModuleInstance
{
    CTarvenixApp* pObject;
    bool bMade;
};
extern ModuleInstance g_pModuleInstance;

// True when strName names the multi-language edition of the host, ignoring
// ASCII case.
bool IsMultiLanguageEdition(const rtl::OUString& strName);
