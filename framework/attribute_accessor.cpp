/*
 * Getter and Setter each hold a delegate over one member of the owner, reached through a weak
 * reference, and turn getValue or setValue into an invoke with an empty or a one-element sequence.
 * AttributeAccessor forwards to the pair, and it counts as read-only when it has no Setter.
 */
#include "framework/attribute_accessor.h"

namespace Orvik { namespace Korvanta { namespace Com { namespace System { namespace Data {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::Type;
using css::uno::XInterface;

Getter::~Getter() {}

Type SAL_CALL Getter::getValueType() { return m_aValueType; }

Any SAL_CALL Getter::getValue()
{
    // m_xDelegate is null when Delegate::create found no memory during construction, so the check
    // raises here instead of calling through null.
    if (!m_xDelegate.is())
        throw css::uno::RuntimeException("Getter: no memory was left for its delegate");
    Sequence<Any> noArguments;
    return m_xDelegate->invoke(noArguments);
}

Setter::~Setter() {}

Type SAL_CALL Setter::getValueType() { return m_aValueType; }

void SAL_CALL Setter::setValue(const Any& value)
{
    if (!m_xDelegate.is())
        throw css::uno::RuntimeException("Setter: no memory was left for its delegate");
    // The sequence holds a copy of value; the string-setter call reads its first element and
    // raises unless it holds a string.
    Sequence<Any> arguments(&value, 1);
    m_xDelegate->invoke(arguments);
}

AttributeAccessor::~AttributeAccessor()
{
    m_xSetter.clear();
    m_xGetter.clear();
    m_xOwner.clear();
}

Type SAL_CALL AttributeAccessor::getValueType() { return m_xGetter->getValueType(); }

Any SAL_CALL AttributeAccessor::getValue() { return m_xGetter->getValue(); }

void SAL_CALL AttributeAccessor::setValue(const Any& value)
{
    if (static_cast<XAttributeAccessor*>(this)->getIsReadOnly())
        throw css::uno::RuntimeException();
    m_xSetter->setValue(value);
}

sal_Bool SAL_CALL AttributeAccessor::getIsReadOnly() { return !m_xSetter.is(); }

Reference<XInterface> SAL_CALL AttributeAccessor::getOwner() { return m_xOwner.get(); }

}}}}} // namespace Orvik::Korvanta::Com::System::Data
