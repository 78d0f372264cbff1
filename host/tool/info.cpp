/*
 * Builds a host with the requested edition and culture, loads the plug-in through LoadPlugin, and
 * prints what the host sees of it. That covers its name, url, directory, four-part version, the
 * number of registered modules, and a fixed set of string resources rendered in the culture.
 * Everything is gathered in one stream and printed once at the end.
 */
#include "info.h"

#include <memory>
#include <sstream>
#include <string>

#include <cli/standard_output.h>

#include "host/application.h"
#include "host/culture.h"
#include "host/module_loader.h"
#include "load_plugin.h"

namespace tool {

namespace {

std::string Utf8(const rtl::OUString& text) { return rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8).getStr(); }

} // namespace

int Info(const InfoOptions& options)
{
    host::HostOptions hostOptions;
    hostOptions.applicationName = rtl::OUString::fromUtf8(options.edition.c_str());
    // createFromAscii expects the culture name to be ASCII.
    hostOptions.culture = rtl::OUString::createFromAscii(options.culture.c_str());
    host::Host host(hostOptions);
    std::unique_ptr<host::LoadedModule> module = LoadPlugin(host, options.culture);
    // LoadPlugin has already written the reason to standard error.
    if (!module)
        return 1;

    auto xPlugin = module->plugin();
    const auto version = xPlugin->getVersion();
    std::ostringstream out;
    out << "name: " << Utf8(xPlugin->getName()) << "\n"
              << "url: " << Utf8(xPlugin->getUrl()) << "\n"
              << "directory: " << Utf8(xPlugin->getDirectory()) << "\n"
              << "version: " << version.Major << "." << version.Minor << "." << version.Revision << "."
              << version.Build << "\n"
              << "registered: " << host.part<host::ApplicationState>().registeredModules.size() << "\n";
    // As the host shows them: through the plug-in's bundle, in the culture.
    const auto xCulture = host::CultureNamed(hostOptions.culture);
    // Without a bundle no string lines are printed, and ids that have no string are skipped.
    if (const auto xBundle = xPlugin->getResourceBundle(); xBundle.is())
        for (sal_uInt32 id : {104u, 105u, 106u, 107u, 108u, 109u, 113u, 114u, 115u})
            if (const auto xString = xBundle->getStringResourceById(id); xString.is())
                out << "string " << id << ": " << Utf8(xString->toStringWithCulture(xCulture)) << "\n";
    // Printing happens once, after every lookup has finished, so a throw during the lookups prints
    // nothing.
    cli::Print(out.str());
    return 0;
}

} // namespace tool
