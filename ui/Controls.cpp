// Helpers every window builds its controls with.
#include "ui/Controls.h"

#include "ui/AccessibleCombo.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QWidget>

namespace velkor {

// Ties labels to boxes, lays out dialog buttons, places windows on a screen, widens grid columns
// and moves the focus out of a grid. boxLabel works through labelBox, which takes the accessible
// name from spokenName; the one-argument centreOnScreen measures the dialog and passes that size
// to the two-argument one. The functions keep no pointer to the widgets they are given.
QString spokenName(const QString& caption) {
    QString name = caption.trimmed();
    while (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

void labelBox(QLabel* label, QWidget* box) {
    installAccessibleCombos();
    label->setBuddy(box);
    // The name is a copy taken now: a label whose text changes later needs labelBox again.
    box->setAccessibleName(spokenName(label->text()));
}

QLabel* boxLabel(const QString& caption, QWidget* box, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    labelBox(label, box);
    return label;
}

QHBoxLayout* buttonRow(QPushButton* confirm, QPushButton* cancel, int width) {
    // No parent yet: the caller adds the row to a layout, which then owns it.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    confirm->setMinimumWidth(width);
    cancel->setMinimumWidth(width);
    row->addWidget(confirm);
    row->addWidget(cancel);
    return row;
}

void centreOnScreen(QWidget* dialog) {
    // The size is final only once the style has polished the controls.
    dialog->ensurePolished();
    dialog->adjustSize();
    centreOnScreen(dialog, dialog->size());
}

void centreOnScreen(QWidget* window, QSize size) {
    const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        window->resize(size);
        return;
    }
    const QRect free = screen->availableGeometry();
    // The minimum is applied last, so it wins over the screen: 1600x900 on a free 1280x720 gives
    // 1280x720, but a minimum width of 1400 gives 1400x720.
    size = size.boundedTo(free.size()).expandedTo(window->minimumSize());
    // The window's frame is known only once it is shown: the client area is centred.
    window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, free));
}

int fitHeaderCaptions(QTableWidget* grid) {
    QHeaderView* header = grid->horizontalHeader();
    header->ensurePolished();
    int total = 0;
    for (int c = 0; c < grid->columnCount(); ++c) {
        // The header's own measure of the caption: its font, the style's margins around the text.
        const int needed = header->sectionSizeHint(c);
        if (grid->columnWidth(c) < needed)
            grid->setColumnWidth(c, needed);
        // Read back after the widening: widths 50 and 80 with captions needing 60 and 70 give 60 +
        // 80 = 140.
        total += grid->columnWidth(c);
    }
    return total;
}

bool ctrlTabLeavesGrid(QWidget* grid, const QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) ||
        !(modifiers & Qt::ControlModifier))
        return false;
    const bool forward = event->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier);
    // The focus chain is a ring, so the walk ends at the grid itself when no other widget can take
    // the focus; the key still counts as handled then.
    for (QWidget* w = forward ? grid->nextInFocusChain() : grid->previousInFocusChain(); w != grid;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (w->window() == grid->window() && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
            w->isEnabled() && w->focusProxy() == nullptr) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

} // namespace velkor
