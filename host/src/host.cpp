/*
 * Gathers setup functions that components register during static initialisation and runs them for
 * each Host. The Host then holds named service factories, singletons made on first use, parts and
 * shutdown hooks. The constructor fixes the base folder, runs every installer and only then builds
 * the component context. Names listed in the options' missing set are refused by both lookups.
 * Destruction runs the hooks, then tears down singletons, context and parts in that order.
 */
#include "host/host.h"

#include <unistd.h>

#include <climits>

#include <osl/thread.h>

#include "context.h"

namespace host {

namespace {

// A function-local static is built on first use, so components in other files can register from
// their own static constructors whatever order those run in.
std::vector<void (*)(Host&)>& Installers()
{
    static std::vector<void (*)(Host&)> installers;
    return installers;
}

} // namespace

HostComponent::HostComponent(void (*install)(Host&)) { Installers().push_back(install); }

Host::Host(HostOptions options) : m_options(std::move(options))
{
    // The host's thread names files in the file system's encoding, UTF-8
    // here, whatever the locale says; the platform layer does the same.
    osl_setThreadTextEncoding(RTL_TEXTENCODING_UTF8);
    if (m_options.folder.empty())
        m_options.folder = ExecutableFolder();
    for (auto install : Installers())
        install(*this);
    // Installers run first, so the context is made only once every service and singleton has been
    // registered.
    m_xContext = MakeHostContext(*this);
}

Host::~Host()
{
    releaseEventHandlers();
    m_singletons.clear();
    DisposeHostContext(m_xContext);
    m_xContext.clear();
    // Singletons such as the keyboard and log objects keep references into parts, so parts are
    // cleared last.
    m_parts.clear();
}

void Host::releaseEventHandlers()
{
    // The hooks are moved out and the member is cleared, so a hook that registers another hook
    // adds it to a fresh list rather than to the one being walked.
    auto hooks = std::move(m_shutdownHooks);
    m_shutdownHooks.clear();
    for (auto& hook : hooks)
        hook();
}

void Host::addService(const OUString& name, ServiceFactory factory) { m_services[name] = std::move(factory); }

void Host::addSingleton(const OUString& name, SingletonFactory factory)
{
    m_singletonFactories[name] = std::move(factory);
}

bool Host::supplies(const OUString& name) const { return m_options.missing.count(name) == 0; }

Reference<XInterface> Host::singleton(const OUString& name)
{
    if (!supplies(name))
        return Reference<XInterface>();
    // Each name is made once; later calls return the cached reference, including an empty one that
    // a factory returned.
    auto made = m_singletons.find(name);
    if (made != m_singletons.end())
        return made->second;
    auto factory = m_singletonFactories.find(name);
    if (factory == m_singletonFactories.end())
        return Reference<XInterface>();
    Reference<XInterface> xObject = factory->second(*this);
    m_singletons[name] = xObject;
    return xObject;
}

Reference<XInterface> Host::createService(const OUString& name, const Sequence<Any>& args)
{
    if (!supplies(name))
        return Reference<XInterface>();
    auto factory = m_services.find(name);
    if (factory == m_services.end())
        return Reference<XInterface>();
    return factory->second(*this, args);
}

std::string Host::resolvePath(const OUString& hostPath) const
{
    std::string path = OUStringToOString(hostPath, RTL_TEXTENCODING_UTF8).getStr();
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // Example: with folder /opt/app, "Plugins\\Tarvenix.api" gives /opt/app/Plugins/Tarvenix.api,
    // while a path already starting with / is kept as it is.
    if (!path.empty() && path[0] == '/')
        return path;
    return m_options.folder + "/" + path;
}

std::string ExecutableFolder()
{
    char buffer[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length; a failure
    // gives the current folder.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    std::string path(buffer, n);
    return path.substr(0, path.rfind('/'));
}

} // namespace host
