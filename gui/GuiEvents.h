#pragma once
// The program's own command-event types. Each carries the raising control's registry id, so
// the page window that holds the control turns it back into a name and a script section.
// The numbers stay those the scripts' documentation and earlier builds used; the toolkit's
// own types are numbered from 10000 up, so they cannot meet.

#include <wx/event.h>
#include <wx/window.h>

// A list's background fill ended ("DataFinished").
inline const wxEventTypeTag<wxCommandEvent> kEvtDataFinished(7000);
// A tree item's check state changed ("TreeChecked").
inline const wxEventTypeTag<wxCommandEvent> kEvtTreeChecked(7010);
// The image list's selection changed ("ImageListChange").
inline const wxEventTypeTag<wxCommandEvent> kEvtImageListChange(7020);
// A link of an HTML text was clicked ("LinkClicked").
inline const wxEventTypeTag<wxCommandEvent> kEvtLinkClicked(7030);
// A drop-down menu's item was chosen ("MenuClick").
inline const wxEventTypeTag<wxCommandEvent> kEvtMenuClick(7040);
// A radio button was selected ("RadioSelect").
inline const wxEventTypeTag<wxCommandEvent> kEvtRadioSelect(7777);
// A check box was toggled ("CheckboxCheck").
inline const wxEventTypeTag<wxCommandEvent> kEvtCheckboxCheck(7778);
// An IP-address box's value changed ("IPChange").
inline const wxEventTypeTag<wxCommandEvent> kEvtIPChange(8000);
// Return or a double click on the image list; no window handles it.
inline const wxEventTypeTag<wxCommandEvent> kEvtImageListReturn(6009);
// The language command's request; no window handles it.
inline const wxEventTypeTag<wxCommandEvent> kEvtChangeLanguage(8010);

// Queues one of the program's events from a control on its parent window, through the
// toolkit's pending events, so the page handles it after the current event.
inline void queueOnParent(wxWindow* control, wxEventType type, int value = 0) {
    wxWindow* parent = control->GetParent();
    if (!parent) return;
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    parent->GetEventHandler()->AddPendingEvent(event);
}

// The event names that end the section names.
inline constexpr const char* kEventOnFocus = "OnFocus";
inline constexpr const char* kEventButtonClick = "ButtonClick";
inline constexpr const char* kEventListboxChange = "ListboxChange";
inline constexpr const char* kEventComboboxChange = "ComboboxChange";
inline constexpr const char* kEventEditChange = "EditChange";
inline constexpr const char* kEventIPChange = "IPChange";
inline constexpr const char* kEventTreeChanging = "TreeChanging";
inline constexpr const char* kEventTreeChange = "TreeChange";
inline constexpr const char* kEventMenuClick = "MenuClick";
inline constexpr const char* kEventTreeChecked = "TreeChecked";
inline constexpr const char* kEventDataFinished = "DataFinished";
inline constexpr const char* kEventLinkClicked = "LinkClicked";
inline constexpr const char* kEventImageListChange = "ImageListChange";
inline constexpr const char* kEventRadioSelect = "RadioSelect";
inline constexpr const char* kEventCheckboxCheck = "CheckboxCheck";

// Controls with ids in this range raise the toolkit's button, list, combo box, text and tree
// events into script sections; ids from 1000 up do not.
inline constexpr int kFirstEventId = 100;
inline constexpr int kLastEventId = 999;
