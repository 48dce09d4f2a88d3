// Combo boxes named for accessibility clients by their labels.
#pragma once

namespace velkor {

// Makes every combo box of the program speak its label (its accessible name, else its buddy label's
// text) as its name and its chosen item as its value; Qt's own combo box on this platform speaks the
// chosen item as its name, so that a screen reader says "50" where the box is "Диаметр". The list, the
// text part of an editable box and the open/close action stay as Qt has them. Installed once; later
// calls do nothing.
void installAccessibleCombos();

} // namespace velkor
