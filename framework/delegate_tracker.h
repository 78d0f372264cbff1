#pragma once
// Remembers the delegates made over one plain object and disarms them when
// the object goes: the host may still hold them and raise their events.

#include <vector>

#include <com/sun/star/uno/Reference.hxx>
#include <cppuhelper/weakref.hxx>

#include <Orvik/Korvanta/Com/System/XDelegate.hpp>

namespace Orvik { namespace Korvanta { namespace Com { namespace System {

class DelegateTracker
{
public:
    DelegateTracker() = default;
    DelegateTracker(const DelegateTracker&) = delete;
    DelegateTracker& operator=(const DelegateTracker&) = delete;
    ~DelegateTracker() { disarmAll(); }

    // Returns its argument, so a call can wrap MakeDelegate.
    const css::uno::Reference<XDelegate>& track(const css::uno::Reference<XDelegate>& xDelegate);

    // Disarms every tracked delegate that is still alive.
    void disarmAll();

private:
    std::vector<css::uno::WeakReference<XDelegate>> m_delegates;
};

}}}} // namespace Orvik::Korvanta::Com::System
