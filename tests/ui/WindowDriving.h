// Driving the program's windows as a user does, for the tests that walk through several windows (the
// whole road, the guide's worked example): finding controls, typing, clicking menus, tabs, nodes and rows.
#pragma once

#include "ui/Translations.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace velkor::test {

// Qt's own texts in Russian for as long as it lives, as the program installs them at its start: the
// windows look as a user sees them.
class ProgramTranslations final {
public:
    ProgramTranslations() : m_translator(installQtTranslations(*QCoreApplication::instance())) {}
    ~ProgramTranslations() {
        if (m_translator != nullptr) {
            QCoreApplication::removeTranslator(m_translator);
            delete m_translator;
        }
    }
    ProgramTranslations(const ProgramTranslations&) = delete;
    ProgramTranslations& operator=(const ProgramTranslations&) = delete;

    // The installed catalogue; nullptr when the translations package is missing.
    const QTranslator* translator() const { return m_translator; }

private:
    QTranslator* m_translator;
};

inline QString q(const char* text) {
    return QString::fromUtf8(text);
}

template <class W> W* child(QWidget* window, const char* name) {
    W* w = window->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << window->objectName().toStdString() << " has no " << name;
    return w;
}

// Types key by key; characters beyond ASCII come as a Russian keyboard layout gives them.
inline void typeText(QWidget* box, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(box, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Replaces a box's text as a user does: all of it selected, then the new text typed.
inline void retype(QLineEdit* box, const QString& text) {
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    typeText(box, text);
}

inline void click(QWidget* window, const char* button) {
    auto* b = child<QAbstractButton>(window, button);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

inline void closeWithEsc(QWidget* w) {
    QTest::keyClick(w, Qt::Key_Escape);
}

// A menu text as it is shown, without the "&" of its underlined letter.
inline QString shown(const QAction* a) {
    return QString(a->text()).remove(QLatin1Char('&'));
}

// Clicks a menu of the menu bar, then its item, as with the mouse.
inline void chooseMenu(QMainWindow& form, const char* menuText, const char* itemText) {
    QMenuBar* bar = form.menuBar();
    QAction* menuAction = nullptr;
    for (QAction* a : bar->actions())
        if (shown(a) == q(menuText))
            menuAction = a;
    ASSERT_NE(menuAction, nullptr) << menuText;
    QMenu* menu = menuAction->menu();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuAction).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << menuText;
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
        if (shown(a) == q(itemText))
            item = a;
    ASSERT_NE(item, nullptr) << itemText;
    ASSERT_TRUE(item->isVisible()) << itemText;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

inline void chooseTab(QWidget* editor, int index) {
    auto* tabs = child<QTabWidget>(editor, "PageControl1");
    QTabBar* bar = tabs->tabBar();
    ASSERT_TRUE(bar->isTabVisible(index)) << index;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    ASSERT_EQ(tabs->currentIndex(), index);
}

// Clicks the tree node whose text starts with `start`.
inline void selectNode(QWidget* editor, const QString& start) {
    auto* tree = child<QTreeWidget>(editor, "TreeView1");
    QTreeWidgetItemIterator it(tree);
    for (; *it != nullptr; ++it)
        if ((*it)->text(0).startsWith(start))
            break;
    ASSERT_NE(*it, nullptr) << start.toStdString();
    tree->scrollToItem(*it);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(*it).center());
    ASSERT_EQ(tree->currentItem(), *it);
}

inline void doubleClickRow(QTableView* grid, int row) {
    const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// The text a grid shows in a cell (the object list's grid reads its cells from its model).
inline QString cellText(QTableView* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString();
}

} // namespace velkor::test
