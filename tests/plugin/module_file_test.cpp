// The module file as the host sees it: loaded with dlopen, identity from
// its own file and resources, its entry and its handlers around the
// module object's life.
#include <dlfcn.h>

#include <filesystem>

#include <gtest/gtest.h>

#include <cppuhelper/weakref.hxx>
#include <osl/file.hxx>

#include "host/application.h"
#include "host/documents.h"
#include "host/keyboard.h"
#include "host/main_window.h"
#include "host/message_box.h"
#include "host/module_loader.h"
#include "host/mouse.h"
#include "host/tool_controls.h"
#include "framework/utf8_paths.h"
#include "host/viewer_entry.h"
#include "support/intended_leak.h"
#include "support/module_file_copy.h"

namespace {

using css::uno::Reference;
using css::uno::XInterface;
using Orvik::Korvanta::Com::System::Geometry::Point;
using Orvik::Korvanta::Com::System::XPlugin;
using rtl::OUString;
using testing_support::ModuleFileCopy;

OUString FileUrl(const std::string& path)
{
    const Utf8Paths utf8;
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

// A host need not set its thread's text encoding to UTF-8: the module
// reads its own file's name as the file system spells it all the same.
TEST(ModuleFile, ReportsItsIdentityWhateverTheThreadsTextEncoding)
{
    host::Host host(host::HostOptions{});
    ModuleFileCopy file(host, "tarvenix m\u00f6dule \u6570-");
    host::LoadedModule module(host, file.path());
    module.load();

    const rtl_TextEncoding eHostEncoding = osl_setThreadTextEncoding(RTL_TEXTENCODING_ISO_8859_1);
    ExpectOwnIdentity(module.plugin(), file.path());
    osl_setThreadTextEncoding(eHostEncoding);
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

// An exception of a type that lives in the module file, thrown through the
// host's loader: the file stays open until it is caught and gone, so that
// its message can be read and its destructor run.
TEST(ModuleFile, StaysOpenWhileAnExceptionOfItsOwnIsOnItsWay)
{
    host::Host host(host::HostOptions{});
    std::string what;
    try
    {
        host::LoadedModule module(host, ORVIK_TEST_THROWING_MODULE);
        module.plugin()->getName();
    }
    catch (const std::exception& e)
    {
        what = e.what();
    }
    EXPECT_EQ(what, "thrown by the module");
}

// A host whose CHS library is missing or cut short: the load fails naming
// the library, and the failure is still whole after the file has closed.
TEST(ModuleFile, LoadWithoutAReadableChsLibraryFailsNamingIt)
{
    host::Host source(host::HostOptions{});
    for (const bool cut : {false, true})
    {
        SCOPED_TRACE(cut ? "cut to 100 bytes" : "missing");
        ModuleFileCopy file(source);
        const std::string chs = file.folder() + "/Plugins/TarvenixRes_CHS.dll";
        if (cut)
        {
            std::filesystem::copy_file(source.resolvePath("Plugins\\TarvenixRes_CHS.dll"), chs);
            std::filesystem::resize_file(chs, 100);
        }
        host::HostOptions options;
        options.folder = file.folder();
        host::Host host(options);

        std::string what;
        try
        {
            host::LoadedModule module(host, file.path());
            module.load();
        }
        catch (const host::ModuleLoadError& e)
        {
            what = e.what();
        }
        const std::string expected = "the module failed to load: no resources in " + chs + ": ";
        EXPECT_EQ(0u, what.rfind(expected, 0)) << what;
        EXPECT_GT(what.size(), expected.size()) << what;
    }
}

TEST(ModuleFile, KeepsToItsOwnEntryWhenTheGlobalScopeDefinesTheNameFirst)
{
    // As in a host that opens its plug-ins with RTLD_GLOBAL: another
    // library that defines vrk_getModule (and gives no module) comes first.
    void* pOther = dlopen(ORVIK_TEST_OTHER_ENTRY, RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(nullptr, pOther) << dlerror();
    {
        host::Host host(host::HostOptions{});
        ModuleFileCopy file(host);
        host::LoadedModule module(host, file.path());
        module.load();

        ExpectOwnIdentity(module.plugin(), file.path());
        auto menuButton = host::PluginMenuButton(host);
        ASSERT_TRUE(menuButton.is());
        menuButton->click();
        EXPECT_EQ(OUString("Plugins.Tarvenix.RecogTool"), host::TheMainWindow(host).getCurrentUserTool());
    }
    dlclose(pOther);
}

TEST(ModuleFile, HandlersOfEveryLoadCallNothingOnceTheModuleIsGone)
{
    host::Host first(host::HostOptions{});
    host::Host second(host::HostOptions{});
    host::Host* const hosts[] = {&first, &second};
    ModuleFileCopy file(first);
    OpenModuleFile opened(file.path());
    ASSERT_TRUE(opened.hasEntry()) << dlerror();
    host::DocumentSetup setup;
    setup.pages.resize(2);

    std::vector<rtl::Reference<host::DocFrame>> frames;
    {
        // The second load replaces the first load's menu object and manager
        // and leaves them behind in the first host.
        testing_support::IntendedLeakScope leak;
        Reference<XPlugin> xPlugin(opened.entry(), css::uno::UNO_QUERY);
        ASSERT_TRUE(xPlugin.is());
        xPlugin->load(first.context());
        frames.push_back(host::OpenDocument(first, setup));
        xPlugin->load(second.context());
        frames.push_back(host::OpenDocument(second, setup));
        for (host::Host* pHost : hosts)
            pHost->part<host::ApplicationState>().registeredModules.clear();
    }
    // The module is gone; both hosts keep its handlers and raise them.
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i == 0 ? "first load's host" : "second load's host");
        host::Host& h = *hosts[i];
        host::MainWindow& window = host::TheMainWindow(h);
        auto menuButton = host::PluginMenuButton(h);
        ASSERT_TRUE(menuButton.is());
        for (host::Event* pEvent : {&menuButton->clickEvent(), &menuButton->enabledEvent(),
                                    &menuButton->markedEvent(), &window.currentUserToolChanged(),
                                    &window.enterFullScreenEvent()})
            for (const auto& xHandler : pEvent->handlers())
                EXPECT_TRUE(xHandler->isEmpty());

        EXPECT_FALSE(menuButton->askEnabled(false));
        window.setCurrentUserTool("Hand");
        menuButton->click();
        EXPECT_EQ(OUString("Hand"), window.getCurrentUserTool());

        window.setCurrentUserTool("Plugins.Tarvenix.RecogTool");
        auto frame = host::OpenDocument(h, setup);
        for (const auto& pFrame : {frames[i], frame})
        {
            window.activateFrame(pFrame.get());
            const Point from = pFrame->view().screenPointOfPage(0, Point(100, 100));
            const Point to = pFrame->view().screenPointOfPage(0, Point(300, 200));
            host::PressLeftButton(h, from);
            EXPECT_FALSE(host::PressKey(h, Orvik::Korvanta::Com::System::Input::Key_ESCAPE).IsHandled);
            host::ReleaseLeftButton(h, from);
            host::DragLeftButton(h, from, to);
            EXPECT_TRUE(pFrame->view().calls().empty());
        }
        EXPECT_TRUE(h.part<host::MessageBoxes>().shown.empty());
        window.enterFullScreen(Orvik::DocViewer::WindowMode_READINGMODE);
        EXPECT_TRUE(h.part<host::ViewerEntryLog>().calls.empty());
        host::CloseDocument(h, frame);
        h.releaseEventHandlers();
    }
}

} // namespace
