#pragma once
// The ResourceBundle service: the Windows resources of module files (read
// through the platform layer), merged into one bundle. Strings are looked
// up in the language of the culture asked for, falling back to CHS.

#include <memory>
#include <string>
#include <vector>

#include <cppuhelper/implbase1.hxx>

#include <Orvik/Korvanta/Com/System/Drawing/Imaging/XImageSource.hpp>
#include <Orvik/Korvanta/Com/System/Input/XCursor.hpp>
#include <Orvik/Korvanta/Com/System/Resource/XResourceBundle.hpp>
#include <platform/resource_file.h>

#include "host/host.h"

namespace host {

namespace res = Orvik::Korvanta::Com::System::Resource;

// The Windows language of a culture name (CHS 2052, CHT 1028, ENU 1033,
// JPN 1041); CHS for null or an unknown name.
WORD CultureLanguage(const rtl::OUString& cultureName);

using ResourceFiles = std::vector<std::shared_ptr<const platform::ResourceFile>>;

// An icon image as handed out by an image resource.
class ImageSource : public cppu::WeakImplHelper1<Orvik::Korvanta::Com::System::Drawing::Imaging::XImageSource>
{
public:
    explicit ImageSource(platform::IconImage image) : m_image(std::move(image)) {}
    const platform::IconImage& image() const { return m_image; }

private:
    platform::IconImage m_image;
};

class Cursor : public cppu::WeakImplHelper1<Orvik::Korvanta::Com::System::Input::XCursor>
{
public:
    Cursor(WORD id, platform::CursorImage image) : m_id(id), m_image(std::move(image)) {}
    WORD id() const { return m_id; }
    const platform::CursorImage& image() const { return m_image; }

private:
    WORD m_id;
    platform::CursorImage m_image;
};

class ResourceBundle : public cppu::WeakImplHelper1<res::XResourceBundle>
{
public:
    explicit ResourceBundle(std::shared_ptr<const platform::ResourceFile> file);

    void SAL_CALL merge(const Reference<res::XResourceBundle>& xResourceBundle) override;
    Reference<res::XResource> SAL_CALL getResourceById(sal_uInt32 nId) override;
    Reference<res::XStringResource> SAL_CALL getStringResourceById(sal_uInt32 nId) override;
    Reference<res::XImageResource> SAL_CALL getImageResourceById(sal_uInt32 nId) override;
    Reference<res::XCursorResource> SAL_CALL getCursorResourceById(sal_uInt32 nId) override;

    const ResourceFiles& files() const { return m_files; }

private:
    ResourceFiles m_files;
};

// Libraries the ResourceBundle service could not read. It makes an empty
// bundle of each, as a host takes a library without resources, and notes
// here what went wrong, for the program to report: a plug-in whose
// start-up then misses a resource cannot say which library it was.
struct UnreadableResources
{
    explicit UnreadableResources(Host&) {}
    struct Library
    {
        std::string path;
        std::string problem; // "no resources in PATH: why"
    };
    std::vector<Library> libraries;
};

// The text of string nId in a culture, as the bundle's string resources
// give it; empty when no file has it.
rtl::OUString BundleString(const ResourceFiles& files, sal_uInt32 nId, const rtl::OUString& cultureName);

} // namespace host
