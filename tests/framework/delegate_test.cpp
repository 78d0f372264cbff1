/*
 * Tests the delegate objects that wrap a member function behind XDelegate, whose invoke takes a
 * Sequence<Any> and returns an Any. MakeDelegate binds a plain object and one of its members, and
 * Delegate<Sig>::create binds a UNO interface held weakly or strongly. The handler works on the
 * struct stored inside the caller's sequence, so its changes are read back from that same
 * sequence. The tests also cover an event with two handlers, a lost weak target, the lifetime of a
 * strong target, an exception passing through invoke, a refused argument, and DelegateTracker
 * emptying the delegates it tracked.
 */
#include <gtest/gtest.h>

#include <com/sun/star/uno/RuntimeException.hpp>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/ControlEnabledEventArgs.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/ControlMarkedEventArgs.hpp>
#include <Orvik/Korvanta/Com/System/Data/XBinding.hpp>
#include <Orvik/Korvanta/Com/System/Input/MouseButtonEventArgs.hpp>
#include <Orvik/Korvanta/Com/System/Input/QueryCursorEventArgs.hpp>
#include <Orvik/Korvanta/Com/System/XNaming.hpp>

#include "framework/delegate.h"
#include "framework/delegate_tracker.h"
#include "host/events.h"
#include "host/resources.h"

namespace {

using namespace Orvik::Korvanta::Com::System;
namespace tools = Orvik::Korvanta::Com::Presentation::Windows::Tools;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::WeakReference;
using rtl::OUString;

// A plain object whose members handle events.
struct Handlers
{
    // calls counts invocations of every handler member on this object. seen keeps the address of
    // the argument OnButton last received, so a test can compare it with the storage inside the
    // Any.
    int calls = 0;
    const void* seen = nullptr;

