// From the login to a printed report with the keyboard alone: every key goes to the widget that has the
// keyboard focus, as a user's keyboard gives it; no mouse, no widget reached by code.
#include "TestSupport.h"
#include "UiTestSupport.h"

#include "core/InstallSettings.h"
#include "ui/Mainmenu.h"
#include "ui/QtUserInterface.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace velkor::test {
namespace {

// Where the keyboard goes: an open menu holds it; otherwise the focused control of the active window.
QWidget* keyboard() {
    QWidget* w = QApplication::activePopupWidget();
    if (w == nullptr)
        w = QApplication::focusWidget();
    if (w == nullptr)
        w = QApplication::activeModalWidget();
    return w != nullptr ? w : QApplication::activeWindow();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* w = keyboard();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, key, modifiers);
}

// Characters as a Russian keyboard layout gives them.
void typeKeys(const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (const QChar c : text) {
        QWidget* w = keyboard();
        ASSERT_NE(w, nullptr);
        const Qt::Key key =
            c.isLetterOrNumber() ? static_cast<Qt::Key>(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, w, key, QString(c), modifiers);
    }
}

// Tab until the named control has the focus (at most once round the window); the keys pressed counted.
int tabTo(const char* name) {
    for (int i = 0; i < 80; ++i) {
        if (QApplication::focusWidget() != nullptr &&
            QApplication::focusWidget()->objectName() == QLatin1String(name))
            return i;
        press(Qt::Key_Tab);
    }
    ADD_FAILURE() << "Tab never reaches " << name << "; the focus is on "
                  << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                  : "nothing");
    return -1;
}

// The keyboard reaches a window once it is active, on the control that had the focus.
void waitForKeyboard(QWidget* w) {
    EXPECT_TRUE(QTest::qWaitForWindowActive(w))
        << w->objectName().toStdString() << "; active: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none")
        << ", modal: "
        << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->objectName().toStdString()
                                              : "none");
    QTest::qWaitFor(
        [w] { return QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == w; },
        1000);
}

// The next modal window, which must be `objectName`, answered by `act`.
void whenOpens(const char* objectName, std::function<void(QWidget*)> act) {
    whenModalOpens([objectName, act = std::move(act)](QWidget* w) {
        ASSERT_EQ(w->objectName().toStdString(), objectName);
        waitForKeyboard(w);
        act(w);
    });
}

class Keyboard : public ::testing::Test {};

TEST_F(Keyboard, FromTheLoginToAPrintedReport) {
    TempDir dir;
    CurrentDir here{dir.path()};
    QtUserInterface ui;
    TForm1 form(ui);
    ui.setParentWindow(&form);
    const std::filesystem::path report = dir / "Склад.docx";
    QStringList keys;

    // The password and Enter.
    whenOpens("EdPassword", [&](QWidget*) {
        typeKeys(QString::fromUtf8(settings::kFactoryUserPassword));
        press(Qt::Key_Return);
    });
    form.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form.loginDone() && QApplication::activeModalWidget() == nullptr; }, 5000));
    ASSERT_EQ(form.state().accessLevel, kAccessUser);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form)); // the keyboard is back on the main window

    // Alt+Р opens "Расчет", Enter its first item: the object list.
    bool editorSaved = false;
    whenOpens("Form2", [&](QWidget* list) {
        // "Добавить" has the focus: Space presses it.
        keys << QStringLiteral("Tab×%1 to Добавить").arg(tabTo("SpeedButton1"));
        whenOpens("Form3", [&](QWidget* editor) {
            // The contract on the first tab, Tab from box to box; Ctrl+Tab to the tab "Объект".
            const struct {
                const char* box;
                const char* text;
            } contract[] = {
                {"Edit1", "17/24"}, {"Edit2", "ООО Заказчик"}, {"Edit3", "Склад"}, {"Edit4", "Москва"}};
            for (const auto& b : contract) {
                keys << QStringLiteral("Tab×%1 to %2").arg(tabTo(b.box)).arg(QLatin1String(b.box));
                typeKeys(QString::fromUtf8(b.text));
            }
            press(Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_EQ(editor->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentIndex(), 1);
            const struct {
                const char* box;
                const char* text;
            } boxes[] = {
                {"Edit12", "Склад"}, {"Edit14", "3"}, {"Edit16", "2"}, {"Edit17", "2.5"}, {"Edit18", "2"}};
            for (const auto& b : boxes) {
                keys << QStringLiteral("Tab×%1 to %2").arg(tabTo(b.box)).arg(QLatin1String(b.box));
                press(Qt::Key_A, Qt::ControlModifier);
                typeKeys(QString::fromUtf8(b.text));
            }
            // "Расчет", then "Печать" of the mass calculation; the save dialog takes the name and Enter.
            keys << QStringLiteral("Tab×%1 to Расчет").arg(tabTo("SpeedButton8"));
            press(Qt::Key_Space);
            whenOpens("SaveDialog", [&](QWidget* dialog) {
                EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("fileNameEdit"));
                typeKeys(QString::fromStdString(report.filename().string()));
                // The program says the document is written; Enter closes the message.
                whenOpens("MessageBox", [&](QWidget* box) {
                    auto* message = qobject_cast<QMessageBox*>(box);
                    ASSERT_NE(message, nullptr);
                    EXPECT_TRUE(message->text().startsWith(QStringLiteral("Документ сохранен")))
                        << message->text().toStdString();
                    press(Qt::Key_Return);
                });
                press(Qt::Key_Return);
                EXPECT_FALSE(dialog->isVisible());
            });
            keys << QStringLiteral("Tab×%1 to Печать").arg(tabTo("SpeedButton9"));
            press(Qt::Key_Space);
            waitForKeyboard(editor);
            // Enter: "Сохранить" hands the object to the list.
            keys << QStringLiteral("Tab×%1 to Сохранить").arg(tabTo("BitBtn1"));
            press(Qt::Key_Return);
            editorSaved = !editor->isVisible();
        });
        press(Qt::Key_Space);
        waitForKeyboard(list);
        // Enter: the list's "Сохранить" writes the object file.
        press(Qt::Key_Return);
        EXPECT_FALSE(list->isVisible());
    });
    typeKeys(QStringLiteral("р"), Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    press(Qt::Key_Return);
    waitForKeyboard(&form);
    EXPECT_TRUE(editorSaved);
    EXPECT_TRUE(std::filesystem::exists(report)) << keys.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(std::filesystem::exists(dir / "objects.vlk"));
    // The Tab presses between the controls, for whoever reads the test's record.
    RecordProperty("tabs", keys.join(QStringLiteral(", ")).toStdString());

    // Alt+Ф, "в": "Выход" ends the program.
    typeKeys(QStringLiteral("ф"), Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    typeKeys(QStringLiteral("в"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 2000));
}

} // namespace
} // namespace velkor::test
