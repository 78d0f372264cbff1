#pragma once
// PluginBase: the base of a plug-in module, the object that the host gets
// from the module's exported entry and drives through XPlugin. It answers
// the module's identity from its own file, keeps the context given to
// load, registers the module with the host and then runs the concrete
// module's OnLoad hook.

#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/implbase1.hxx>
#include <osl/mutex.h>
#include <rtl/ustring.hxx>

#include <Orvik/Korvanta/Com/System/Resource/XResourceBundle.hpp>
#include <Orvik/Korvanta/Com/System/Version.hpp>
#include <Orvik/Korvanta/Com/System/XPlugin.hpp>

namespace Orvik { namespace Korvanta { namespace Com { namespace System {

class PluginBase : public cppu::WeakAggImplHelper1<XPlugin>
{
public:
    PluginBase();

    // XNaming
    rtl::OUString SAL_CALL getName() override;
    void SAL_CALL setName(const rtl::OUString& strName) override; // the Name is fixed by load
    sal_Bool SAL_CALL getIsRenamable() override;

    // XModule
    rtl::OUString SAL_CALL getDirectory() override;
    rtl::OUString SAL_CALL getUrl() override;
    rtl::OUString SAL_CALL getDescription() override;
    Version SAL_CALL getVersion() override;
    css::uno::Reference<css::uno::XComponentContext> SAL_CALL getComponentContext() override;
    sal_Bool SAL_CALL getIsUnloadable() override;
    css::uno::Reference<Resource::XResourceBundle> SAL_CALL getResourceBundle() override;
    void SAL_CALL setResourceBundle(const css::uno::Reference<Resource::XResourceBundle>& xBundle) override;
    void SAL_CALL load(const css::uno::Reference<css::uno::XComponentContext>& xContext) override;
    void SAL_CALL unload() override;

protected:
    ~PluginBase() override;

    // The concrete module's start-up; load calls it last.
    virtual void OnLoad() = 0;

    css::uno::Reference<css::uno::XComponentContext> m_xContext;
    oslMutex m_mutex; // guards m_xResourceBundle in its accessors
    rtl::OUString m_strName;
    rtl::OUString m_strDescription;
    css::uno::Reference<Resource::XResourceBundle> m_xResourceBundle;
};

// The Name that load derives from a module URL: the file part after the
// last '/' up to its last '.'; empty without a '.'.
rtl::OUString ModuleNameFromUrl(const rtl::OUString& strUrl);

// The Directory of a module URL: up to its last '/', empty without one.
rtl::OUString ModuleDirectoryFromUrl(const rtl::OUString& strUrl);

}}}} // namespace Orvik::Korvanta::Com::System
