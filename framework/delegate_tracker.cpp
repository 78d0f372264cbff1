#include "delegate_tracker.h"

#include <algorithm>

#include "delegate.h"

namespace Orvik { namespace Korvanta { namespace Com { namespace System {

const css::uno::Reference<XDelegate>& DelegateTracker::track(const css::uno::Reference<XDelegate>& xDelegate)
{
    if (!xDelegate.is())
        return xDelegate;
    // Delegates the host has already let go need no disarming; forget
    // them so a long session does not pile them up.
    m_delegates.erase(std::remove_if(m_delegates.begin(), m_delegates.end(),
                                     [](const css::uno::WeakReference<XDelegate>& weak) {
                                         return !css::uno::Reference<XDelegate>(weak).is();
                                     }),
                      m_delegates.end());
    m_delegates.emplace_back(xDelegate);
    return xDelegate;
}

void DelegateTracker::disarmAll()
{
    for (const auto& weak : m_delegates)
    {
        css::uno::Reference<XDelegate> xDelegate(weak);
        if (auto* pDisarmable = dynamic_cast<Disarmable*>(xDelegate.get()))
            pDisarmable->disarm();
    }
    m_delegates.clear();
}

}}}} // namespace Orvik::Korvanta::Com::System
