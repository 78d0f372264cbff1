#include "delegate_tracker.h"

#include "delegate.h"

namespace Orvik { namespace Korvanta { namespace Com { namespace System {

const css::uno::Reference<XDelegate>& DelegateTracker::track(const css::uno::Reference<XDelegate>& xDelegate)
{
    if (xDelegate.is())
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
