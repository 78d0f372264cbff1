#pragma once
// The plug-in's ways to the host objects of the moment: the caption of
// the menu that receives the plug-in's entry, the active document with
// its frame and view, the current page number, the focus on the view and
// the record of a user action. Each call walks the chain afresh from the
// application; a missing link gives null (-1 for the page number).

#include <com/sun/star/uno/Reference.hxx>
#include <rtl/ustring.hxx>

#include <Orvik/Korvanta/Com/Document/XDocFrame.hpp>
#include <Orvik/Korvanta/Com/Document/XDocView.hpp>
#include <Orvik/Korvanta/Com/Document/XDocument.hpp>

class CTarvenixApp;

// String 109 in the culture of the application's main thread.
rtl::OUString GetMenuCaption();

css::uno::Reference<Orvik::Korvanta::Com::Document::XDocument> GetActiveDocument();
css::uno::Reference<Orvik::Korvanta::Com::Document::XDocFrame> GetActiveDocFrame();
css::uno::Reference<Orvik::Korvanta::Com::Document::XDocView> GetActiveDocView();

// The 1-based number of the active view's current page; -1 without one.
sal_Int32 GetCurrentPageNumber();

// Gives the keyboard focus to the active document view, when there is one.
void FocusActiveDocView();

// Records strOperType in the host's action log with the time, the active
// document's Url and the current page number; nothing without an active
// document or without the log.
void LogAction(CTarvenixApp* app, const rtl::OUString& strOperType);
