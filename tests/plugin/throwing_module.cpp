// A module file whose module throws an exception of its own type: the
// type, its message and its destructor live in this file, so a host that
// closed the file while the exception is on its way would crash where it
// catches it.

#include <stdexcept>

#include <cppuhelper/implbase1.hxx>

#include <Orvik/Korvanta/Com/System/XPlugin.hpp>

namespace {

using css::uno::Reference;
using css::uno::XComponentContext;
using Orvik::Korvanta::Com::System::Version;
using Orvik::Korvanta::Com::System::XPlugin;
using Orvik::Korvanta::Com::System::Resource::XResourceBundle;
using rtl::OUString;

class ThrownByTheModule : public std::runtime_error
{
public:
    ThrownByTheModule() : std::runtime_error("") {}
    ~ThrownByTheModule() override;
    const char* what() const noexcept override { return "thrown by the module"; }
};

// Out of line: the type's data is this file's alone.
ThrownByTheModule::~ThrownByTheModule() = default;

class ThrowingModule : public cppu::WeakImplHelper1<XPlugin>
{
public:
    OUString SAL_CALL getName() override { throw ThrownByTheModule(); }
    void SAL_CALL setName(const OUString&) override {}
    sal_Bool SAL_CALL getIsRenamable() override { return false; }
    OUString SAL_CALL getDirectory() override { return OUString(); }
    OUString SAL_CALL getUrl() override { return OUString(); }
    OUString SAL_CALL getDescription() override { return OUString(); }
    Version SAL_CALL getVersion() override { return Version(); }
    Reference<XComponentContext> SAL_CALL getComponentContext() override { return nullptr; }
    sal_Bool SAL_CALL getIsUnloadable() override { return true; }
    Reference<XResourceBundle> SAL_CALL getResourceBundle() override { return nullptr; }
    void SAL_CALL setResourceBundle(const Reference<XResourceBundle>&) override {}
    void SAL_CALL load(const Reference<XComponentContext>&) override {}
    void SAL_CALL unload() override {}
};

} // namespace

extern "C" __attribute__((visibility("default"))) css::uno::XInterface* vrk_getModule()
{
    return static_cast<cppu::OWeakObject*>(new ThrowingModule);
}
