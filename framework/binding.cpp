/*
 * Writes a resource's value into an attribute's setter, in the culture of the target's owner.
 * ResourceKind takes the resource's kind from the first type it lists, and OwnerCulture goes from
 * the setter to the accessor, then to the owner, then to its culture. ResourceValue::applyTo joins
 * the two, and CreateBinding builds a binding, refreshes it once, then subscribes refresh to the
 * owner's CultureChanged.
 */
#include "framework/binding.h"

#include <com/sun/star/lang/XTypeProvider.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>

#include <Orvik/Korvanta/Com/System/Globalization/XCultureSensitive.hpp>
#include <Orvik/Korvanta/Com/System/Resource/XImageResource.hpp>
#include <Orvik/Korvanta/Com/System/Resource/XStringResource.hpp>
#include <Orvik/Korvanta/Com/System/XEvent.hpp>

#include "framework/attribute_accessor.h"
#include "framework/delegate.h"

namespace Orvik { namespace Korvanta { namespace Com { namespace System { namespace Data {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;

namespace {

// The resource's kind: the first type it lists. A resource that lists none
// counts as a kind of its own and gives an empty value.
css::uno::Type ResourceKind(const Reference<Resource::XResource>& xResource)
{
    // A resource without XTypeProvider yields the empty type, which matches neither kind, so
    // applyTo writes an empty value for it.
    Reference<css::lang::XTypeProvider> xTypes(xResource, UNO_QUERY);
    if (!xTypes.is())
        return css::uno::Type();
    const css::uno::Sequence<css::uno::Type> types = xTypes->getTypes();
    // Only element 0 decides: a provider that lists XImageResource first is treated as an image
    // resource even if it also lists XStringResource.
    return types.getLength() > 0 ? types[0] : css::uno::Type();
}

Reference<Globalization::XCulture> OwnerCulture(const Reference<XSetter>& target)
{
    // If any step fails (the target is not an accessor, the owner is gone, or the owner is not
    // culture-sensitive), the culture is null, and null is passed to the resource as it is.
    Reference<XAttributeAccessor> xAccessor(target, UNO_QUERY);
    if (!xAccessor.is())
        return Reference<Globalization::XCulture>();
    Reference<Globalization::XCultureSensitive> xOwner(xAccessor->getOwner(), UNO_QUERY);
    if (!xOwner.is())
        return Reference<Globalization::XCulture>();
    return xOwner->getCulture();
}

} // namespace

Binding::SourceValue::~SourceValue() {}

void Binding::ResourceValue::applyTo(const Reference<XSetter>& target)
{
    const Reference<Resource::XResource> xResource = getResource();
    if (!xResource.is())
        throw css::uno::RuntimeException();
    const css::uno::Type kind = ResourceKind(xResource);

    Any value;
    const Reference<Globalization::XCulture> xCulture = OwnerCulture(target);

    if (kind == cppu::UnoType<Resource::XStringResource>::get())
    {
        Reference<Resource::XStringResource> xString(xResource, UNO_QUERY);
        if (!xString.is())
            throw css::uno::RuntimeException();
        value <<= xString->toStringWithCulture(xCulture);
    }
    else if (kind == cppu::UnoType<Resource::XImageResource>::get())
    {
        Reference<Resource::XImageResource> xImage(xResource, UNO_QUERY);
        if (!xImage.is())
            throw css::uno::RuntimeException();
        value <<= xImage->toImageSourceWithCulture(xCulture);
    }

    // For a resource of neither kind, value stays empty and is still written to the target.
    target->setValue(value);
}

Binding::RefResource::RefResource(const Reference<Resource::XResource>& xResource) : m_xResource(xResource) {}

Binding::RefResource::~RefResource() {}

Reference<Resource::XResource> Binding::RefResource::getResource() { return m_xResource; }

Binding::Binding(const Reference<XAttributeAccessor>& xAccessor, const Reference<Resource::XResource>& xResource)
    : m_xTarget(xAccessor, UNO_QUERY), m_pSource(new RefResource(xResource))
{
}

Binding::~Binding()
{
    // The binding alone owns m_pSource, which its constructor made with new.
    delete m_pSource;
    m_pSource = nullptr;
    m_xTarget.clear();
}

void SAL_CALL Binding::refresh() { m_pSource->applyTo(m_xTarget); }

Reference<XBinding> CreateBinding(const Reference<XAttributeAccessor>& xAccessor,
                                  const Reference<Resource::XResource>& xResource)
{
    if (!xAccessor.is())
        throw css::uno::RuntimeException("CreateBinding: no accessor to bind");
    // The owner is fetched before the binding exists. When it is gone or is not culture-sensitive,
    // the binding is applied once and never subscribed.
    const Reference<Globalization::XCultureSensitive> xOwner(xAccessor->getOwner(), UNO_QUERY);

    const Reference<XBinding> xBinding(detail::NewUnoObject<Binding>(xAccessor, xResource));
    if (!xBinding.is())
        throw css::uno::RuntimeException();

    // If this refresh raises, xBinding is the only reference, so the binding is freed as the
    // exception unwinds.
    xBinding->refresh();

    if (xOwner.is())
    {
        // No memory for the handler: the text stays as applied, without
        // following later culture changes.
        const Reference<XDelegate> xHandler = Delegate<void()>::create(xBinding, &XBinding::refresh);
        // If the handler or the event is null, the binding stays unsubscribed, and the returned
        // reference is then its only holder.
        const Reference<XEvent> xCultureChanged = xOwner->getCultureChanged();
        if (xHandler.is() && xCultureChanged.is())
            xCultureChanged->addHandler(xHandler);
    }
    return xBinding;
}

}}}}} // namespace Orvik::Korvanta::Com::System::Data
