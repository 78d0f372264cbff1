/*
 * Registers a singleton service, built over the host's ScreenState part, that answers the primary
 * screen's horizontal and vertical pixels per inch by reading that part on every call.
 */
#include "host/system_information.h"

#include <cppuhelper/implbase1.hxx>

#include <Orvik/Korvanta/Com/System/XSystemInformation.hpp>

namespace host {

namespace {

class SystemInformation : public cppu::WeakImplHelper1<Orvik::Korvanta::Com::System::XSystemInformation>
{
public:
    explicit SystemInformation(ScreenState& screen) : m_screen(screen) {}
    double SAL_CALL getPrimaryScreenPixelsPerInchX() override { return m_screen.pixelsPerInchX; }
    double SAL_CALL getPrimaryScreenPixelsPerInchY() override { return m_screen.pixelsPerInchY; }

private:
    // A reference into the host's part, so a later change to ScreenState shows in the next answer.
    ScreenState& m_screen;
};

void Install(Host& host)
{
    host.addSingletonOverPart<SystemInformation, ScreenState>("Orvik.Korvanta.Com.System.SystemInformation");
}

HostComponent component(&Install);

} // namespace

} // namespace host
