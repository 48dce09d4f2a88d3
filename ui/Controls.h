// Helpers every window builds its controls with: model texts for widgets, boxes named by their labels,
// dialogs centred on their screen.
#pragma once

#include <QSize>
#include <QString>

#include <string>

class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace velkor {

// A model's UTF-8 text for a widget.
inline QString qtText(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What accessibility clients call a box with this caption: the caption without its colon.
QString spokenName(const QString& caption);

// A box named for accessibility clients by its label: the label becomes its buddy, and the box takes the
// label's text (without the colon) as its accessible name, which not every widget reads from a buddy.
// Combo boxes speak it too (installAccessibleCombos), not their chosen item.
void labelBox(QLabel* label, QWidget* box);

// A new label with the caption, made the box's label as labelBox does.
QLabel* boxLabel(const QString& caption, QWidget* box, QWidget* parent);

// The confirming and the cancelling button of a small dialog, side by side at the right, each at least
// `width` wide.
QHBoxLayout* buttonRow(QPushButton* confirm, QPushButton* cancel, int width);

// Centres a dialog on the screen it will show on, at the size its contents ask for.
void centreOnScreen(QWidget* dialog);
// Centres a window of a chosen size on its screen; a size beyond the screen's free area is cut to it.
void centreOnScreen(QWidget* window, QSize size);

// Ctrl+Tab and Ctrl+Shift+Tab on a grid move the focus on as Tab and Shift+Tab do, so that they leave it
// (a grid's Tab does not move from cell to cell in our windows). True when the key was one of them.
bool ctrlTabLeavesGrid(QWidget* grid, const QKeyEvent* event);

// Widens every column of a grid whose caption does not fit its width in the header's font (bold in our
// grids, wider than the widths were chosen for); the columns whose captions fit keep their widths.
// Returns the grid's columns' total width.
int fitHeaderCaptions(QTableWidget* grid);

} // namespace velkor
