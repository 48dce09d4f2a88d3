// The reference-book windows as the main menu opens them.
#pragma once

#include "editor/RefBookMembers.h"
#include "model/AppState.h"

class QWidget;

namespace velkor {
class UserInterface;
}

// Opens the list window of a book modally, as its menu item does, and destroys it afterwards. A window
// whose set-up failed does not open: its refusal is shown instead.
void showReferenceBook(velkor::RefBook which, velkor::AppState& state, velkor::UserInterface& ui,
                       QWidget* parent);
