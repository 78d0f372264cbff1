/*
 * Provides the application-level singletons over the shared ApplicationState part. Modules records
 * each registered module and returns the application, Threads reports the current thread, and
 * Application answers URL, main window, logging and main-thread queries. Install registers both
 * singletons and a shutdown hook that clears the handlers of the main window and the main thread
 * and drops the registered modules, so those references do not stay alive past shutdown.
 */
#include "host/application.h"

#include <osl/file.hxx>

#include <Orvik/Korvanta/Com/Presentation/Windows/XTopWindow.hpp>

#include "host/records.h"

namespace host {

using Orvik::Korvanta::Com::Presentation::Windows::XTopWindow;

namespace {

class Modules : public cppu::WeakImplHelper1<ocs::XModules>
{
public:
    explicit Modules(ApplicationState& state) : m_state(state) {}
    void SAL_CALL registerModule(const Reference<ocs::XModule>& xModule) override
    {
        m_state.registeredModules.push_back(xModule);
    }
    Reference<ocs::XApplication> SAL_CALL getApplication() override { return m_state.application; }

private:
    ApplicationState& m_state;
};

class Threads : public cppu::WeakImplHelper1<thr::XThreads>
{
public:
    explicit Threads(ApplicationState& state) : m_state(state) {}
    Reference<thr::XThread> SAL_CALL getCurrentThread() override { return m_state.currentThread.get(); }

private:
    ApplicationState& m_state;
};

void Install(Host& host)
{
    host.addSingletonOverPart<Modules, ApplicationState>("Orvik.Korvanta.Com.System.Modules");
    host.addSingletonOverPart<Threads, ApplicationState>("Orvik.Korvanta.Com.System.Threading.Threads");
    host.addShutdownHook([&host] {
        auto& state = host.part<ApplicationState>();
        state.mainWindow->releaseHandlers();
        state.mainThread->releaseHandlers();
        state.registeredModules.clear();
    });
}

HostComponent component(&Install);

} // namespace

// The main thread takes the culture from the host options and also starts out as the current
// thread.
ApplicationState::ApplicationState(Host& h)
    : host(h), mainThread(new Thread(h.options().culture)), currentThread(mainThread),
      mainWindow(new MainWindow(h)), application(new Application(h))
{
}

rtl::OUString SAL_CALL Application::getUrl()
{
    rtl::OUString url;
    // The options folder, given as UTF-8, becomes a file URL, and a fixed last segment is added to
    // it.
    osl::FileBase::getFileURLFromSystemPath(
        rtl::OStringToOUString(m_host.options().folder.c_str(), RTL_TEXTENCODING_UTF8), url);
    return url + "/orvik-host";
}

rtl::OUString SAL_CALL Application::getDirectory()
{
    const rtl::OUString url = getUrl();
    // Cutting at the last slash removes only the appended segment, so the directory is the
    // converted folder URL itself.
    return url.copy(0, url.lastIndexOf('/'));
}

Reference<XTopWindow> SAL_CALL Application::getMainWindow()
{
    auto& state = m_host.part<ApplicationState>();
    // An override, when one is set, is returned in place of the host's own main window.
    if (state.mainWindowOverride)
        return *state.mainWindowOverride;
    return state.mainWindow.get();
}

void SAL_CALL Application::log(sal_Int32 nLevel, sal_Int32 nInfoType, const rtl::OUString& strSubject,
                               const rtl::OUString& strContent)
{
    auto& state = m_host.part<ApplicationState>();
    // The entry is stored first, and the entry that AppendRecord returns is then passed to the
    // onReaderLog observer, if there is one.
    const ReaderLogEntry& entry =
        AppendRecord(state.readerLog, ReaderLogEntry{nLevel, nInfoType, strSubject, strContent});
    if (state.onReaderLog)
        state.onReaderLog(entry);
}

Reference<thr::XThread> SAL_CALL Application::getMainThread()
{
    return m_host.part<ApplicationState>().mainThread.get();
}

} // namespace host
