#pragma once
// The stand-in host's events. Handlers are XDelegates; raising hands each
// of them one sequence whose first element is the argument record, and the
// record as the last handler left it comes back to the raiser. A handler
// may add or remove handlers, itself included, while its event is raised:
// each raise works on the handlers present when it began.

#include <utility>
#include <vector>

#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/Sequence.hxx>
#include <cppuhelper/implbase1.hxx>

#include <Orvik/Korvanta/Com/System/RoutedEventArgs.hpp>
#include <Orvik/Korvanta/Com/System/XBubbleEvent.hpp>
#include <Orvik/Korvanta/Com/System/XDelegate.hpp>
#include <Orvik/Korvanta/Com/System/XEvent.hpp>
#include <Orvik/Korvanta/Com/System/XTunnelEvent.hpp>

namespace host {

namespace ocs = Orvik::Korvanta::Com::System;
using css::uno::Reference;
using css::uno::XInterface;

// The same UNO object, whatever interfaces the two references show.
bool SameObject(const Reference<XInterface>& a, const Reference<XInterface>& b);

class Event : public cppu::WeakImplHelper1<ocs::XEvent>
{
public:
    void SAL_CALL addHandler(const Reference<ocs::XDelegate>& xHandler) override;
    void SAL_CALL removeHandler(const Reference<ocs::XDelegate>& xHandler) override;

    // Raises the event; args holds the record as the handlers left it.
    void raise(css::uno::Any& args);

    template <typename T> T raise(const T& record)
    {
        css::uno::Any args(record);
        raise(args);
        T result;
        args >>= result;
        return result;
    }

    std::size_t handlerCount() const { return m_handlers.size(); }
    const std::vector<Reference<ocs::XDelegate>>& handlers() const { return m_handlers; }
    void clear() { m_handlers.clear(); }

private:
    std::vector<Reference<ocs::XDelegate>> m_handlers;
};

// A routed event: handlers are added per source object. A raise walks a
// route of sources in order (innermost first for bubbling, outermost first
// for tunnelling), sets Source to each source as its handlers run, and
// stops after the source at which a handler set IsHandled.
class RoutedEventCore
{
public:
    void add(const Reference<XInterface>& xSource, const Reference<ocs::XDelegate>& xHandler);
    void remove(const Reference<XInterface>& xSource, const Reference<ocs::XDelegate>& xHandler);
    // args must hold a struct derived from RoutedEventArgs.
    void raise(const std::vector<Reference<XInterface>>& route, css::uno::Any& args);

    std::size_t handlerCount() const { return m_handlers.size(); }
    std::size_t handlerCount(const Reference<XInterface>& xSource) const;
    void clear() { m_handlers.clear(); }

private:
    std::vector<std::pair<Reference<XInterface>, Reference<ocs::XDelegate>>> m_handlers;
};

template <class I> class RoutedEvent : public cppu::WeakImplHelper1<I>
{
public:
    void SAL_CALL addHandler(const Reference<XInterface>& xSource, const Reference<ocs::XDelegate>& xHandler) override
    {
        m_core.add(xSource, xHandler);
    }
    void SAL_CALL removeHandler(const Reference<XInterface>& xSource, const Reference<ocs::XDelegate>& xHandler) override
    {
        m_core.remove(xSource, xHandler);
    }

    void raise(const std::vector<Reference<XInterface>>& route, css::uno::Any& args) { m_core.raise(route, args); }

    template <typename T> T raise(const std::vector<Reference<XInterface>>& route, const T& record)
    {
        css::uno::Any args(record);
        m_core.raise(route, args);
        T result;
        args >>= result;
        return result;
    }

    std::size_t handlerCount() const { return m_core.handlerCount(); }
    std::size_t handlerCount(const Reference<XInterface>& xSource) const { return m_core.handlerCount(xSource); }
    void clear() { m_core.clear(); }

private:
    RoutedEventCore m_core;
};

using BubbleEvent = RoutedEvent<ocs::XBubbleEvent>;
using TunnelEvent = RoutedEvent<ocs::XTunnelEvent>;

} // namespace host
