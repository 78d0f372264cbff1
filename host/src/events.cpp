/*
 * Implements handler lists for plain and routed events, comparing UNO objects by identity through
 * their XInterface. Event keeps handlers in the order added and calls each with the argument
 * wrapped in a one-element sequence, copying the result back so handlers can change it.
 * RoutedEventCore keys each handler by the source it was added for; given a route of sources, it
 * calls each source's handlers in turn until the arguments are marked handled.
 */
#include "host/events.h"

#include <algorithm>

#include <com/sun/star/uno/RuntimeException.hpp>

namespace host {

using css::uno::Any;
using css::uno::Sequence;
using css::uno::UNO_QUERY;

bool SameObject(const Reference<XInterface>& a, const Reference<XInterface>& b)
{
    // Querying XInterface on both sides makes two references to different interfaces of one object
    // compare equal; two empty references are equal as well.
    Reference<XInterface> xA(a, UNO_QUERY);
    Reference<XInterface> xB(b, UNO_QUERY);
    return xA.get() == xB.get();
}

void SAL_CALL Event::addHandler(const Reference<ocs::XDelegate>& xHandler)
{
    // Empty handlers are ignored; adding the same handler twice makes it run twice.
    if (xHandler.is())
        m_handlers.push_back(xHandler);
}

void SAL_CALL Event::removeHandler(const Reference<ocs::XDelegate>& xHandler)
{
    // Only the first matching entry is removed.
    auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                           [&](const Reference<ocs::XDelegate>& x) { return SameObject(x, xHandler); });
    if (it != m_handlers.end())
        m_handlers.erase(it);
}

void Event::raise(Any& args)
{
    // Raising over a copy lets handlers add or remove handlers mid-raise; one removed during the
    // raise is still called this time.
    const std::vector<Reference<ocs::XDelegate>> handlers(m_handlers);
    Sequence<Any> arguments(&args, 1);
    for (const auto& xHandler : handlers)
        xHandler->invoke(arguments);
    // Changes the handlers made to the argument are passed back to the caller.
    args = arguments[0];
}

void RoutedEventCore::add(const Reference<XInterface>& xSource, const Reference<ocs::XDelegate>& xHandler)
{
    if (xHandler.is())
        m_handlers.emplace_back(Reference<XInterface>(xSource, UNO_QUERY), xHandler);
}

void RoutedEventCore::remove(const Reference<XInterface>& xSource, const Reference<ocs::XDelegate>& xHandler)
{
    auto it = std::find_if(m_handlers.begin(), m_handlers.end(), [&](const auto& entry) {
        return SameObject(entry.first, xSource) && SameObject(entry.second, xHandler);
    });
    if (it != m_handlers.end())
        m_handlers.erase(it);
}

std::size_t RoutedEventCore::handlerCount(const Reference<XInterface>& xSource) const
{
    return std::count_if(m_handlers.begin(), m_handlers.end(),
                         [&](const auto& entry) { return SameObject(entry.first, xSource); });
}

void RoutedEventCore::raise(const std::vector<Reference<XInterface>>& route, Any& args)
{
    // The argument must be RoutedEventArgs or a type derived from it, because handlers' edits are
    // read back through that struct.
    if (!cppu::UnoType<ocs::RoutedEventArgs>::get().isAssignableFrom(args.getValueType()))
        throw css::uno::RuntimeException("routed event raised with " + args.getValueTypeName());
    Sequence<Any> arguments(&args, 1);
    // Gives mutable access to the sequence's element, so each handler sees the edits made by the
    // ones before it.
    auto record = [&]() -> ocs::RoutedEventArgs& {
        return *static_cast<ocs::RoutedEventArgs*>(const_cast<void*>(arguments.getConstArray()[0].getValue()));
    };
    // A caller that left OriginalSource empty gets the first source on the route.
    if (!record().OriginalSource.is() && !route.empty())
        record().OriginalSource = route.front();
    const auto handlers(m_handlers);
    for (const auto& xSource : route)
    {
        for (const auto& entry : handlers)
        {
            if (!SameObject(entry.first, xSource))
                continue;
            // Source is set to the registered source before each handler runs.
            record().Source = entry.first;
            entry.second->invoke(arguments);
        }
        // IsHandled is checked only after all of one source's handlers. With route A, B, a handler
        // on A that sets it still lets the other handlers on A run, but none on B.
        if (record().IsHandled)
            break;
    }
    args = arguments[0];
}

} // namespace host
