#pragma once

// Helpers of the main window's tests: the login as a user answers it, the accessible names of controls.

#include "UiTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

namespace velkor::test {

// The name a screen reader speaks for the widget.
inline QString accessibleName(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface != nullptr ? iface->text(QAccessible::Name) : QString();
}

// Types the passwords into the login dialog one after another, pressing "Продолжить" after each
// (Enter when `withEnter`), as soon as the dialog opens.
inline void answerLogin(std::vector<std::string> passwords, bool withEnter = false) {
    whenModalOpens([passwords, withEnter](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        auto* ok = w->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
        if (w->objectName() != QStringLiteral("EdPassword") || edit == nullptr || ok == nullptr)
            return;
        for (const std::string& p : passwords) {
            if (!w->isVisible())
                break;
            edit->clear();
            QTest::keyClicks(edit, p.c_str());
            if (withEnter)
                QTest::keyClick(edit, Qt::Key_Return);
            else
                QTest::mouseClick(ok, Qt::LeftButton);
        }
    });
}

// Processes events until `done` holds or a few seconds passed.
template <class Pred> bool waitFor(Pred done) {
    for (int i = 0; i < 500 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

} // namespace velkor::test
