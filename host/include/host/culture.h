#pragma once
// Cultures and culture-sensitive objects of the stand-in host. A culture is
// named by its resource language ("CHS", "CHT", "ENU", "JPN").

#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <Orvik/Korvanta/Com/System/Globalization/XCulture.hpp>
#include <Orvik/Korvanta/Com/System/Globalization/XCultureSensitive.hpp>

#include "host/events.h"

namespace host {

namespace glob = Orvik::Korvanta::Com::System::Globalization;

class Culture : public cppu::WeakImplHelper1<glob::XCulture>
{
public:
    explicit Culture(const rtl::OUString& name) : m_name(name) {}
    rtl::OUString SAL_CALL getName() override { return m_name; }

private:
    rtl::OUString m_name;
};

// The culture of that name (one object per name for the process).
Reference<glob::XCulture> CultureNamed(const rtl::OUString& name);
// The name of a culture; empty for null.
rtl::OUString CultureName(const Reference<glob::XCulture>& xCulture);

// The Culture and CultureChanged members that a culture-sensitive host
// object shares: setting another culture raises CultureChanged.
class CultureState
{
public:
    explicit CultureState(const rtl::OUString& name = "CHS");
    Reference<glob::XCulture> get() const { return m_xCulture; }
    void set(const Reference<glob::XCulture>& xCulture);
    Reference<ocs::XEvent> changed() const { return m_xChanged.get(); }
    Event& changedEvent() { return *m_xChanged; }

private:
    Reference<glob::XCulture> m_xCulture;
    rtl::Reference<Event> m_xChanged;
};

} // namespace host
