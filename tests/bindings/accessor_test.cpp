/*
 * Checks accessors that MakeAttributeAccessor builds over a tool bar's caption getter and setter.
 * The tool bar is held only through a WeakReference. The tests cover reading and writing through a
 * live tool bar, refusing a value of another type, and behaviour once the tool bar is destroyed.
 * hostToolBar gives a bar the main window keeps alive, while ownToolBar gives one only the test
 * holds, so only that one can be destroyed.
 */
#include <gtest/gtest.h>

#include <Orvik/Korvanta/Com/System/Data/XSetter.hpp>

#include "bindings/controls_fixture.h"
#include "framework/attribute_accessor.h"
#include "host/events.h"

namespace {

using namespace bindings_test;
using css::uno::Any;
using css::uno::UNO_QUERY;
using css::uno::WeakReference;
using ocs::Data::XAttributeAccessor;

// The tool bar goes in as a WeakReference, so the accessor never owns it;
// NeverKeepsItsOwnerAliveAndRaisesOnceItIsGone depends on this.
Reference<XAttributeAccessor> CaptionAccessor(const Reference<tools::XToolBar>& xToolBar)
{
    return ocs::Data::MakeAttributeAccessor(WeakReference<tools::XToolBar>(xToolBar), &tools::XToolBar::getCaption,
                                            &tools::XToolBar::setCaption);
}

using AccessorTest = ControlsFixture;

TEST_F(AccessorTest, ReadsAndWritesTheCaptionOfALiveToolBar)
{
    rtl::Reference<host::ToolBar> xToolBar = hostToolBar();
    xToolBar->setCaption("Before");
    Reference<XAttributeAccessor> xAccessor = CaptionAccessor(xToolBar.get());

    EXPECT_EQ(Any(OUString("Before")), xAccessor->getValue());
    xAccessor->setValue(Any(OUString("After")));
    EXPECT_EQ("After", xToolBar->getCaption());

    EXPECT_FALSE(xAccessor->getIsReadOnly());
    EXPECT_TRUE(host::SameObject(xAccessor->getOwner(), static_cast<cppu::OWeakObject*>(xToolBar.get())));
    const css::uno::Type stringType = cppu::UnoType<OUString>::get();
    // Through the accessor's own view, which reaches it by its getter part.
    EXPECT_EQ(stringType, static_cast<ocs::Data::XGetter*>(xAccessor.get())->getValueType());
    // The ASSERT stops the test before xSetter is dereferenced if the query found no XSetter.
    Reference<ocs::Data::XSetter> xSetter(xAccessor, UNO_QUERY);
    ASSERT_TRUE(xSetter.is());
    EXPECT_EQ(stringType, xSetter->getValueType());
}

TEST_F(AccessorTest, ValueOfAnotherTypeIsRefusedAndChangesNothing)
{
    rtl::Reference<host::ToolBar> xToolBar = hostToolBar();
    xToolBar->setCaption("Kept");
    Reference<XAttributeAccessor> xAccessor = CaptionAccessor(xToolBar.get());

    // Both an integer and an empty Any must raise, and the caption check after them shows that the
    // type is refused before the setter runs.
    EXPECT_THROW(xAccessor->setValue(Any(sal_Int32(7))), css::uno::RuntimeException);
    EXPECT_THROW(xAccessor->setValue(Any()), css::uno::RuntimeException);
    EXPECT_EQ("Kept", xToolBar->getCaption());
}

TEST_F(AccessorTest, NeverKeepsItsOwnerAliveAndRaisesOnceItIsGone)
{
    rtl::Reference<host::ToolBar> xToolBar = ownToolBar();
    WeakReference<tools::XToolBar> xWeak(xToolBar.get());
    Reference<XAttributeAccessor> xAccessor = CaptionAccessor(xToolBar.get());

    // Clearing the only strong reference must destroy the tool bar; if the weak reference still
    // resolves, the accessor is what kept it.
    xToolBar.clear();
    ASSERT_FALSE(Reference<tools::XToolBar>(xWeak).is()) << "the accessor kept the tool bar alive";

    EXPECT_FALSE(xAccessor->getOwner().is());
    // RuntimeExceptionOf records a failure when nothing is raised, so this checks both that it
    // raises and that the message is empty.
    EXPECT_EQ("", RuntimeExceptionOf([&] { xAccessor->getValue(); }).Message);
    EXPECT_EQ("", RuntimeExceptionOf([&] { xAccessor->setValue(Any(OUString("x"))); }).Message);
    // Still a sound object: a second call raises the same way.
    EXPECT_THROW(xAccessor->getValue(), css::uno::RuntimeException);
    // The read-only flag does not depend on the owner and stays false after the owner is gone.
    EXPECT_FALSE(xAccessor->getIsReadOnly());
    xAccessor.clear();
}

} // namespace
