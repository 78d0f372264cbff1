#pragma once
// The CustomWidget service: a widget that its owner draws through
// CustomDrawBackground. It is made as a child of its parent element, lies
// over the whole of whatever element holds it, and paints in that
// element's coordinates (a page's, on a page).

#include <Orvik/Korvanta/Com/Presentation/Widgets/XCustomWidget.hpp>

#include "host/visual.h"

namespace host {

class CustomWidget : public UIElementObject<pres::Widgets::XCustomWidget>
{
public:
    geo::Rect bounds() const override;
};

} // namespace host
