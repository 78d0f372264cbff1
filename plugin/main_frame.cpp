#include "plugin/app.h"

// The wiring to the host's main frame comes with the menu and the tool
// manager; until then the module loads without subscribing anything.
void CTarvenixApp::AttachMainFrame(const css::uno::Reference<Orvik::Korvanta::Com::System::XApplication>&) {}

void CTarvenixApp::SubscribeDocFrameCreated() {}

void CTarvenixApp::OnEnterFullScreen(Orvik::Korvanta::Com::System::EventArgs&) {}

void CTarvenixApp::OnQuitFullScreen(Orvik::Korvanta::Com::System::EventArgs&) {}

void CTarvenixApp::InitBookViewer() {}
