// The forms the engine offers other programs from one of its clipboards (the system clipboard or the drag
// board), by target name, and the bytes of each made from the board when asked. Shared by the CLIPBOARD
// selection and the drags that start in the engine's windows. Private to desktop/.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "desktop/gtk_library.h"

class ZVClipboard;

// The engine's own forms travel under private types: other programs do not read them.
extern const char kZVDesktopObjectsType[];
extern const char kZVDesktopStyledType[];

// False until GTK is open (and stays false when it lacks a function the forms need).
bool ZVDesktopClipboardFormsReady();
// The targets the board's contents can be read as, best first; each entry's info is the form it is made
// from. After the typed forms come the representations a script put there by names the typed forms do
// not offer (rawClipboardData), under the names they are listed by; the entries' names live in `names`.
struct ZVDesktopOfferedForms
{
    std::vector<GtkTargetEntry> entries;
    std::deque<std::string> names;
};
void ZVDesktopListOfferedForms(const ZVClipboard &p_board, ZVDesktopOfferedForms &r_forms);
// Sets the selection data to the form (an entry's info) made from the board as it is now; leaves it unset
// when the board no longer has that form.
void ZVDesktopProvideForm(const ZVClipboard &p_board, GtkSelectionData *p_data, guint p_form);
