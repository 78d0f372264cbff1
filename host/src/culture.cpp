/*
 * Shares one culture object per name across the process, and keeps a current culture that raises a
 * change event when a different object replaces it.
 */
#include "host/culture.h"

#include <map>
#include <mutex>

namespace host {

Reference<glob::XCulture> CultureNamed(const rtl::OUString& name)
{
    static std::mutex mutex;
    static std::map<rtl::OUString, Reference<glob::XCulture>> cultures;
    std::lock_guard<std::mutex> lock(mutex);
    // operator[] inserts an empty reference for a new name, and the check below fills it, so a
    // repeated name returns the same object.
    auto& xCulture = cultures[name];
    if (!xCulture.is())
        xCulture = new Culture(name);
    return xCulture;
}

rtl::OUString CultureName(const Reference<glob::XCulture>& xCulture)
{
    return xCulture.is() ? xCulture->getName() : rtl::OUString();
}

CultureState::CultureState(const rtl::OUString& name) : m_xCulture(CultureNamed(name)), m_xChanged(new Event) {}

void CultureState::set(const Reference<glob::XCulture>& xCulture)
{
    // Setting the same object again raises no event.
    if (SameObject(xCulture, m_xCulture))
        return;
    m_xCulture = xCulture;
    ocs::EventArgs args;
    m_xChanged->raise(args);
}

} // namespace host
