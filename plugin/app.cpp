#include "plugin/app.h"

#include <Orvik/Korvanta/Com/System/Diagnostics/Log.hpp>
#include <Orvik/Korvanta/Com/System/Resource/ResourceBundle.hpp>

#include "framework/host_service.h"
#include "framework/module_functions.h"
#include "plugin/menu_and_tool_bar.h"
#include "plugin/recog_tool.h"

using namespace Orvik::Korvanta::Com::System;
using css::uno::Reference;
using rtl::OUString;

CTarvenixApp* g_pTarvenixApp = nullptr;

namespace {

const char kModuleFile[] = "Plugins\\Tarvenix.api";
const char kLanguageLibraryChs[] = "Plugins\\TarvenixRes_CHS.dll";
const char* const kMultiLanguageLibraries[] = {
    "Plugins\\MargrelRes_CHT.dll",
    "Plugins\\MargrelRes_ENU.dll",
    "Plugins\\MargrelRes_JPN.dll",
};

} // namespace

bool IsMultiLanguageEdition(const OUString& strName)
{
    return strName.equalsIgnoreAsciiCase("Orvik Reader ML");
}

CTarvenixApp::CTarvenixApp()
    : m_pQuilletMgr(nullptr), m_pMenuAndToolBar(nullptr), m_bEmbedding(false), m_bFilePrinting(false)
{
    g_pTarvenixApp = this;
}

CTarvenixApp::~CTarvenixApp()
{
    // Events raised after this point reach disarmed delegates only.
    m_delegates.disarmAll();
    for (Orvik::Korvanta::Com::System::DelegateTracker* pDelegates : m_replacedDelegates)
        pDelegates->disarmAll();
    delete m_pQuilletMgr;
    m_pQuilletMgr = nullptr;
    delete m_pMenuAndToolBar;
    m_pMenuAndToolBar = nullptr;
    m_seqResName = css::uno::Sequence<OUString>();
    m_xLog.clear();
    m_xAppBundle.clear();
    // The file may stay loaded: a later vrk_getModule or GetModule gives
    // null rather than this freed object, and the made flag stays set, so
    // no second object is made.
    if (g_pModuleInstance.pObject == this)
        g_pModuleInstance.pObject = nullptr;
    if (g_pTarvenixApp == this)
        g_pTarvenixApp = nullptr;
}

Reference<Resource::XResourceBundle> CTarvenixApp::GetAppBundle() { return m_xAppBundle; }

void CTarvenixApp::OnLoad()
{
    m_xAppBundle = CreateHostService<Resource::ResourceBundle>(m_xContext, OUString(kModuleFile));
    m_xResourceBundle = m_xAppBundle; // the attribute's field, deliberately without m_mutex

    m_xAppBundle->merge(CreateHostService<Resource::ResourceBundle>(m_xContext, OUString(kLanguageLibraryChs)));

    // A host without an application object counts as the single-language
    // edition; the wiring then finds nothing to attach to.
    Reference<XApplication> xApplication = GetApplication();
    if (xApplication.is() && IsMultiLanguageEdition(xApplication->getName()))
    {
        for (const char* pLibrary : kMultiLanguageLibraries)
            m_xAppBundle->merge(CreateHostService<Resource::ResourceBundle>(m_xContext, OUString::createFromAscii(pLibrary)));
        m_seqResName.realloc(4);
        OUString* pNames = m_seqResName.getArray();
        pNames[0] = "CHS";
        pNames[1] = "CHT";
        pNames[2] = "ENU";
        pNames[3] = "JPN";
    }
    else
    {
        m_seqResName.realloc(1);
        m_seqResName.getArray()[0] = "CHS";
    }

    AttachMainFrame(xApplication);

    m_xLog = Diagnostics::Log::get(m_xContext);
}
