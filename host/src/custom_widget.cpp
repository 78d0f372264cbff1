/*
 * Registers the CustomWidget service, which creates a widget as a child of a given element of this
 * host; the widget then reports its parent's bounds as its own.
 */
#include "host/custom_widget.h"

namespace host {

namespace {

void Install(Host& host)
{
    host.addService("Orvik.Korvanta.Com.Presentation.Widgets.CustomWidget",
                    [](Host&, const Sequence<Any>& args) -> Reference<XInterface> {
                        Reference<pres::XUIElement> xParent;
                        // The service needs exactly one argument, an XUIElement that is a node of
                        // this host; anything else raises.
                        if (args.getLength() != 1 || !(args[0] >>= xParent) || AsVisualNode(xParent) == nullptr)
                            throw css::uno::RuntimeException("CustomWidget takes a parent element of this host");
                        rtl::Reference<CustomWidget> xWidget(new CustomWidget);
                        // The parent's child list takes a reference, and that reference keeps the
                        // widget alive after xWidget goes out of scope.
                        AsVisualNode(xParent)->appendChild(static_cast<pres::XVisual*>(xWidget.get()));
                        return static_cast<cppu::OWeakObject*>(xWidget.get());
                    });
}

HostComponent component(&Install);

} // namespace

geo::Rect CustomWidget::bounds() const
{
    const VisualNode* pParent = parentNode();
    return pParent ? pParent->bounds() : geo::Rect();
}

} // namespace host
