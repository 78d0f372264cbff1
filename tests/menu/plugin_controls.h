#pragma once
// What the plug-in put into the stand-in host's menus and tool bars, found
// from the host's side, and the texts the plug-in's bundle gives.

#include <rtl/ref.hxx>
#include <rtl/ustring.hxx>

#include "host/tool_controls.h"
#include "plugin/app.h"
#include "support/module_fixture.h"

namespace menu_test {

struct PluginControls
{
    rtl::Reference<host::ToolControlPopup> subMenu;
    sal_Int32 nSubMenuIndex = -2; // the index the sub-menu was asked for
    rtl::Reference<host::ToolControl> menuButton;
    sal_Int32 nMenuButtonIndex = -2;
    rtl::Reference<host::ToolBar> toolBar;
    rtl::Reference<host::ToolControl> toolBarButton;
    sal_Int32 nToolBarButtonIndex = -2;
};

PluginControls FindPluginControls(host::Host& host);

// String nId of the module's bundle in a culture.
rtl::OUString Text(CTarvenixApp& app, sal_uInt32 nId, const char* culture);

// Width and height of an icon the host handed out; 0 for none.
int IconSize(const css::uno::Reference<Orvik::Korvanta::Com::System::Drawing::Imaging::XImageSource>& xIcon);

// A host of the multi-language edition in that culture.
host::HostOptions MultiLanguageHost(const char* culture = "CHS");

} // namespace menu_test
