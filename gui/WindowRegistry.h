#pragma once
// The process-wide registry of every window and control made from the templates: id (from
// 100 upward, never reused) -> name, last value as text, window. Scripts reach windows only
// through it. Names compare ignoring case; the lowest id wins among equal names.
//
// Changes happen on the GUI thread; the engine worker and the channel listener look entries
// up while a run is in progress, so every operation takes the registry's lock. A window that
// is destroyed drops out of its entry by itself, so a lookup never yields a dangling pointer.
// A pointer obtained off the GUI thread is only handed back to the GUI thread, never used there.

#include "foundation/CStdStr.h"

class wxWindow;

namespace WindowRegistry {

int Register(const CStdString& name);
void SetWindow(int id, wxWindow* window);
void Unregister(int id);
int GetIdByName(const CStdString& name);
wxWindow* GetWindowById(int id);
wxWindow* GetWindowByName(const CStdString& name);
CStdString GetName(int id);
CStdString GetValue(int id);
void SetValue(int id, const CStdString& value);

void AddDefaultButton(wxWindow* button);
void RemoveDefaultButton(wxWindow* button);
wxWindow* GetDefaultButton();

// Empties the registry and restarts the ids at 100 (tests only).
void ResetForTests();

}  // namespace WindowRegistry
