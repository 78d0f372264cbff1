/*
 * Implements the module object's XPlugin side: its identity comes from the module's own file, load
 * sets its context and name, and a mutex guards its resource bundle. getDirectory and getVersion
 * both start from getUrl, which locates the file through the address of the exported entry. load
 * registers the object with the host's Modules before handing over to OnLoad.
 */
#include "plugin_base.h"

#include <memory>

#include <osl/file.h>
#include <osl/module.h>
#include <rtl/alloc.h>

#include <Orvik/Korvanta/Com/System/Modules.hpp>
#include <Orvik/Korvanta/Com/System/XModules.hpp>
#include <platform/version.h>

#include "module_entry.h"
#include "utf8_paths.h"

namespace Orvik { namespace Korvanta { namespace Com { namespace System {

using css::uno::Reference;
using css::uno::XComponentContext;
using rtl::OUString;

rtl::OUString ModuleNameFromUrl(const OUString& strUrl)
{
    const OUString strFile = strUrl.copy(strUrl.lastIndexOf('/') + 1);
    const sal_Int32 nDot = strFile.lastIndexOf('.');
    return nDot < 0 ? OUString() : strFile.copy(0, nDot);
}

rtl::OUString ModuleDirectoryFromUrl(const OUString& strUrl)
{
    const sal_Int32 nSlash = strUrl.lastIndexOf('/');
    return nSlash < 0 ? OUString() : strUrl.copy(0, nSlash);
}

PluginBase::PluginBase() : m_mutex(osl_createMutex()) {}

// The mutex is destroyed here, so no bundle accessor may run once destruction has begun.
PluginBase::~PluginBase()
{
    m_xResourceBundle.clear();
    m_strDescription = OUString();
    m_strName = OUString();
    osl_destroyMutex(m_mutex);
    m_xContext.clear();
}

OUString SAL_CALL PluginBase::getName() { return m_strName; }

void SAL_CALL PluginBase::setName(const OUString&) {}

sal_Bool SAL_CALL PluginBase::getIsRenamable() { return false; }

OUString SAL_CALL PluginBase::getDirectory() { return ModuleDirectoryFromUrl(getUrl()); }

// vrk_getModule lies in this module's file, so its address names that file. Utf8Paths makes osl
// decode the path as UTF-8.
OUString SAL_CALL PluginBase::getUrl()
{
    const Utf8Paths utf8;
    OUString strUrl;
    if (!osl_getModuleURLFromAddress(reinterpret_cast<void*>(&vrk_getModule), &strUrl.pData))
        return OUString();
    return strUrl;
}

OUString SAL_CALL PluginBase::getDescription() { return m_strDescription; }

Version SAL_CALL PluginBase::getVersion()
{
    Version version(0, 0, 0, 0);
    const Utf8Paths utf8;
    OUString strPath;
    if (osl_getSystemPathFromFileURL(getUrl().pData, &strPath.pData) != osl_File_E_None)
        return version;

    DWORD dwHandle = 0;
    const DWORD dwSize = GetFileVersionInfoSizeW(reinterpret_cast<LPCWSTR>(strPath.getStr()), &dwHandle);
    if (dwSize == 0)
        return version;

    std::unique_ptr<void, decltype(&rtl_freeMemory)> buffer(rtl_allocateMemory(dwSize), &rtl_freeMemory);
    if (!buffer)
        throw css::uno::RuntimeException();
    if (!GetFileVersionInfoW(reinterpret_cast<LPCWSTR>(strPath.getStr()), dwHandle, dwSize, buffer.get()))
        return version;

    LPVOID pFixed = nullptr;
    UINT nLength = 0;
    // The root query yields the fixed VS_FIXEDFILEINFO block.
    if (!VerQueryValueW(buffer.get(), u"\\", &pFixed, &nLength) || nLength == 0)
        return version;

    const auto* pInfo = static_cast<const VS_FIXEDFILEINFO*>(pFixed);
    // A dwProductVersionMS of 0x00030002 gives Major 3 and Minor 2. The LS half splits into
    // Revision and Build the same way.
    version.Major = pInfo->dwProductVersionMS >> 16;
    version.Minor = pInfo->dwProductVersionMS & 0xFFFF;
    version.Revision = pInfo->dwProductVersionLS >> 16;
    version.Build = pInfo->dwProductVersionLS & 0xFFFF;
    return version;
}

Reference<XComponentContext> SAL_CALL PluginBase::getComponentContext() { return m_xContext; }

sal_Bool SAL_CALL PluginBase::getIsUnloadable() { return false; }

Reference<Resource::XResourceBundle> SAL_CALL PluginBase::getResourceBundle()
{
    osl_acquireMutex(m_mutex);
    // The reference is copied under the lock, so the caller holds a counted bundle even if
    // setResourceBundle replaces it right after.
    Reference<Resource::XResourceBundle> xBundle(m_xResourceBundle);
    osl_releaseMutex(m_mutex);
    return xBundle;
}

void SAL_CALL PluginBase::setResourceBundle(const Reference<Resource::XResourceBundle>& xBundle)
{
    osl_acquireMutex(m_mutex);
    m_xResourceBundle = xBundle; // counts the new one, then releases the old one, inside the lock
    osl_releaseMutex(m_mutex);
}

// OnLoad runs last, after the context and name are set and the module is registered. The inner
// block drops its own reference before OnLoad runs.
void SAL_CALL PluginBase::load(const Reference<XComponentContext>& xContext)
{
    m_xContext = xContext;
    m_strName = ModuleNameFromUrl(getUrl());
    {
        Reference<XModule> xModule(this);
        Modules::get(xContext)->registerModule(xModule);
    }
    OnLoad();
}

void SAL_CALL PluginBase::unload() {}

}}}} // namespace Orvik::Korvanta::Com::System
