// The module file as the host sees it: loaded with dlopen, identity from
// its own file and resources, its entry around the module object's life.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cppuhelper/weakref.hxx>
#include <osl/file.hxx>

#include "host/application.h"
#include "host/module_loader.h"
#include "support/module_file_copy.h"

namespace {

using css::uno::Reference;
using css::uno::XInterface;
using Orvik::Korvanta::Com::System::XPlugin;
using rtl::OUString;
using testing_support::ModuleFileCopy;

OUString FileUrl(const std::string& path)
{
    OUString url;
    osl::FileBase::getFileURLFromSystemPath(OUString::fromUtf8(path.c_str()), url);
    return url;
}

// The module file opened without the host's loader, so that a test can
// keep it open while its hosts still hold what the module left them.
class OpenModuleFile
{
public:
    explicit OpenModuleFile(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (m_handle != nullptr)
            m_entry = reinterpret_cast<XInterface* (*)()>(dlsym(m_handle, "vrk_getModule"));
    }
    ~OpenModuleFile()
    {
        // Mapped to the end under a leak checker, as the host's loader does.
#ifndef __SANITIZE_ADDRESS__
        if (m_handle != nullptr)
            dlclose(m_handle);
#endif
    }
    OpenModuleFile(const OpenModuleFile&) = delete;
    OpenModuleFile& operator=(const OpenModuleFile&) = delete;

    bool hasEntry() const { return m_entry != nullptr; }
    XInterface* entry() const { return m_entry(); }

private:
    void* m_handle;
    XInterface* (*m_entry)() = nullptr;
};

void ExpectOwnIdentity(const Reference<XPlugin>& xPlugin, const std::string& path)
{
    EXPECT_EQ(OUString("Tarvenix"), xPlugin->getName());
    EXPECT_EQ(FileUrl(path), xPlugin->getUrl());
    EXPECT_TRUE(xPlugin->getUrl().endsWith("/Plugins/Tarvenix.api"));
    EXPECT_EQ(xPlugin->getUrl(), xPlugin->getDirectory() + "/Tarvenix.api");
    const auto version = xPlugin->getVersion();
    EXPECT_EQ(4, version.Major);
    EXPECT_EQ(5, version.Minor);
    EXPECT_EQ(6, version.Revision);
    EXPECT_EQ(2111, version.Build);
}

TEST(ModuleFile, ReportsItsIdentityFromItsOwnFile)
{
    host::Host host(host::HostOptions{});
    ModuleFileCopy file(host);
    host::LoadedModule module(host, file.path());
    module.load();
    auto xPlugin = module.plugin();

    ExpectOwnIdentity(xPlugin, file.path());
    ASSERT_EQ(1u, host.part<host::ApplicationState>().registeredModules.size());
    EXPECT_EQ(Reference<XInterface>(xPlugin, css::uno::UNO_QUERY).get(),
              Reference<XInterface>(host.part<host::ApplicationState>().registeredModules[0], css::uno::UNO_QUERY)
                  .get());
}

TEST(ModuleFile, EntryReturnsOneObjectWithoutCountingItAndNoneOnceItIsGone)
{
    host::Host host(host::HostOptions{});
    ModuleFileCopy file(host);
    OpenModuleFile opened(file.path());
    ASSERT_TRUE(opened.hasEntry()) << dlerror();

    XInterface* pFirst = opened.entry();
    XInterface* pSecond = opened.entry();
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

    // The file stays loaded: neither the freed object nor a second one.
    EXPECT_EQ(nullptr, opened.entry());
    EXPECT_EQ(nullptr, opened.entry());
}

TEST(ModuleFile, FileThatIsNoModuleIsReported)
{
    host::Host host(host::HostOptions{});
    EXPECT_THROW(host::LoadedModule(host, host.resolvePath("Plugins\\TarvenixRes_CHS.dll")), host::ModuleLoadError);
    EXPECT_THROW(host::LoadedModule(host, host.resolvePath("Plugins\\Missing.api")), host::ModuleLoadError);
}

} // namespace
