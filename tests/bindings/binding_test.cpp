/*
 * Checks CreateBinding, which joins an attribute accessor to a resource from the merged bundle and
 * writes the resource's value. For a string resource, the text is taken in the owner's culture.
 * The binding then follows the culture changes of a tool bar owner, and the test's messages say
 * the culture event holds the binding, so it dies with the tool bar. An owner without a culture,
 * or a bare setter through RefResource::applyTo, gets one write of the CHS text even while the
 * host's culture is ENU. RecordingSetter and RecordingAccessor keep every value written, so a test
 * can count the writes. The tests also check that a first write that raises leaves no handler
 * subscribed.
 */
#include <gtest/gtest.h>

#include <vector>

#include <com/sun/star/lang/XTypeProvider.hpp>
#include <cppuhelper/implbase1.hxx>

#include <Orvik/DocViewer/XDocMultiFrame.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/Imaging/XImageSource.hpp>
#include <Orvik/Korvanta/Com/System/Resource/XStringResource.hpp>

#include "bindings/controls_fixture.h"
#include "framework/attribute_accessor.h"
#include "framework/binding.h"

namespace {

using namespace bindings_test;
using css::uno::Any;
using css::uno::UNO_QUERY;
using css::uno::WeakReference;
using ocs::Data::Binding;
using ocs::Data::CreateBinding;
using ocs::Data::XAttributeAccessor;
using ocs::Data::XBinding;

// Targets that record what a binding writes, as a plain setter or as an
// accessor with an owner.
class RecordingSetter : public cppu::WeakImplHelper1<ocs::Data::XSetter>
{
public:
    // Reporting the Any type lets every kind of resource value be recorded without a conversion.
    css::uno::Type SAL_CALL getValueType() override { return cppu::UnoType<Any>::get(); }
    void SAL_CALL setValue(const Any& value) override { values.push_back(value); }
    std::vector<Any> values;
};

class RecordingAccessor : public cppu::WeakImplHelper1<XAttributeAccessor>
{
public:
    explicit RecordingAccessor(const Reference<css::uno::XInterface>& xOwner) : m_xOwner(xOwner) {}
    css::uno::Type SAL_CALL getValueType() override { return cppu::UnoType<Any>::get(); }
    // Gives the last value written, or an empty Any before any write.
    Any SAL_CALL getValue() override { return values.empty() ? Any() : values.back(); }
    void SAL_CALL setValue(const Any& value) override { values.push_back(value); }
    sal_Bool SAL_CALL getIsReadOnly() override { return false; }
    // The owner is the one given at construction, which lets a test choose whose culture the
    // binding reads.
    Reference<css::uno::XInterface> SAL_CALL getOwner() override { return m_xOwner; }
    std::vector<Any> values;

private:
    Reference<css::uno::XInterface> m_xOwner;
};

// A resource that names itself a string resource but is none.
class FalseStringResource : public cppu::WeakImplHelper1<ocs::Resource::XResource>
{
public:
    // getTypes names XStringResource while the class implements only XResource, so the binding
    // sees a string resource whose interface cannot be queried.
    css::uno::Sequence<css::uno::Type> SAL_CALL getTypes() override
    {
        return css::uno::Sequence<css::uno::Type>(&cppu::UnoType<ocs::Resource::XStringResource>::get(), 1);
    }
};

Reference<XAttributeAccessor> CaptionAccessor(const Reference<tools::XToolBar>& xToolBar)
{
    return ocs::Data::MakeAttributeAccessor(WeakReference<tools::XToolBar>(xToolBar), &tools::XToolBar::getCaption,
                                            &tools::XToolBar::setCaption);
}

class BindingTest : public ControlsFixture
{
protected:
    Reference<ocs::Resource::XResource> resource(sal_uInt32 nId) { return m_xBundle->getResourceById(nId); }
    // The module file's own resources: the icon (101) and the cursor (110).
    Reference<ocs::Resource::XResource> moduleResource(sal_uInt32 nId)
    {
        // Each call creates a new bundle for the module file, separate from m_xBundle.
        return ocs::Resource::ResourceBundle::create(m_host.context(), "Plugins\\Tarvenix.api")->getResourceById(nId);
    }
};

TEST_F(BindingTest, CaptionFollowsTheToolBarsCultureAfterTheCallerDroppedTheBinding)
{
    // These guards make sure the cultures give different texts; otherwise a caption that did not
    // follow the culture would go unnoticed.
    ASSERT_NE(text(106, "ENU"), text(106, "CHS"));
    ASSERT_NE(text(106, "JPN"), text(106, "ENU"));
    rtl::Reference<host::ToolBar> xToolBar = hostToolBar();
    xToolBar->setCulture(host::CultureNamed("CHT"));

    // The returned binding is dropped at once, yet the caption keeps following culture changes, so
    // the binding is still alive afterwards.
    CreateBinding(CaptionAccessor(xToolBar.get()), resource(106));
    EXPECT_EQ(text(106, "CHT"), xToolBar->getCaption());

    xToolBar->setCulture(host::CultureNamed("ENU"));
    EXPECT_EQ(text(106, "ENU"), xToolBar->getCaption());
    xToolBar->setCulture(host::CultureNamed("JPN"));
    EXPECT_EQ(text(106, "JPN"), xToolBar->getCaption());
}

TEST_F(BindingTest, TheChainEndsWithTheControl)
{
    rtl::Reference<host::ToolBar> xToolBar = ownToolBar();
    // Only a weak reference is kept here, so the binding can live on only through what the tool
    // bar holds.
    WeakReference<XBinding> xBinding(CreateBinding(CaptionAccessor(xToolBar.get()), resource(106)));
    ASSERT_TRUE(Reference<XBinding>(xBinding).is()) << "the culture event holds the binding";

    xToolBar.clear();
    EXPECT_FALSE(Reference<XBinding>(xBinding).is()) << "a cycle kept the binding alive";
}

TEST_F(BindingTest, OwnerWithoutACultureIsAppliedOnceInTheNullCulture)
{
    // The main window is no culture-sensitive object; its CurrentUserTool
    // stands in for an attribute of such an owner.
    host::SetCulture(m_host, "ENU");
    Reference<Orvik::DocViewer::XDocMultiFrame> xMainWindow(&host::TheMainWindow(m_host));
    Reference<XAttributeAccessor> xAccessor = ocs::Data::MakeAttributeAccessor(
        WeakReference<Orvik::DocViewer::XDocMultiFrame>(xMainWindow),
        &Orvik::DocViewer::XDocMultiFrame::getCurrentUserTool, &Orvik::DocViewer::XDocMultiFrame::setCurrentUserTool);

    WeakReference<XBinding> xWeak(CreateBinding(xAccessor, resource(106)));

    // The host's culture is ENU, yet the CHS text is expected, so the host's culture is not the
    // one used.
    EXPECT_EQ(text(106, "CHS"), xMainWindow->getCurrentUserTool());
    // With no culture event to subscribe to, nothing holds the binding once CreateBinding returns.
    EXPECT_FALSE(Reference<XBinding>(xWeak).is()) << "nothing should hold the binding";
}

TEST_F(BindingTest, BareSetterGetsTheValueInTheNullCulture)
{
    host::SetCulture(m_host, "ENU");
    rtl::Reference<RecordingSetter> xSetter(new RecordingSetter);
    Binding::RefResource source(resource(106));

    source.applyTo(xSetter.get());

    ASSERT_EQ(1u, xSetter->values.size());
    EXPECT_EQ(Any(text(106, "CHS")), xSetter->values[0]);
}

TEST_F(BindingTest, ValueDependsOnTheResourceKind)
{
    rtl::Reference<host::ToolBar> xOwner = hostToolBar();
    xOwner->setCulture(host::CultureNamed("ENU"));
    // Each call makes a new recorder owned by the tool bar and expects exactly one write. The
    // empty check keeps back() from running on an empty vector when that expectation fails.
    auto apply = [&](const Reference<ocs::Resource::XResource>& xResource) {
        rtl::Reference<RecordingAccessor> xTarget(new RecordingAccessor(static_cast<cppu::OWeakObject*>(xOwner.get())));
        CreateBinding(xTarget.get(), xResource);
        EXPECT_EQ(1u, xTarget->values.size());
        return xTarget->values.empty() ? Any() : xTarget->values.back();
    };

    EXPECT_EQ(Any(text(106, "ENU")), apply(resource(106))) << "string: the text in the owner's culture";

    Reference<ocs::Drawing::Imaging::XImageSource> xImage;
    EXPECT_TRUE((apply(moduleResource(101)) >>= xImage) && xImage.is()) << "image: an image source";

    // A cursor resource gives an empty Any rather than an object.
    EXPECT_FALSE(apply(moduleResource(110)).hasValue()) << "cursor: an empty value";
}

TEST_F(BindingTest, FirstRefreshThatRaisesLeavesNothingSubscribed)
{
    struct Case
    {
        const char* name;
        Reference<ocs::Resource::XResource> xResource;
    };
    // One case has no resource at all, and the other has a resource whose string interface the
    // query cannot find; both must raise on the first write.
    const Case cases[] = {
        {"no resource", Reference<ocs::Resource::XResource>()},
        {"a string resource without its interface", new FalseStringResource},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        rtl::Reference<host::ToolBar> xToolBar = hostToolBar();
        xToolBar->setCaption("Untouched");

        EXPECT_EQ("", RuntimeExceptionOf([&] { CreateBinding(CaptionAccessor(xToolBar.get()), c.xResource); }).Message);

        // No culture handler may stay behind after the failed first write, and the caption must be
        // left as it was.
        EXPECT_EQ(0u, xToolBar->cultureChangedEvent().handlerCount());
        EXPECT_EQ("Untouched", xToolBar->getCaption());
    }
}

TEST_F(BindingTest, OwnerGoneBeforeTheBindingRaisesTheAccessorsException)
{
    rtl::Reference<host::ToolBar> xToolBar = ownToolBar();
    Reference<XAttributeAccessor> xAccessor = CaptionAccessor(xToolBar.get());
    xToolBar.clear();

    // The accessor already raises with an empty message, and CreateBinding lets that same
    // exception through.
    EXPECT_EQ("", RuntimeExceptionOf([&] { CreateBinding(xAccessor, resource(106)); }).Message);
}

} // namespace
