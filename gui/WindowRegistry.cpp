/*
 * Keeps one process-wide table from numeric ids to a name, a value and a window, and beside it a
 * list of default buttons. An id is made first and its window attached later. A destroy handler on
 * each attached window or listed button clears the pointers to it, while the entry keeps its name
 * and value until it is unregistered. One lock guards both collections.
 */
#include "gui/WindowRegistry.h"

#include <wx/window.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct Entry {
    CStdString name;
    CStdString value;
    wxWindow* window = nullptr;
};

struct Registry {
    // Recursive because GetWindowByName holds it while it calls GetIdByName and GetWindowById,
    // which take it again.
    std::recursive_mutex lock;
    std::map<int, Entry> entries;
    int nextId = 100;
    std::vector<wxWindow*> defaultButtons;
};

Registry& registry() {
    static Registry* r = new Registry();  // lives until exit; windows may unregister late
    return *r;
}

// Clears every reference to a window that is being destroyed.
void forgetWindow(wxWindow* window) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    for (auto& [id, entry] : r.entries) {
        if (entry.window == window) entry.window = nullptr;
    }
    r.defaultButtons.erase(std::remove(r.defaultButtons.begin(), r.defaultButtons.end(), window),
                           r.defaultButtons.end());
}

void watch(wxWindow* window) {
    if (!window) return;
    window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
        // Destroy events also travel up from child windows, so without this test a dying child
        // would clear its living parent's entry.
        if (event.GetEventObject() == window) forgetWindow(window);
        event.Skip();
    });
}

}  // namespace

namespace WindowRegistry {

int Register(const CStdString& name) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    const int id = r.nextId++;
    r.entries[id] = Entry{name, CStdString(), nullptr};
    return id;
}

void SetWindow(int id, wxWindow* window) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    // An id with no entry gets an empty one here. A null window detaches the current one, and the
    // old window's handler stays bound but then matches nothing in this entry.
    Entry& entry = r.entries[id];
    if (entry.window == window) return;
    entry.window = window;
    watch(window);
}

void Unregister(int id) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    r.entries.erase(id);
}

int GetIdByName(const CStdString& name) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    // The map runs in ascending id order, so of two names equal but for case, the one registered
    // first is found.
    for (const auto& [id, entry] : r.entries) {
        if (entry.name.CompareNoCase(name) == 0) return id;
    }
    return -1;
}

wxWindow* GetWindowById(int id) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    auto it = r.entries.find(id);
    return it == r.entries.end() ? nullptr : it->second.window;
}

wxWindow* GetWindowByName(const CStdString& name) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    return GetWindowById(GetIdByName(name));
}

CStdString GetName(int id) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    return r.entries[id].name;
}

CStdString GetValue(int id) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    return r.entries[id].value;
}

void SetValue(int id, const CStdString& value) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    r.entries[id].value = value;
}

void AddDefaultButton(wxWindow* button) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    // A button added twice is listed twice: RemoveDefaultButton takes out one listing, its
    // destruction all of them.
    r.defaultButtons.push_back(button);
    watch(button);
}

void RemoveDefaultButton(wxWindow* button) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    auto it = std::find(r.defaultButtons.begin(), r.defaultButtons.end(), button);
    if (it != r.defaultButtons.end()) r.defaultButtons.erase(it);
}

wxWindow* GetDefaultButton() {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    // The earliest added button that is shown and enabled wins. Others are passed over but stay
    // listed, so they count again once shown and enabled.
    for (wxWindow* button : r.defaultButtons) {
        if (button && button->IsShown() && button->IsEnabled()) return button;
    }
    return nullptr;
}

void ResetForTests() {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    r.entries.clear();
    r.defaultButtons.clear();
    r.nextId = 100;
}

}  // namespace WindowRegistry
