#include "info.h"

#include <iostream>
#include <memory>
#include <string>

#include "host/application.h"
#include "host/module_loader.h"
#include "host/resources.h"
#include "load_plugin.h"

namespace tool {

namespace {

std::string Utf8(const rtl::OUString& text) { return rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8).getStr(); }

} // namespace

int Info()
{
    host::Host host(host::HostOptions{});
    std::unique_ptr<host::LoadedModule> module = LoadPlugin(host);
    if (!module)
        return 1;

    auto xPlugin = module->plugin();
    const auto version = xPlugin->getVersion();
    std::cout << "name: " << Utf8(xPlugin->getName()) << "\n"
              << "url: " << Utf8(xPlugin->getUrl()) << "\n"
              << "directory: " << Utf8(xPlugin->getDirectory()) << "\n"
              << "version: " << version.Major << "." << version.Minor << "." << version.Revision << "."
              << version.Build << "\n"
              << "registered: " << host.part<host::ApplicationState>().registeredModules.size() << "\n";
    auto* pBundle = dynamic_cast<host::ResourceBundle*>(xPlugin->getResourceBundle().get());
    if (pBundle != nullptr)
        for (sal_uInt32 id : {104u, 105u, 106u, 107u, 108u, 109u, 113u, 114u, 115u})
            std::cout << "string " << id << ": " << Utf8(host::BundleString(pBundle->files(), id, "CHS")) << "\n";
    return 0;
}

} // namespace tool
