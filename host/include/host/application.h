#pragma once
// The host application object, the Modules singleton that hands it out,
// and the host's threads.

#include <optional>
#include <vector>

#include <cppuhelper/implbase1.hxx>
#include <cppuhelper/implbase2.hxx>
#include <rtl/ref.hxx>

#include <Orvik/Korvanta/Com/System/Threading/XThread.hpp>
#include <Orvik/Korvanta/Com/System/Threading/XThreads.hpp>
#include <Orvik/Korvanta/Com/System/XApplication.hpp>
#include <Orvik/Korvanta/Com/System/XModules.hpp>
#include <Orvik/Reader/XReader.hpp>

#include "host/culture.h"
#include "host/host.h"
#include "host/main_window.h"

namespace host {

namespace thr = Orvik::Korvanta::Com::System::Threading;

class Thread : public cppu::WeakImplHelper1<thr::XThread>
{
public:
    explicit Thread(const rtl::OUString& culture) : m_culture(culture) {}
    Reference<glob::XCulture> SAL_CALL getCulture() override { return m_culture.get(); }
    void SAL_CALL setCulture(const Reference<glob::XCulture>& xCulture) override { m_culture.set(xCulture); }
    Reference<ocs::XEvent> SAL_CALL getCultureChanged() override { return m_culture.changed(); }
    void releaseHandlers() { m_culture.changedEvent().clear(); }

private:
    CultureState m_culture;
};

// The host's state of the application: its threads, its main window and
// the modules registered with it.
struct ReaderLogEntry
{
    sal_Int32 nLevel;
    sal_Int32 nInfoType;
    rtl::OUString strSubject;
    rtl::OUString strContent;
};

class MainWindow;

struct ApplicationState
{
    explicit ApplicationState(Host& host);

    Host& host;
    rtl::Reference<Thread> mainThread;
    // The thread object that getCurrentThread hands out; the main thread
    // unless a test stands in another.
    rtl::Reference<Thread> currentThread;
    rtl::Reference<MainWindow> mainWindow;
    // What getMainWindow hands out instead of mainWindow when set: a test's
    // stand-in, or null for a host without a main window.
    std::optional<Reference<Orvik::Korvanta::Com::Presentation::Windows::XTopWindow>> mainWindowOverride;
    Reference<ocs::XApplication> application;
    std::vector<Reference<ocs::XModule>> registeredModules;
    std::vector<ReaderLogEntry> readerLog;
    std::function<void(const ReaderLogEntry&)> onReaderLog;
};

// The application object: identity of the host, its main thread and main
// window; as the reader, its start-up flags and its log.
class Application : public cppu::WeakImplHelper2<ocs::XApplication, Orvik::Reader::XReader>
{
public:
    explicit Application(Host& host) : m_host(host) {}

    // XNaming
    rtl::OUString SAL_CALL getName() override { return m_host.options().applicationName; }
    void SAL_CALL setName(const rtl::OUString&) override {}
    sal_Bool SAL_CALL getIsRenamable() override { return false; }
    // XModule
    rtl::OUString SAL_CALL getDirectory() override;
    rtl::OUString SAL_CALL getUrl() override;
    rtl::OUString SAL_CALL getDescription() override { return "Stand-in host"; }
    ocs::Version SAL_CALL getVersion() override { return ocs::Version(1, 0, 0, 0); }
    Reference<XComponentContext> SAL_CALL getComponentContext() override { return m_host.context(); }
    sal_Bool SAL_CALL getIsUnloadable() override { return false; }
    Reference<ocs::Resource::XResourceBundle> SAL_CALL getResourceBundle() override { return nullptr; }
    void SAL_CALL setResourceBundle(const Reference<ocs::Resource::XResourceBundle>&) override {}
    void SAL_CALL load(const Reference<XComponentContext>&) override {}
    void SAL_CALL unload() override {}
    // XApplication
    Reference<Orvik::Korvanta::Com::Presentation::Windows::XTopWindow> SAL_CALL getMainWindow() override;
    Reference<thr::XThread> SAL_CALL getMainThread() override;
    // XReader
    sal_Bool SAL_CALL getEmbedding() override { return m_host.options().embedding; }
    sal_Bool SAL_CALL getFilePrinting() override { return m_host.options().filePrinting; }
    void SAL_CALL log(sal_Int32 nLevel, sal_Int32 nInfoType, const rtl::OUString& strSubject,
                      const rtl::OUString& strContent) override;

private:
    Host& m_host;
};

} // namespace host
