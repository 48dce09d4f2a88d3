// The reference-book windows as the main menu opens them.
#include "ui/RefBooks.h"

#include "ui/List_diametr.h"
#include "ui/List_fiting.h"
#include "ui/List_rukav.h"
#include "ui/List_sortament.h"
#include "ui/Unit5.h"
#include "ui/Unit7.h"

#include <memory>

// Turns a book's identifier into its list window: the switch picks the dialog class, the shared
// RefBookList pointer holds it, and one run() call at the end serves the six cases. State and ui
// are passed on by reference, so the windows work on the caller's data.
void showReferenceBook(velkor::RefBook which, velkor::AppState& state, velkor::UserInterface& ui,
                       QWidget* parent) {
    std::unique_ptr<RefBookList> window;
    switch (which) {
    case velkor::RefBook::Agents:
        window = std::make_unique<TForm5>(state, ui, parent);
        break;
    case velkor::RefBook::Modules:
        window = std::make_unique<TForm7>(state, ui, parent);
        break;
    case velkor::RefBook::Hoses:
        window = std::make_unique<TListRukav>(state, ui, parent);
        break;
    case velkor::RefBook::PipeSizes:
        window = std::make_unique<TListDiametr>(state, ui, parent);
        break;
    case velkor::RefBook::Fittings:
        window = std::make_unique<TListFiting>(state, ui, parent);
        break;
    case velkor::RefBook::Sortament:
        window = std::make_unique<TListSortament>(state, ui, parent);
        break;
    }
    // Blocks until the dialog closes; the unique_ptr then destroys the window on return.
    window->run();
}
