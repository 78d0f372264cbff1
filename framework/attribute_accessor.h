#pragma once
// Generic read and write access to one string attribute of a host control
// (a tool bar's Caption; a menu or tool-bar control's Caption, Tooltip or
// Description). The control is reached through weak references only, so an
// accessor kept alive by a binding that hangs on the control's own
// CultureChanged event never keeps the control alive.

#include <new>
#include <utility>

#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/uno/Type.hxx>
#include <cppuhelper/implbase1.hxx>
#include <cppuhelper/weakref.hxx>
#include <rtl/alloc.h>
#include <rtl/ustring.hxx>

#include <Orvik/Korvanta/Com/System/Data/XAttributeAccessor.hpp>
#include <Orvik/Korvanta/Com/System/Data/XGetter.hpp>
#include <Orvik/Korvanta/Com/System/Data/XSetter.hpp>
#include <Orvik/Korvanta/Com/System/XDelegate.hpp>

#include "framework/delegate.h"

namespace Orvik { namespace Korvanta { namespace Com { namespace System { namespace Data {

namespace detail {

// A UNO object in the UNO allocator's memory, as the helpers' operator new
// would place it, but null instead of a construction into a failed
// allocation. A constructor's exception passes on after the memory is
// given back; the object frees itself when its last reference goes.
template <class T, typename... Args> T* NewUnoObject(Args&&... args)
{
    void* pMemory = rtl_allocateMemory(sizeof(T));
    if (pMemory == nullptr)
        return nullptr;
    try
    {
        return ::new (pMemory) T(std::forward<Args>(args)...);
    }
    catch (...)
    {
        rtl_freeMemory(pMemory);
        throw;
    }
}

} // namespace detail

// Reads the attribute through a delegate over the owner's getter.
class Getter : public cppu::WeakAggImplHelper1<XGetter>
{
public:
    template <class I>
    Getter(const css::uno::WeakReference<I>& xOwner, rtl::OUString (SAL_CALL I::*pfnGet)())
        : m_aValueType(cppu::UnoType<rtl::OUString>::get()),
          m_xDelegate(Delegate<rtl::OUString()>::create(xOwner, pfnGet))
    {
    }

    // XValueType
    css::uno::Type SAL_CALL getValueType() override;
    // XGetter: the attribute's current string; RuntimeException once the
    // owner is gone.
    css::uno::Any SAL_CALL getValue() override;

protected:
    ~Getter() override;

private:
    css::uno::Type m_aValueType;
    css::uno::Reference<XDelegate> m_xDelegate;
};

// Writes the attribute through a delegate over the owner's setter.
class Setter : public cppu::WeakAggImplHelper1<XSetter>
{
public:
    template <class I>
    Setter(const css::uno::WeakReference<I>& xOwner, void (SAL_CALL I::*pfnSet)(const rtl::OUString&))
        : m_aValueType(cppu::UnoType<rtl::OUString>::get()),
          m_xDelegate(Delegate<void(const rtl::OUString&)>::create(xOwner, pfnSet))
    {
    }

    // XValueType
    css::uno::Type SAL_CALL getValueType() override;
    // XSetter: value must hold a string; RuntimeException once the owner is
    // gone.
    void SAL_CALL setValue(const css::uno::Any& value) override;

protected:
    ~Setter() override;

private:
    css::uno::Type m_aValueType;
    css::uno::Reference<XDelegate> m_xDelegate;
};

// A Getter and a Setter over the same attribute, with the owner control.
class AttributeAccessor : public cppu::WeakAggImplHelper1<XAttributeAccessor>
{
public:
    // Raises RuntimeException (empty message) when the Getter or the Setter
    // cannot be allocated.
    template <class I>
    AttributeAccessor(const css::uno::WeakReference<I>& xOwner, rtl::OUString (SAL_CALL I::*pfnGet)(),
                      void (SAL_CALL I::*pfnSet)(const rtl::OUString&))
    {
        {
            css::uno::Reference<I> xCurrent(xOwner);
            m_xOwner = css::uno::Reference<css::uno::XInterface>(xCurrent, css::uno::UNO_QUERY);
        }
        m_xGetter = detail::NewUnoObject<Getter>(xOwner, pfnGet);
        m_xSetter = detail::NewUnoObject<Setter>(xOwner, pfnSet);
        if (!m_xGetter.is() || !m_xSetter.is())
            throw css::uno::RuntimeException();
    }

    // XValueType, for both the XGetter and the XSetter part.
    css::uno::Type SAL_CALL getValueType() override;
    // XGetter
    css::uno::Any SAL_CALL getValue() override;
    // XSetter: RuntimeException (empty message) on a read-only accessor.
    void SAL_CALL setValue(const css::uno::Any& value) override;
    // XAttributeAccessor
    sal_Bool SAL_CALL getIsReadOnly() override;
    // The owner control while it lives; null once it is gone.
    css::uno::Reference<css::uno::XInterface> SAL_CALL getOwner() override;

protected:
    ~AttributeAccessor() override;

private:
    css::uno::WeakReferenceHelper m_xOwner;
    css::uno::Reference<XGetter> m_xGetter;
    css::uno::Reference<XSetter> m_xSetter;
};

// A new accessor over the attribute of xOwner that pfnGet and pfnSet read
// and write; null when no memory is left for it.
template <class I>
css::uno::Reference<XAttributeAccessor> MakeAttributeAccessor(const css::uno::WeakReference<I>& xOwner,
                                                              rtl::OUString (SAL_CALL I::*pfnGet)(),
                                                              void (SAL_CALL I::*pfnSet)(const rtl::OUString&))
{
    return detail::NewUnoObject<AttributeAccessor>(xOwner, pfnGet, pfnSet);
}

}}}}} // namespace Orvik::Korvanta::Com::System::Data
