#pragma once
// Capture of a selected page region: rendered by the host into a PNG file
// in the temporary folder, and the formula search on that file; and the
// copy of a page area to the clipboard.

#include <com/sun/star/uno/Reference.hxx>
#include <rtl/ustring.hxx>

#include <Orvik/Korvanta/Com/Document/XDocPage.hpp>
#include <Orvik/Korvanta/Com/Presentation/XVisual.hpp>
#include <Orvik/Korvanta/Com/System/Geometry/Rect.hpp>

// Renders the block region (page units, not negative) of the page at the
// screen's resolution, turned by rotation as the view shows it, onto white
// into a new PNG file, and sets path to its system path only when the
// host's save reports the file written. Without a temporary name, without
// an active document, or when the save fails, path keeps its value and
// nothing is left in the temporary folder.
void RenderRegionToPngFile(const css::uno::Reference<Orvik::Korvanta::Com::Document::XDocPage>& page,
                           const Orvik::Korvanta::Com::System::Geometry::Rect& region, double rotation,
                           rtl::OUString& path);

// Whether a page rotation counts as 90 or 270 degrees, within the geometry
// tolerance: a picture of a region then has its sides exchanged.
bool IsSidewaysRotation(double rotation);

// Searches the formula in the PNG file at path; a failure goes to the
// reader's log and to the user.
void RunSearch(const rtl::OUString& path);

// Has the host draw the page cell, turned by rotation (degrees), into a
// screen-compatible bitmap of the region (the cell's coordinates, 1/96
// inch) and puts the bitmap on the clipboard, owned by the main window.
// A bitmap with a side of 0 pixels or less is not made and the clipboard
// is left as it was; so it is when the clipboard cannot be opened.
void CopyRegionToClipboard(const Orvik::Korvanta::Com::System::Geometry::Rect& region,
                           const css::uno::Reference<Orvik::Korvanta::Com::Presentation::XVisual>& cell,
                           const double& rotation);