    void OnButton(Input::MouseButtonEventArgs& args)
    {
        ++calls;
        seen = &args;
        args.IsHandled = true;
    }
    void OnCursor(Input::QueryCursorEventArgs& args)
    {
        ++calls;
        // Storing a new cursor lets the test check that a reference set by the handler comes back
        // through the sequence.
        args.Cursor = new host::Cursor(110, platform::CursorImage{});
    }
    void OnEnabled(tools::ControlEnabledEventArgs& args)
    {
        ++calls;
        args.IsEnabled = true;
    }
    void OnMarked(tools::ControlMarkedEventArgs& args)
    {
        ++calls;
        args.IsMarked = true;
    }
    // Takes the base EventArgs and throws, so a test can check that the exception leaves invoke
    // with its message intact.
    void OnThrow(EventArgs&) { throw css::uno::RuntimeException("from the handler"); }
};

// A UNO object with a string attribute, for the weak getter and setter.
class Named : public cppu::WeakImplHelper1<XNaming>
{
public:
    OUString SAL_CALL getName() override { return m_name; }
    void SAL_CALL setName(const OUString& name) override { m_name = name; }
    sal_Bool SAL_CALL getIsRenamable() override { return true; }

private:
    // "first" is the value the getter test expects to read before the setter runs.
    OUString m_name = "first";
};

// Counts refresh calls, and bumps the caller's counter when it is destroyed, so a test can see
// exactly when the last reference goes away.
class CountingBinding : public cppu::WeakImplHelper1<Data::XBinding>
{
public:
    explicit CountingBinding(int& destroyed) : m_destroyed(destroyed) {}
    ~CountingBinding() override { ++m_destroyed; }
    void SAL_CALL refresh() override { ++refreshes; }
    int refreshes = 0;

private:
    // Refers to an int owned by the test, which must outlive this object.
    int& m_destroyed;
};

TEST(Delegate, FreshDelegateHoldsAMethod)
{
    Handlers handlers;
    Reference<XDelegate> xDelegate = MakeDelegate(&handlers, &Handlers::OnButton);
    ASSERT_TRUE(xDelegate.is());
    EXPECT_FALSE(xDelegate->isEmpty());
}

// Checks that the handler gets a reference to the struct stored in arguments[0] and not to a copy:
// seen must equal that Any's storage address, and IsHandled set by the handler must read back from
// the same sequence. A void handler gives an empty result.
TEST(Delegate, HandlerWorksOnTheValueInsideTheCallersSequence)
{
    Handlers handlers;
    Reference<XDelegate> xDelegate = MakeDelegate(&handlers, &Handlers::OnButton);
    Input::MouseButtonEventArgs args;
    args.ClickCount = 1;
    Sequence<Any> arguments(1);
    arguments[0] <<= args;
    // The address is taken before invoke so it can be compared with handlers.seen afterwards.
    const void* inside = arguments.getConstArray()[0].getValue();

    Any result = xDelegate->invoke(arguments);

    EXPECT_EQ(1, handlers.calls);
    EXPECT_EQ(inside, handlers.seen);
    EXPECT_FALSE(result.hasValue());
    Input::MouseButtonEventArgs after;
    ASSERT_TRUE(arguments[0] >>= after);
    EXPECT_TRUE(after.IsHandled);
}

// Each block uses its own sequence and handler kind, and one Handlers object counts all three
// calls.
TEST(Delegate, ResultsOfEveryHandlerKindComeBackInTheSequence)
{
    Handlers handlers;
    {
        Sequence<Any> arguments(1);
        arguments[0] <<= Input::QueryCursorEventArgs();
        MakeDelegate(&handlers, &Handlers::OnCursor)->invoke(arguments);
        Input::QueryCursorEventArgs args;
        arguments[0] >>= args;
        EXPECT_TRUE(args.Cursor.is());
    }
    {
        Sequence<Any> arguments(1);
        arguments[0] <<= tools::ControlEnabledEventArgs();
        MakeDelegate(&handlers, &Handlers::OnEnabled)->invoke(arguments);
        tools::ControlEnabledEventArgs args;
        arguments[0] >>= args;
        EXPECT_TRUE(args.IsEnabled);
    }
    {
        Sequence<Any> arguments(1);
        arguments[0] <<= tools::ControlMarkedEventArgs();
        MakeDelegate(&handlers, &Handlers::OnMarked)->invoke(arguments);
        tools::ControlMarkedEventArgs args;
        arguments[0] >>= args;
        EXPECT_TRUE(args.IsMarked);
    }
    EXPECT_EQ(3, handlers.calls);
}

TEST(Delegate, TwoDelegatesOverOneMemberAreDistinctHandlers)
{
    Handlers handlers;
    Reference<XDelegate> xFirst = MakeDelegate(&handlers, &Handlers::OnButton);
    Reference<XDelegate> xSecond = MakeDelegate(&handlers, &Handlers::OnButton);
    // Two delegates over the same object and member are separate objects, so removing one from the
    // event leaves the other, and raise runs the handler once.
    EXPECT_NE(xFirst.get(), xSecond.get());

    rtl::Reference<host::Event> event(new host::Event);
    event->addHandler(xFirst);
    event->addHandler(xSecond);
    event->removeHandler(xFirst);
    event->raise(Input::MouseButtonEventArgs());
    EXPECT_EQ(1, handlers.calls);
}

TEST(Delegate, StringGetterAndSetterReachTheAttribute)
{
    rtl::Reference<Named> named(new Named);
    WeakReference<XNaming> weak(Reference<XNaming>(named.get()));
    Reference<XDelegate> xGetter = Delegate<OUString()>::create(weak, &XNaming::getName);
    Reference<XDelegate> xSetter = Delegate<void(const OUString&)>::create(weak, &XNaming::setName);

    // The getter takes no parameters, so the two extra entries, one of them an Int32, are expected
    // to be ignored and not refused.
    Sequence<Any> ignored(2);
    ignored[0] <<= sal_Int32(7);
    Any value = xGetter->invoke(ignored);
    EXPECT_EQ(cppu::UnoType<OUString>::get(), value.getValueType());
    EXPECT_EQ(OUString("first"), value.get<OUString>());

    Sequence<Any> arguments(1);
    arguments[0] <<= OUString("second");
    EXPECT_FALSE(xSetter->invoke(arguments).hasValue());
    EXPECT_EQ(OUString("second"), named->getName());
}

// Once named is cleared no strong reference remains, so the weak target cannot be reached. The
// loop checks that the second call throws again, with an empty message and no context. The
// delegate still reports not empty, unlike a disarmed one.
TEST(Delegate, WeakTargetGoneRaisesAtEveryCallAndCallsNothing)
{
    rtl::Reference<Named> named(new Named);
    WeakReference<XNaming> weak(Reference<XNaming>(named.get()));
    Reference<XDelegate> xSetter = Delegate<void(const OUString&)>::create(weak, &XNaming::setName);
    named.clear();

    Sequence<Any> arguments(1);
    arguments[0] <<= OUString("x");
    for (int i = 0; i < 2; ++i)
    {
        try
        {
            xSetter->invoke(arguments);
            FAIL() << "no exception";
        }
        catch (const css::uno::RuntimeException& e)
        {
            EXPECT_TRUE(e.Message.isEmpty());
            EXPECT_FALSE(e.Context.is());
        }
    }
    EXPECT_FALSE(xSetter->isEmpty());
}

// A delegate made from a strong Reference keeps the binding alive after the test's own reference
// is cleared, and clearing the delegate destroys the binding exactly once.
TEST(Delegate, NotificationKeepsItsBindingAliveAndReleasesItOnce)
{
    int destroyed = 0;
    rtl::Reference<CountingBinding> binding(new CountingBinding(destroyed));
    Reference<XDelegate> xDelegate =
        Delegate<void()>::create(Reference<Data::XBinding>(binding.get()), &Data::XBinding::refresh);
    // The raw pointer stays usable only while xDelegate keeps the object alive.
    CountingBinding* pBinding = binding.get();
    binding.clear();
    EXPECT_EQ(0, destroyed);

    Sequence<Any> arguments;
    // An empty sequence suits a method with no parameters, and a void method gives an empty Any.
    EXPECT_FALSE(xDelegate->invoke(arguments).hasValue());
    EXPECT_EQ(1, pBinding->refreshes);

    xDelegate.clear();
    EXPECT_EQ(1, destroyed);
}

TEST(Delegate, ExceptionOfTheBoundMemberReachesTheCaller)
{
    Handlers handlers;
    Sequence<Any> arguments(1);
    arguments[0] <<= EventArgs();
    try
    {
        MakeDelegate(&handlers, &Handlers::OnThrow)->invoke(arguments);
        FAIL() << "no exception";
    }
    catch (const css::uno::RuntimeException& e)
    {
        EXPECT_EQ(OUString("from the handler"), e.Message);
    }
}

// An empty sequence and a string where a mouse event is expected are both refused with
// RuntimeException, and the handler never runs.
TEST(Delegate, ArgumentOfAnotherTypeIsRefusedWithoutACall)
{
    Handlers handlers;
    Reference<XDelegate> xDelegate = MakeDelegate(&handlers, &Handlers::OnButton);
    Sequence<Any> empty;
    EXPECT_THROW(xDelegate->invoke(empty), css::uno::RuntimeException);
    Sequence<Any> wrong(1);
    wrong[0] <<= OUString("not a mouse event");
    EXPECT_THROW(xDelegate->invoke(wrong), css::uno::RuntimeException);
    EXPECT_EQ(0, handlers.calls);
}

// Destroying the tracker disarms what it tracked: the kept delegate turns empty, and invoke then
// returns an empty Any without calling the handler and without throwing.
TEST(DelegateTracker, DisarmedDelegatesAreEmptyAndCallNothing)
{
    Handlers handlers;
    Reference<XDelegate> xKept;
    {
        DelegateTracker tracker;
        xKept = tracker.track(MakeDelegate(&handlers, &Handlers::OnButton));
        tracker.track(MakeDelegate(&handlers, &Handlers::OnButton)); // already gone when disarmed
    }
    EXPECT_TRUE(xKept->isEmpty());
    Sequence<Any> arguments(1);
    arguments[0] <<= Input::MouseButtonEventArgs();
    EXPECT_FALSE(xKept->invoke(arguments).hasValue());
    EXPECT_EQ(0, handlers.calls);
}

} // namespace
