#pragma once
// Delegate<Signature>: the plug-in's XDelegate object. The host raises its
// events by invoking delegates; a delegate turns the argument sequence into
// a call of one bound method: a member function of a plain object, or of a
// UNO interface held by a counted or by a weak reference.

#include <new>
#include <type_traits>
#include <utility>

#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/uno/Sequence.hxx>
#include <cppuhelper/implbase1.hxx>
#include <cppuhelper/weakref.hxx>
#include <rtl/alloc.h>
#include <rtl/ustring.hxx>

#include <Orvik/Korvanta/Com/System/XDelegate.hpp>

namespace Orvik { namespace Korvanta { namespace Com { namespace System {

// Lets the owner of a bound object drop the method of every delegate made
// over it before the object goes, so that a host that still holds the
// delegate calls nothing.
class Disarmable
{
public:
    virtual void disarm() = 0;

protected:
    ~Disarmable() = default;
};

namespace detail {

// How invoke() moves between the argument sequence and the method, one
// specialisation per kind of signature.
template <typename Signature> struct DelegateCall;

// Event handler: the bound member works on the value inside the caller's
// sequence, so what it writes there (IsHandled, Cursor, ...) goes back to
// the host through the [inout] argument.
template <typename A> struct DelegateCall<void(A&)>
{
    template <typename Method>
    static css::uno::Any call(Method& method, css::uno::Sequence<css::uno::Any>& arguments)
    {
        css::uno::Any result;
        method.invoke(*static_cast<A*>(firstArgument(arguments, cppu::UnoType<A>::get())));
        return result;
    }

    // The caller's storage, not separated from other holders of the sequence.
    static void* firstArgument(css::uno::Sequence<css::uno::Any>& arguments, const css::uno::Type& type)
    {
        if (arguments.getLength() < 1)
            throw css::uno::RuntimeException("Delegate: no event argument");
        const css::uno::Any& arg = arguments.getConstArray()[0];
        if (!type.isAssignableFrom(arg.getValueType()))
            throw css::uno::RuntimeException("Delegate: event argument of type "
                                             + arg.getValueTypeName() + ", expected "
                                             + type.getTypeName());
        return const_cast<void*>(arg.getValue());
    }
};

// String setter: the first element as a string.
template <> struct DelegateCall<void(const rtl::OUString&)>
{
    template <typename Method>
    static css::uno::Any call(Method& method, css::uno::Sequence<css::uno::Any>& arguments)
    {
        css::uno::Any result;
        rtl::OUString* value = static_cast<rtl::OUString*>(DelegateCall<void(rtl::OUString&)>::firstArgument(
            arguments, cppu::UnoType<rtl::OUString>::get()));
        method.invoke(*value);
        return result;
    }
};

// String getter: arguments ignored, the string comes back in the any.
template <> struct DelegateCall<rtl::OUString()>
{
    template <typename Method>
    static css::uno::Any call(Method& method, css::uno::Sequence<css::uno::Any>&)
    {
        return css::uno::Any(method.invoke());
    }
};

// Notification: arguments ignored, nothing comes back.
template <> struct DelegateCall<void()>
{
    template <typename Method>
    static css::uno::Any call(Method& method, css::uno::Sequence<css::uno::Any>&)
    {
        css::uno::Any result;
        method.invoke();
        return result;
    }
};

} // namespace detail

template <typename Signature> class Delegate;

template <typename R, typename... Args>
class Delegate<R(Args...)> : public cppu::WeakAggImplHelper1<XDelegate>, public Disarmable
{
public:
    // One bound callable. Its only state is its target and its member.
    class Method
    {
    public:
        virtual ~Method() {}
        virtual Method* clone() const = 0;
        virtual R invoke(Args... args) = 0;
    };

    // A member function of a plain object that the delegate neither owns
    // nor counts.
    template <class C> class ObjectMethod : public Method
    {
    public:
        typedef R (C::*Member)(Args...);
        ObjectMethod(C* pObject, Member pfnMember) : m_pObject(pObject), m_pfnMember(pfnMember) {}
        Method* clone() const override { return new ObjectMethod(m_pObject, m_pfnMember); }
        R invoke(Args... args) override { return (m_pObject->*m_pfnMember)(std::forward<Args>(args)...); }

    private:
        C* m_pObject;
        Member m_pfnMember;
    };

