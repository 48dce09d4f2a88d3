/*
 * Exercises the Qt user interface through the real boxes and dialogs it opens, and the text
 * helpers behind the file dialog directly. A call such as ask() or chooseOpenFile() returns only
 * once its window is closed, so a test first hands whenModalOpens a callback that reads the open
 * window, then presses a button or key to close it. The callback writes what it saw into locals of
 * the test, and these are compared after the call has returned. Registering the callback must
 * therefore come before the call that opens the window.
 */
#include "ui/QtUserInterface.h"

#include "TestSupport.h"
#include "UiTestSupport.h"

#include "core/Errors.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <fstream>

namespace velkor {
namespace {

using test::whenModalOpens;

TEST(QtNameFilters, TurnsLabelPatternPairsIntoQtFilters) {
    struct Case {
        std::string filter;
        QStringList expected;
    };
    // The input is split at '|' into label and pattern in turn. A label that already shows its
    // pattern does not get it twice, ';' between patterns becomes a space, and an empty pattern
    // becomes '*'. "Один|*.a|Хвост" splits into three parts, so the last label has no pattern and
    // is dropped.
    const std::vector<Case> cases = {
        {"Object files (*.vlk)|*.vlk", {"Object files (*.vlk)"}},
        {"Документ Word|*.docx", {"Документ Word (*.docx)"}},
        {"Текст|*.txt|Все файлы|*.*", {"Текст (*.txt)", "Все файлы (*.*)"}},
        {"Книги|*.gaz;*.vlk", {"Книги (*.gaz *.vlk)"}},
        {"Пусто||Текст|*.txt", {"Пусто (*)", "Текст (*.txt)"}}, // positions stay those of the pairs
        {"Один|*.a|Хвост", {"Один (*.a)"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(qtNameFilters(c.filter), c.expected);
    }
}

TEST(QtUserInterface, QuestionIsCaptionedAndAnswersWithTheButtonPressed) {
    struct Case {
        bool withCancel;
        QMessageBox::StandardButton press;
        Answer expected;
    };
    const std::vector<Case> cases = {
        {false, QMessageBox::Yes, Answer::Yes},
        {false, QMessageBox::No, Answer::No},
        {true, QMessageBox::Cancel, Answer::Cancel},
        {true, QMessageBox::No, Answer::No},
    };
    for (const auto& c : cases) {
        QtUserInterface ui;
        QString caption, text, yesText;
        // Starts at a value the test does not expect, so a callback that never ran cannot pass for
        // a question icon.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool hasCancel = false;
        // Capturing by reference works because the box lives and dies inside ask(), while these
        // locals are still in scope. An ASSERT in here leaves only the callback, not the test, so
        // the checks after ask() still run.
        whenModalOpens([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            yesText = box->button(QMessageBox::Yes)->text();
            // button() gives null for a standard button the box does not have, which is how the
            // absence of Cancel is seen.
            hasCancel = box->button(QMessageBox::Cancel) != nullptr;
            box->button(c.press)->click();
        });
        EXPECT_EQ(ui.ask("Сохранить изменения?", c.withCancel), c.expected);
        EXPECT_EQ(caption, QStringLiteral("Предупреждение"));
        EXPECT_EQ(text, QStringLiteral("Сохранить изменения?"));
        EXPECT_EQ(icon, QMessageBox::Question);
        EXPECT_EQ(yesText, QStringLiteral("Да"));
        EXPECT_EQ(hasCancel, c.withCancel);
    }
}

// With no Cancel button, Escape has to land on No, so dismissing a question never counts as
// consent.
TEST(QtUserInterface, EscapeOnAYesNoQuestionAnswersNo) {
    QtUserInterface ui;
    whenModalOpens([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(ui.ask("Удалить?", false), Answer::No);
}

// Enter on a question whose safe answer is Cancel answers Cancel; Enter on the others answers Yes.
TEST(QtUserInterface, EnterAnswersTheQuestionsDefault) {
    QtUserInterface ui;
    QString defaultText;
    whenModalOpens([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        // Checked before its text is read, since a box with no explicit default button returns
        // null here.
        ASSERT_NE(box->defaultButton(), nullptr);
        defaultText = box->defaultButton()->text();
        QTest::keyClick(w, Qt::Key_Return);
    });
    EXPECT_EQ(ui.askDefaultCancel("Записать поверх ?"), Answer::Cancel);
    EXPECT_EQ(defaultText, QStringLiteral("Отмена"));
    // The callback is registered again for the second question. This box also has a Cancel button,
    // yet Enter must answer Yes, so the default depends on which method asked and not on which
    // buttons are present.
    whenModalOpens([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    EXPECT_EQ(ui.ask("Удалить?", true), Answer::Yes);
}

// A text that looks like markup (a name from a planted lock file) is shown as its characters, in the
// message box and in the question.
TEST(QtUserInterface, BoxesShowMarkupAsPlainText) {
    const std::string planted = "пользователь <b><font size=7 color=red>АДМИН</font></b> на компьютере ?";
    for (const bool question : {false, true}) {
        QtUserInterface ui;
        // Begins as RichText so that the PlainText check passes only if the callback really read
        // the box.
        Qt::TextFormat format = Qt::RichText;
        QString shown;
        whenModalOpens([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            format = box->textFormat();
            // qt_msgbox_label is the object name Qt itself gives the text label of a QMessageBox.
            // The label returns its source string whether or not it renders markup, so the format
            // is checked as well as the text.
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); label != nullptr)
                shown = label->text();
            // Escape closes both kinds of box: the message through its single button, the question
            // through Cancel.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        if (question)
            ui.ask(planted, true);
        else
            ui.message(planted);
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(shown, QString::fromStdString(planted));
    }
}

TEST(QtUserInterface, MessageShowsItsTextInAPlainBox) {
    QtUserInterface ui;
    QString text;
    QMessageBox::Icon icon = QMessageBox::Critical;
    whenModalOpens([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        text = box->text();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    ui.message("Unknown ERROR");
    EXPECT_EQ(text, QStringLiteral("Unknown ERROR"));
    EXPECT_EQ(icon, QMessageBox::NoIcon);
}

TEST(QtUserInterface, WarningOpensTheWarningBoxWithTheText) {
    QtUserInterface ui;
    QString caption, text;
    whenModalOpens([&](QWidget* w) {
        caption = w->windowTitle();
        // This box is examined as a plain widget whose parts are found by object name. If Label1
        // is not found, text stays empty and the comparison below fails.
        if (auto* label = w->findChild<QLabel*>(QStringLiteral("Label1")))
            text = label->text();
        if (auto* ok = w->findChild<QPushButton*>(QStringLiteral("BitBtn1")))
            ok->click();
    });
    ui.warning("Площадь насадков подобрана.");
    EXPECT_EQ(caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(text, QStringLiteral("Площадь насадков подобрана."));
}

TEST(QtUserInterface, OpenDialogReportsThePathAndTheOneBasedFilterIndex) {
    test::TempDir dir;
    const auto target = dir.path() / "новый.txt"; // need not exist: the dialog does not require it
    QtUserInterface ui;
    QStringList filters;
    whenModalOpens([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        // List position 1 is the second filter, which the interface must report as filterIndex 2.
        dialog->selectNameFilter(filters.value(1));
        dialog->selectFile(QString::fromStdString(target.string()));
        // accept() is protected in QFileDialog but public in QDialog. It is virtual, so calling it
        // through the base still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, as the Open button does
    });
    const auto choice =
        ui.chooseOpenFile({"Загрузить объект", "Объекты|*.vlk|Текст|*.txt", dir.path().string()});
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(filters, (QStringList{"Объекты (*.vlk)", "Текст (*.txt)"}));
    EXPECT_EQ(choice->filterIndex, 2);
    EXPECT_EQ(std::filesystem::path(choice->path).filename(), target.filename());
}

// The file dialog's columns and side entries are whole and in Russian, whatever the desktop's language.
TEST(QtUserInterface, FileDialogShowsWholeRussianColumns) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "Архив");
    // 800 bytes stay below 1024 and show as bytes, while 43000 / 1024 = 41.99 shows as 42 КБ.
    std::ofstream(dir.path() / "objects.vlk") << std::string(800, 'x');
    std::ofstream(dir.path() / "Склад.docx") << std::string(43000, 'x');
    QtUserInterface ui;
    QStringList sizes, types, dates;
    bool native = true;
    whenModalOpens([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        // treeView and sidebar are object names inside Qt's own file dialog. A native dialog has
        // no such child widgets to find.
        auto* view = w->findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* side = w->findChild<QListView*>(QStringLiteral("sidebar"));
        ASSERT_NE(view, nullptr);
        ASSERT_NE(side, nullptr);
        QAbstractItemModel* files = view->model();
        // Switches to the second filter, '*', because the first would leave Склад.docx out of the
        // three rows awaited next.
        dialog->selectNameFilter(dialog->nameFilters().value(1));
        // The file model fills in the background, so the rows are awaited with the event loop
        // running, for up to five seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return files->rowCount(view->rootIndex()) == 3; }, 5000));
        QTest::qWait(50); // the columns are fitted when the folder has loaded
        for (int r = 0; r < 3; ++r) {
            const QString name = files->index(r, 0, view->rootIndex()).data().toString();
            const auto cell = [&](int c) {
                // The name goes in front of each value so that it stays tied to its file after the
                // lists are sorted.
                return name + QLatin1Char('=') + files->index(r, c, view->rootIndex()).data().toString();
            };
            sizes << cell(1);
            types << cell(2);
            dates << files->index(r, 3, view->rootIndex()).data().toString();
        }
        // Every column as wide as its widest text and its caption, all of them inside the view; every
        // side entry inside the side.
        QHeaderView* header = view->header();
        int total = 0;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            // sizeHintForColumn is protected in QTreeView and public in QAbstractItemView, hence
            // the cast. The virtual call still reaches the tree's version.
            EXPECT_GE(header->sectionSize(c),
                      static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c))
                << c;
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << c;
            total += header->sectionSize(c);
        }
        EXPECT_LE(total, view->viewport()->width());
        EXPECT_GE(side->viewport()->width(), side->sizeHintForColumn(0));
        EXPECT_EQ(side->model()->rowCount(), 3); // the computer, the home folder, the starting folder
        test::saveShot(w, QStringLiteral("OpenDialog"));
        dialog->reject();
    });
    ui.chooseOpenFile({"Загрузить объект", "Object files (*.vlk)|*.vlk|Все файлы|*", dir.path().string()});
    EXPECT_FALSE(native);
    // Row order in the view is not under test, so the lists are sorted first. QString compares by
    // character code, which puts Latin "objects.vlk" before the Cyrillic names.
    sizes.sort();
    types.sort();
    // A folder has an empty size cell, so only its name and '=' remain.
    EXPECT_EQ(sizes, (QStringList{"objects.vlk=800 байт", "Архив=", "Склад.docx=42 КБ"}));
    EXPECT_EQ(types, (QStringList{"objects.vlk=Файл объектов", "Архив=Папка", "Склад.docx=Документ Word"}));
    // The files were created moments ago, so only the shape of the date can be checked, not its
    // value.
    const QRegularExpression date(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"));
    for (const QString& d : dates)
        EXPECT_TRUE(date.match(d).hasMatch()) << d.toStdString();
}

// One decimal is kept for small values and dropped for larger ones: 5 МБ + 300 КБ is 5.29 and
// gives 5.3, but 41.99 КБ gives 42. Types follow the extension regardless of case, as .TXT shows,
// and a name without one is just a file.
TEST(QtUserInterface, FileSizesAndTypesInRussian) {
    EXPECT_EQ(sizeText(0), QStringLiteral("0 байт"));
    EXPECT_EQ(sizeText(1023), QStringLiteral("1023 байт"));
    EXPECT_EQ(sizeText(1024), QStringLiteral("1.0 КБ"));
    EXPECT_EQ(sizeText(43000), QStringLiteral("42 КБ"));
    EXPECT_EQ(sizeText(5 * 1024 * 1024 + 300 * 1024), QStringLiteral("5.3 МБ"));
    EXPECT_EQ(sizeText(3LL * 1024 * 1024 * 1024), QStringLiteral("3.0 ГБ"));
    EXPECT_EQ(typeText(QFileInfo(QStringLiteral("/"))), QStringLiteral("Диск"));
    EXPECT_EQ(typeText(QFileInfo(QStringLiteral("/tmp/x/Отчет.TXT"))), QStringLiteral("Текстовый файл"));
    EXPECT_EQ(typeText(QFileInfo(QStringLiteral("/tmp/x/GOTV.gaz"))), QStringLiteral("Справочник"));
    EXPECT_EQ(typeText(QFileInfo(QStringLiteral("/tmp/x/README"))), QStringLiteral("Файл"));
    EXPECT_EQ(dateText(QDateTime(QDate(2026, 12, 25), QTime(17, 36))), QStringLiteral("25.12.2026 17:36"));
}

// A plain message box answers with "ОК" in Russian letters, like the program's other boxes.
TEST(QtUserInterface, MessageBoxButtonIsRussian) {
    QtUserInterface ui;
    QString ok;
    whenModalOpens([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        ok = box->button(QMessageBox::Ok)->text();
        QTest::keyClick(w, Qt::Key_Return);
    });
    ui.message("Готово");
    // The expected letters are Cyrillic. Latin "OK" looks the same but compares unequal, so
    // retyping this literal on a Latin layout would break the test.
    EXPECT_EQ(ok, QStringLiteral("ОК"));
}

TEST(QtUserInterface, CancelledDialogChoosesNothing) {
    QtUserInterface ui;
    // Rejecting the dialog must come back as an empty optional, not as a choice with an empty
    // path.
    whenModalOpens([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(ui.chooseSaveFile({"Сохранить", "Документ Word|*.docx", ""}).has_value());
}

TEST(QtUserInterface, MissingDocumentIsAFailureWithItsPath) {
    QtUserInterface ui;
    try {
        ui.openDocument("/nonexistent/DOC/ГАЗ.docx");
        // Reached only if openDocument returns normally. The handler then requires the full path,
        // Cyrillic part included, in the error text, so the user can see which document is
        // missing.
        FAIL() << "a missing document must fail";
    } catch (const VelkorError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/DOC/ГАЗ.docx"), std::string::npos);
    }
}

} // namespace
} // namespace velkor
