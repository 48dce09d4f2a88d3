#include "ui/QtUserInterface.h"

#include "TestSupport.h"
#include "UiTestSupport.h"

#include "core/Errors.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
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
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool hasCancel = false;
        whenModalOpens([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            yesText = box->button(QMessageBox::Yes)->text();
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

TEST(QtUserInterface, EscapeOnAYesNoQuestionAnswersNo) {
    QtUserInterface ui;
    whenModalOpens([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(ui.ask("Удалить?", false), Answer::No);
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
        dialog->selectNameFilter(filters.value(1));
        dialog->selectFile(QString::fromStdString(target.string()));
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, as the Open button does
    });
    const auto choice =
        ui.chooseOpenFile({"Загрузить объект", "Объекты|*.vlk|Текст|*.txt", dir.path().string()});
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(filters, (QStringList{"Объекты (*.vlk)", "Текст (*.txt)"}));
    EXPECT_EQ(choice->filterIndex, 2);
    EXPECT_EQ(std::filesystem::path(choice->path).filename(), target.filename());
}

TEST(QtUserInterface, CancelledDialogChoosesNothing) {
    QtUserInterface ui;
    whenModalOpens([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(ui.chooseSaveFile({"Сохранить", "Документ Word|*.docx", ""}).has_value());
}

TEST(QtUserInterface, MissingDocumentIsAFailureWithItsPath) {
    QtUserInterface ui;
    try {
        ui.openDocument("/nonexistent/DOC/ГАЗ.docx");
        FAIL() << "a missing document must fail";
    } catch (const VelkorError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/DOC/ГАЗ.docx"), std::string::npos);
    }
}

} // namespace
} // namespace velkor
