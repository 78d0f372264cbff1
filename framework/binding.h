#pragma once
// Binding: ties a writable target (an attribute accessor) to one resource
// of the plug-in's bundle and, on every refresh, writes the resource's
// value in the culture of the target's owner control into the target.
// CreateBinding applies a binding at once and again at every CultureChanged
// of the owner, so captions and tool tips follow the host's language.
//
// Once subscribed: the owner's CultureChanged holds the refresh delegate,
// the delegate holds the binding, the binding holds its accessor, and the
// accessor holds the owner only weakly. No cycle; the chain ends with the
// control.

#include <com/sun/star/uno/Reference.hxx>
#include <cppuhelper/implbase1.hxx>

#include <Orvik/Korvanta/Com/System/Data/XAttributeAccessor.hpp>
#include <Orvik/Korvanta/Com/System/Data/XBinding.hpp>
#include <Orvik/Korvanta/Com/System/Data/XSetter.hpp>
#include <Orvik/Korvanta/Com/System/Resource/XResource.hpp>

namespace Orvik { namespace Korvanta { namespace Com { namespace System { namespace Data {

class Binding : public cppu::WeakAggImplHelper1<XBinding>
{
public:
    // Where a binding's value comes from.
    class SourceValue
    {
    public:
        virtual ~SourceValue();
        // Writes the source's current value into target.
        virtual void applyTo(const css::uno::Reference<XSetter>& target) = 0;
    };

    // A value read from a resource: a string resource gives its text, an
    // image resource its image source, each in the culture of the target's
    // owner (null when there is none); a resource of another kind gives an
    // empty value. RuntimeException (empty message) for a null resource or
    // one that lacks the interface of its kind.
    class ResourceValue : public SourceValue
    {
    public:
        void applyTo(const css::uno::Reference<XSetter>& target) override;
        virtual css::uno::Reference<Resource::XResource> getResource() = 0;
    };

    class RefResource : public ResourceValue
    {
    public:
        explicit RefResource(const css::uno::Reference<Resource::XResource>& xResource);
        ~RefResource() override;
        css::uno::Reference<Resource::XResource> getResource() override;

    private:
        css::uno::Reference<Resource::XResource> m_xResource;
    };

    // Applies nothing yet.
    Binding(const css::uno::Reference<XAttributeAccessor>& xAccessor,
            const css::uno::Reference<Resource::XResource>& xResource);

    // XBinding: whatever the source or the target raises passes on.
    void SAL_CALL refresh() override;

protected:
    ~Binding() override;

private:
    css::uno::Reference<XSetter> m_xTarget;
    SourceValue* m_pSource;
};

// Makes a binding of xAccessor to xResource, refreshes it once and, when
// the accessor's owner is culture-sensitive, refreshes it at every
// CultureChanged of the owner; the event keeps it alive, whether or not the
// caller keeps the result. An exception of the first refresh leaves before
// anything is subscribed. RuntimeException (empty message) when no memory
// is left for the binding, and with a message when xAccessor is null.
css::uno::Reference<XBinding> CreateBinding(const css::uno::Reference<XAttributeAccessor>& xAccessor,
                                            const css::uno::Reference<Resource::XResource>& xResource);

}}}}} // namespace Orvik::Korvanta::Com::System::Data
