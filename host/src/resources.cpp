/*
 * Provides the resource-bundle service and the string, image and cursor resources it hands out. A
 * bundle opens the file at a host path. When that fails, it notes the file in the
 * UnreadableResources part, which module loading reads when it reports a failure, and uses an
 * empty file instead. Bundles merge by appending files, and lookups search the files in order, so
 * earlier files win. Strings are read in the requested culture's language, falling back to CHS,
 * and images are chosen by size from an icon group.
 */
#include "host/resources.h"

#include <cmath>

#include <com/sun/star/lang/XTypeProvider.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <cppuhelper/implbase2.hxx>

#include <Orvik/Korvanta/Com/System/Geometry/Size.hpp>
#include <Orvik/Korvanta/Com/System/Resource/XCursorResource.hpp>
#include <Orvik/Korvanta/Com/System/Resource/XImageResource.hpp>
#include <Orvik/Korvanta/Com/System/Resource/XStringResource.hpp>

#include "host/application.h"

namespace host {

using Orvik::Korvanta::Com::System::Drawing::Imaging::XImageSource;
using Orvik::Korvanta::Com::System::Geometry::Size;
using Orvik::Korvanta::Com::System::Input::XCursor;
using rtl::OUString;

namespace {

const WORD kChs = 2052;

// Each resource lists its kind first among its types: bindings read the
// kind from there.
template <class Kind> class KindFirst : public cppu::WeakImplHelper1<Kind>
{
public:
    Sequence<css::uno::Type> SAL_CALL getTypes() override
    {
        // The result is one entry longer than the helper's list: Kind at index 0, then every type
        // the helper lists, in its order.
        Sequence<css::uno::Type> base = cppu::WeakImplHelper1<Kind>::getTypes();
        Sequence<css::uno::Type> types(base.getLength() + 1);
        types[0] = cppu::UnoType<Kind>::get();
        for (sal_Int32 i = 0; i < base.getLength(); ++i)
            types[i + 1] = base[i];
        return types;
    }
};

class StringResource : public KindFirst<res::XStringResource>
{
public:
    StringResource(ResourceFiles files, sal_uInt32 nId) : m_files(std::move(files)), m_nId(nId) {}
    OUString SAL_CALL toString() override { return BundleString(m_files, m_nId, "CHS"); }
    OUString SAL_CALL toStringWithCulture(const Reference<glob::XCulture>& xCulture) override
    {
        // Looks up the text by the culture's name through BundleString, so a missing language
        // falls back to CHS.
        return BundleString(m_files, m_nId, CultureName(xCulture));
    }

private:
    ResourceFiles m_files;
    sal_uInt32 m_nId;
};

std::optional<std::vector<platform::IconImage>> FindIconGroup(const ResourceFiles& files, sal_uInt32 nId)
{
    // The first file that has the group wins; the id is cut to 16 bits, so 0x10005 looks up group
    // 5.
    for (const auto& file : files)
        if (auto images = file->iconGroup(static_cast<WORD>(nId)))
            return images;
    return std::nullopt;
}

class ImageResource : public KindFirst<res::XImageResource>
{
public:
    explicit ImageResource(std::vector<platform::IconImage> images) : m_images(std::move(images)) {}

