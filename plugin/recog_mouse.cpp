#include "plugin/recog_tool.h"

// The selection by mouse comes with the next step of the tool; until then
// these handlers leave every event as it came.

using namespace Orvik::Korvanta::Com;

void CQuilletMgr::OnFrameActivated(Presentation::Windows::FrameActivatedEventArgs&) {}

void CQuilletMgr::SubscribeMouseEvents(const css::uno::Reference<Document::XDocFrame>&) {}

void CQuilletMgr::OnQueryCursor(System::Input::QueryCursorEventArgs&) {}

void CQuilletMgr::OnMouseLeftButtonDown(System::Input::MouseButtonEventArgs&) {}

void CQuilletMgr::AddSelectionPoint(System::Geometry::Point) {}

void CQuilletMgr::OnMouseMove(System::Input::MouseEventArgs&) {}

void CQuilletMgr::UpdateSelectionEnd(System::Geometry::Point) {}

void CQuilletMgr::OnMouseLeftButtonUp(System::Input::MouseButtonEventArgs&) {}
