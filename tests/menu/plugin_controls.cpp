/*
 * Finds the controls a plug-in added to the host, looking from the host's side, and reads bundle
 * strings and icon sizes so tests can compare them. FindPluginControls takes a popup from the
 * host's plug-in menu, then the first child of that sub-menu, then the first child of the last
 * tool bar. Any part it cannot find keeps its default: an empty reference, or -2 for an index.
 * Tests can therefore check is() or the index to tell a missing control from a found one.
 */
#include "menu/plugin_controls.h"

#include "host/culture.h"
#include "host/resources.h"

namespace menu_test {

using rtl::OUString;

PluginControls FindPluginControls(host::Host& host)
{
    PluginControls found;
    // Every child carrying a popup overwrites the previous one, so when there are several the last
    // one is kept.
    if (auto xHostMenu = host::PluginHostMenu(host); xHostMenu.is())
        for (const auto& item : xHostMenu->children().items())
            if (item.popup.is())
            {
                found.subMenu = item.popup;
                found.nSubMenuIndex = item.nRequestedIndex;
            }
    // Only the first child of the chosen sub-menu is recorded; an empty sub-menu leaves menuButton
    // empty and its index at -2.
    if (found.subMenu.is() && !found.subMenu->children().items().empty())
    {
        found.menuButton = found.subMenu->children().items().front().button;
        found.nMenuButtonIndex = found.subMenu->children().items().front().nRequestedIndex;
    }
    if (!host::ToolBars(host).empty())
    {
        // Only the last tool bar is looked at; the emptiness check before it keeps back() off an
        // empty list.
        found.toolBar = host::ToolBars(host).back();
        if (!found.toolBar->children().items().empty())
        {
            found.toolBarButton = found.toolBar->children().items().front().button;
            found.nToolBarButtonIndex = found.toolBar->children().items().front().nRequestedIndex;
        }
    }
    return found;
}

OUString Text(CTarvenixApp& app, sal_uInt32 nId, const char* culture)
{
    return app.GetAppBundle()->getStringResourceById(nId)->toStringWithCulture(
        host::CultureNamed(OUString::createFromAscii(culture)));
}

int IconSize(const css::uno::Reference<Orvik::Korvanta::Com::System::Drawing::Imaging::XImageSource>& xIcon)
{
    auto* pImage = dynamic_cast<host::ImageSource*>(xIcon.get());
    if (pImage == nullptr)
        return 0;
    // A control that is not a host::ImageSource gives 0 and a non-square image gives -1, so 16x16
    // gives 16 while 24x16 gives -1.
    return pImage->image().width == pImage->image().height ? pImage->image().width : -1;
}

host::HostOptions MultiLanguageHost(const char* culture)
{
    host::HostOptions options;
    options.applicationName = "Orvik Reader ML";
    options.culture = OUString::createFromAscii(culture);
    return options;
}

} // namespace menu_test
