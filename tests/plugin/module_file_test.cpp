// The module file as the host sees it: loaded with dlopen, identity from
// its own file and resources.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cppuhelper/weakref.hxx>

#include "host/application.h"
#include "host/module_loader.h"

namespace {

using css::uno::Reference;
using css::uno::XInterface;
using rtl::OUString;

TEST(ModuleFile, ReportsItsIdentityFromItsOwnFile)
{
    host::Host host(host::HostOptions{});
    host::LoadedModule module(host, host::PluginModulePath(host));
    module.load();
    auto xPlugin = module.plugin();

    EXPECT_EQ(OUString("Tarvenix"), xPlugin->getName());
    EXPECT_TRUE(xPlugin->getUrl().startsWith("file:///"));
    EXPECT_TRUE(xPlugin->getUrl().endsWith("/Plugins/Tarvenix.api"));
    EXPECT_TRUE(xPlugin->getDirectory().endsWith("/Plugins"));
    EXPECT_EQ(xPlugin->getUrl(), xPlugin->getDirectory() + "/Tarvenix.api");
    const auto version = xPlugin->getVersion();
    EXPECT_EQ(4, version.Major);
    EXPECT_EQ(5, version.Minor);
    EXPECT_EQ(6, version.Revision);
    EXPECT_EQ(2111, version.Build);
    ASSERT_EQ(1u, host.part<host::ApplicationState>().registeredModules.size());
    EXPECT_EQ(Reference<XInterface>(xPlugin, css::uno::UNO_QUERY).get(),
              Reference<XInterface>(host.part<host::ApplicationState>().registeredModules[0], css::uno::UNO_QUERY)
                  .get());
}

TEST(ModuleFile, EntryReturnsOneObjectWithoutCountingIt)
{
    host::Host host(host::HostOptions{});
    void* handle = dlopen(host::PluginModulePath(host).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, handle) << dlerror();
    auto entry = reinterpret_cast<XInterface* (*)()>(dlsym(handle, "vrk_getModule"));
    ASSERT_NE(nullptr, entry);

    XInterface* pFirst = entry();
    XInterface* pSecond = entry();
    ASSERT_NE(nullptr, pFirst);
    EXPECT_EQ(pFirst, pSecond);

    // Count 0 on arrival: the one reference taken here is the only one, so
    // releasing it destroys the object.
    css::uno::WeakReference<XInterface> weak;
    {
        Reference<XInterface> xModule(pFirst);
        weak = xModule;
        EXPECT_TRUE(Reference<XInterface>(weak).is());
    }
    EXPECT_FALSE(Reference<XInterface>(weak).is());
    dlclose(handle);
}

TEST(ModuleFile, FileThatIsNoModuleIsReported)
{
    host::Host host(host::HostOptions{});
    EXPECT_THROW(host::LoadedModule(host, host.resolvePath("Plugins\\TarvenixRes_CHS.dll")), host::ModuleLoadError);
    EXPECT_THROW(host::LoadedModule(host, host.resolvePath("Plugins\\Missing.api")), host::ModuleLoadError);
}

} // namespace