    // A member function of a UNO interface that the delegate keeps alive.
    template <class I> class ReferenceMethod : public Method
    {
    public:
        typedef R (SAL_CALL I::*Member)(Args...);
        ReferenceMethod(const css::uno::Reference<I>& xTarget, Member pfnMember)
            : m_xTarget(xTarget), m_pfnMember(pfnMember) {}
        Method* clone() const override { return new ReferenceMethod(m_xTarget, m_pfnMember); }
        R invoke(Args... args) override { return (m_xTarget.get()->*m_pfnMember)(std::forward<Args>(args)...); }

    private:
        css::uno::Reference<I> m_xTarget;
        Member m_pfnMember;
    };

    // A member function of a UNO interface that may go away at any time;
    // calling it then raises instead of reaching a dead object.
    template <class I> class WeakReferenceMethod : public Method
    {
    public:
        typedef R (SAL_CALL I::*Member)(Args...);
        WeakReferenceMethod(const css::uno::WeakReference<I>& xTarget, Member pfnMember)
            : m_xTarget(xTarget), m_pfnMember(pfnMember) {}
        Method* clone() const override { return new WeakReferenceMethod(m_xTarget, m_pfnMember); }
        R invoke(Args... args) override
        {
            css::uno::Reference<I> xTarget(m_xTarget);
            if (!xTarget.is())
                throw css::uno::RuntimeException();
            return (xTarget.get()->*m_pfnMember)(std::forward<Args>(args)...);
        }

    private:
        css::uno::WeakReference<I> m_xTarget;
        Member m_pfnMember;
    };

    template <class C>
    Delegate(C* pObject, R (C::*pfnMember)(Args...))
        : m_pMethod(new ObjectMethod<C>(pObject, pfnMember)) {}

    template <class I>
    Delegate(const css::uno::WeakReference<I>& xTarget, R (SAL_CALL I::*pfnMember)(Args...))
        : m_pMethod(new WeakReferenceMethod<I>(xTarget, pfnMember)) {}

    template <class I>
    Delegate(const css::uno::Reference<I>& xTarget, R (SAL_CALL I::*pfnMember)(Args...))
        : m_pMethod(new ReferenceMethod<I>(xTarget, pfnMember)) {}

    ~Delegate() override
    {
        delete m_pMethod;
        m_pMethod = nullptr;
    }

    // XDelegate
    sal_Bool SAL_CALL isEmpty() override { return m_pMethod == nullptr; }

    css::uno::Any SAL_CALL invoke(css::uno::Sequence<css::uno::Any>& arguments) override
    {
        if (m_pMethod == nullptr)
            return css::uno::Any();
        return detail::DelegateCall<R(Args...)>::call(*m_pMethod, arguments);
    }

    // Disarmable: from now on the delegate is empty and invoke does nothing.
    void disarm() override
    {
        delete m_pMethod;
        m_pMethod = nullptr;
    }

    // Makes a delegate in the UNO allocator's memory, as the base's operator
    // new would, but returns null instead of constructing into a failed
    // allocation. The constructor's exception passes on after the memory is
    // given back.
    template <typename... CtorArgs>
    static css::uno::Reference<XDelegate> create(CtorArgs&&... ctorArgs)
    {
        void* pMemory = rtl_allocateMemory(sizeof(Delegate));
        if (pMemory == nullptr)
            return css::uno::Reference<XDelegate>();
        Delegate* pDelegate;
        try
        {
            pDelegate = ::new (pMemory) Delegate(std::forward<CtorArgs>(ctorArgs)...);
        }
        catch (...)
        {
            rtl_freeMemory(pMemory);
            throw;
        }
        return css::uno::Reference<XDelegate>(static_cast<XDelegate*>(pDelegate));
    }

private:
    Method* m_pMethod;
};

// A new event-handler delegate over a member function of a plain object;
// null when no memory is left for it. Every call makes another delegate.
template <class C, class A>
css::uno::Reference<XDelegate> MakeDelegate(C* pObject, void (C::*pfnMember)(A&))
{
    return Delegate<void(A&)>::create(pObject, pfnMember);
}

}}}} // namespace Orvik::Korvanta::Com::System