    // Uses the first image; the bundle makes this resource only over a non-empty group.
    Reference<XImageSource> SAL_CALL toImageSource() override { return make(m_images.front()); }
    Reference<XImageSource> SAL_CALL toImageSourceWithCulture(const Reference<glob::XCulture>&) override
    {
        return toImageSource();
    }
    Reference<XImageSource> SAL_CALL toImageSourceBestFitSize(const Size& szImage) override
    {
        // The image nearest in size; between two as near, the larger.
        const platform::IconImage* pBest = &m_images.front();
        // The distance adds the width and height gaps. Example: 16x16 and 32x32 images asked for
        // 24x24 are both 16 away, so the wider 32x32 wins.
        auto distance = [&](const platform::IconImage& image) {
            return std::abs(image.width - szImage.Width) + std::abs(image.height - szImage.Height);
        };
        for (const auto& image : m_images)
            if (distance(image) < distance(*pBest) || (distance(image) == distance(*pBest) && image.width > pBest->width))
                pBest = &image;
        return make(*pBest);
    }
    Reference<XImageSource> SAL_CALL toImageSourceBestFitSizeWithCulture(const Size& szImage,
                                                                        const Reference<glob::XCulture>&) override
    {
        return toImageSourceBestFitSize(szImage);
    }

private:
    static Reference<XImageSource> make(const platform::IconImage& image) { return new ImageSource(image); }
    std::vector<platform::IconImage> m_images;
};

class CursorResource : public KindFirst<res::XCursorResource>
{
public:
    CursorResource(WORD id, platform::CursorImage image) : m_id(id), m_image(std::move(image)) {}
    // Each call makes a new cursor object from the stored id and image.
    Reference<XCursor> SAL_CALL toCursor() override { return new Cursor(m_id, m_image); }

private:
    WORD m_id;
    platform::CursorImage m_image;
};

void Install(Host& host)
{
    host.addService("Orvik.Korvanta.Com.System.Resource.ResourceBundle",
                    [](Host& h, const Sequence<Any>& args) -> Reference<XInterface> {
                        OUString strPath;
                        // Exactly one argument, a string path, is needed; anything else makes
                        // creation fail.
                        if (args.getLength() != 1 || !(args[0] >>= strPath))
                            throw css::uno::RuntimeException("ResourceBundle takes one path argument");
                        std::string error;
                        // The path goes through resolvePath, so a relative one with backslashes is
                        // taken under the host's folder.
                        const std::string path = h.resolvePath(strPath);
                        auto file = platform::ResourceFile::open(path, &error);
                        if (!file)
                        {
                            // A host takes a library without resources as an empty
                            // bundle; the error names the file first.
                            h.part<UnreadableResources>().libraries.push_back({path, "no resources in " + error});
                            file = platform::ResourceFile::fromRes({});
                        }
                        return static_cast<cppu::OWeakObject*>(
                            new ResourceBundle(std::make_shared<const platform::ResourceFile>(std::move(*file))));
                    });
}

HostComponent component(&Install);

} // namespace

WORD CultureLanguage(const OUString& cultureName)
{
    if (cultureName == "CHT")
        return 1028;
    if (cultureName == "ENU")
        return 1033;
    if (cultureName == "JPN")
        return 1041;
    // Any other name, the empty one included, falls back to kChs.
    return kChs;
}

OUString BundleString(const ResourceFiles& files, sal_uInt32 nId, const OUString& cultureName)
{
    // All files are tried in the requested language before any is tried in kChs, so an ENU string
    // in the second file beats a CHS one in the first.
    for (WORD language : {CultureLanguage(cultureName), kChs})
        for (const auto& file : files)
            if (auto text = file->string(nId, language))
                return OUString(reinterpret_cast<const sal_Unicode*>(text->data()), static_cast<sal_Int32>(text->size()));
    return OUString();
}

ResourceBundle::ResourceBundle(std::shared_ptr<const platform::ResourceFile> file)
{
    // A null file leaves the bundle empty, so every lookup misses.
    if (file)
        m_files.push_back(std::move(file));
}

void SAL_CALL ResourceBundle::merge(const Reference<res::XResourceBundle>& xResourceBundle)
{
    // Only bundles of this class can be merged, since their file lists are read directly.
    auto* pOther = dynamic_cast<ResourceBundle*>(xResourceBundle.get());
    if (pOther == nullptr)
        throw css::uno::RuntimeException("merge takes a bundle of this host");
    // The other bundle's files go after this one's, so this bundle's entries win on equal ids.
    m_files.insert(m_files.end(), pOther->m_files.begin(), pOther->m_files.end());
}

Reference<res::XResource> SAL_CALL ResourceBundle::getResourceById(sal_uInt32 nId)
{
    // Kinds are tried as string, then image, then cursor; an id present in several kinds gives the
    // first of them.
    if (auto xString = getStringResourceById(nId); xString.is())
        return Reference<res::XResource>(xString, css::uno::UNO_QUERY);
    if (auto xImage = getImageResourceById(nId); xImage.is())
        return xImage.get();
    return getCursorResourceById(nId).get();
}

Reference<res::XStringResource> SAL_CALL ResourceBundle::getStringResourceById(sal_uInt32 nId)
{
    // String ids are 16-bit: a larger one names no string.
    if (nId > 0xFFFF)
        return nullptr;
    // Strings are stored sixteen to a block, with blocks numbered from 1: id 35 lies in block
    // 35/16+1 = 3.
    const WORD block = static_cast<WORD>(nId / 16 + 1);
    // Each file's languages for that block are checked until one holds this id; the resource is
    // then built over all the bundle's files, not only that one.
    for (const auto& file : m_files)
        for (WORD language : file->languages(platform::RT_STRING, block))
            if (file->string(nId, language))
                return new StringResource(m_files, nId);
    return nullptr;
}

Reference<res::XImageResource> SAL_CALL ResourceBundle::getImageResourceById(sal_uInt32 nId)
{
    if (auto images = FindIconGroup(m_files, nId); images && !images->empty())
        return new ImageResource(std::move(*images));
    return nullptr;
}

Reference<res::XCursorResource> SAL_CALL ResourceBundle::getCursorResourceById(sal_uInt32 nId)
{
    // The first file whose cursor group has images supplies the cursor, and only the group's first
    // image is kept.
    for (const auto& file : m_files)
        if (auto images = file->cursorGroup(static_cast<WORD>(nId)); images && !images->empty())
            return new CursorResource(static_cast<WORD>(nId), std::move(images->front()));
    return nullptr;
}

} // namespace host
