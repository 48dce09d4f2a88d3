// The object list window driven as a user works it: the toolbar, the grid, the editor run through its
// model, the closing question, and object files that cannot be read or written.
#include "ui/Unit2.h"

#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "editor/EditorTestSupport.h"

#include "core/SafeFile.h"
#include "editor/ObjectEditorModel.h"
#include "objects/ObjectFile.h"

#include <QAccessible>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

struct ObjectListWindow : ::testing::Test {
    velkor::test::TempDir dir;
    velkor::AppState state = velkor::test::factoryState();
    velkor::RecordingUi ui;
    std::string nameToType = "Склад"; // empty: the editor is left with "Выход"
    std::vector<std::string> openedNames;
    QWidget* editorOwner = nullptr;

    ObjectListWindow() { state.objectFilePath = (dir / "objects.vlk").string(); }

    // The editor window as a user works it, on the editor's model.
    TForm2::EditorRunner runner() {
        return [this](velkor::ObjectEditorModel& editor, QWidget* parent) {
            editorOwner = parent;
            openedNames.push_back(editor.text(velkor::EditorBox::ObjectName));
            if (nameToType.empty()) {
                editor.close();
                return;
            }
            velkor::test::typeNewObject(editor);
            editor.setText(velkor::EditorBox::ObjectName, nameToType);
            EXPECT_TRUE(editor.calculateMass());
            EXPECT_TRUE(editor.save());
        };
    }
    std::unique_ptr<TForm2> openWindow() {
        auto form = std::make_unique<TForm2>(state, ui, runner());
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    static QTableWidget* grid(TForm2& f) { return f.findChild<QTableWidget*>(QStringLiteral("StringGrid1")); }
    static void click(TForm2& f, const char* name) {
        QTest::mouseClick(f.findChild<QPushButton*>(QString::fromUtf8(name)), Qt::LeftButton);
    }
    static Names gridNames(TForm2& f) {
        Names out;
        for (int r = 0; r < grid(f)->rowCount(); ++r)
            out.push_back(grid(f)->item(r, 2)->text().toStdString());
        return out;
    }
    Names namesInFile() const {
        Names out;
        for (const velkor::ObjectEntry& e : velkor::loadObjects(state.objectFilePath))
            out.push_back(velkor::fieldText(e.header.objectName));
        return out;
    }
    void add(TForm2& f, const std::string& name) {
        nameToType = name;
        click(f, "SpeedButton1");
    }
};

TEST_F(ObjectListWindow, LaysOutTheGridAndToolbarAtTheirSizes) {
    auto form = openWindow();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Список объектов"));
    EXPECT_EQ(form->size(), QSize(736, 474));
    QTableWidget* g = grid(*form);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->columnCount(), 4);
    const int widths[] = {129, 124, 232, 216};
    const char* headers[] = {"№ договора", "Дата договора", "Наименование объекта", "Заказчик"};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(g->columnWidth(c), widths[c]);
        EXPECT_EQ(g->horizontalHeaderItem(c)->text(), QString::fromUtf8(headers[c]));
    }
    EXPECT_TRUE(g->horizontalHeader()->font().bold());
    EXPECT_EQ(g->rowCount(), 1); // an empty list shows one empty row
    EXPECT_EQ(g->rowHeight(0), 20);
    EXPECT_EQ(g->selectionBehavior(), QAbstractItemView::SelectRows);
    const char* buttons[] = {"Добавить", "Изменить", "Удалить", "Копировать", "Вставить"};
    for (int i = 0; i < 5; ++i) {
        auto* b = form->findChild<QPushButton*>(QStringLiteral("SpeedButton%1").arg(i + 1));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf8(buttons[i]));
        EXPECT_EQ(b->size(), QSize(105, 33));
        EXPECT_EQ(velkor::test::accessibleName(b), QString::fromUtf8(buttons[i]));
    }
    EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("SpeedButton4"))->toolTip(),
              QStringLiteral("Копировать выбранный объект"));
    EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("SpeedButton5"))->toolTip(),
              QStringLiteral("Вставить скопированный объект"));
    EXPECT_EQ(velkor::test::accessibleName(form->findChild<QPushButton*>(QStringLiteral("BitBtn1"))),
              QStringLiteral("Сохранить"));
}

TEST_F(ObjectListWindow, AddChangeAndDeleteThroughTheToolbarAndTheGrid) {
    auto form = openWindow();
    add(*form, "Первый");
    EXPECT_EQ(gridNames(*form), Names{"Первый"}); // the empty row is reused
    add(*form, "Второй");
    EXPECT_EQ(gridNames(*form), (Names{"Первый", "Второй"}));
    EXPECT_EQ(grid(*form)->currentRow(), 1);
    EXPECT_EQ(editorOwner, form.get());

    // A double click on the first row changes it.
    QTableWidget* g = grid(*form);
    const QRect cell = g->visualRect(g->model()->index(0, 1));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    nameToType = "Другой";
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(openedNames.back(), "Первый");
    EXPECT_EQ(gridNames(*form), (Names{"Другой", "Второй"}));

    // The grid exposes its cells to screen readers.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(g);
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->tableInterface(), nullptr);
    QAccessibleInterface* c = iface->tableInterface()->cellAt(1, 2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->text(QAccessible::Name), QStringLiteral("Второй"));

    ui.answers = {velkor::Answer::No, velkor::Answer::Yes};
    click(*form, "SpeedButton3");
    EXPECT_EQ(gridNames(*form), (Names{"Другой", "Второй"}));
    click(*form, "SpeedButton3");
    EXPECT_EQ(gridNames(*form), Names{"Второй"});
    EXPECT_EQ(ui.texts(), (Names{"Удалить запись ?", "Удалить запись ?"}));
}

TEST_F(ObjectListWindow, CopyInOneOpeningPasteInTheNextAndAnotherFile) {
    {
        auto form = openWindow();
        add(*form, "Образец");
        click(*form, "SpeedButton4");
        EXPECT_EQ(ui.texts(), Names{"Скопирован объект \"Образец\""});
        ui.answers = {velkor::Answer::No};
        click(*form, "BitBtn2"); // closed without saving: the copy survives
        EXPECT_FALSE(form->isVisible());
    }
    ui.clear();
    state.objectFilePath = (dir / "other.vlk").string();
    auto form = openWindow();
    click(*form, "SpeedButton5");
    EXPECT_EQ(gridNames(*form), Names{"Образец"});
    click(*form, "SpeedButton5");
    EXPECT_EQ(ui.texts(), (Names{"Вставить скопированный объект ?", "Скопированный объект успешно добавлен !",
                                 "Нет скопированных объектов !"}));
    QTest::keyClick(grid(*form), Qt::Key_Return); // Enter confirms: "Сохранить"
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(namesInFile(), Names{"Образец"});
}

TEST_F(ObjectListWindow, TheClosingQuestionOnExitEscapeAndTheCloseBox) {
    auto form = openWindow();
    add(*form, "Новый");
    ui.clear();
    ui.answers = {velkor::Answer::Cancel, velkor::Answer::Cancel, velkor::Answer::Cancel, velkor::Answer::No};
    click(*form, "BitBtn2");
    EXPECT_TRUE(form->isVisible());
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    form->close();
    EXPECT_TRUE(form->isVisible());
    click(*form, "BitBtn2");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ui.texts(), Names(4, "Сохранить изменения ?"));
    EXPECT_FALSE(fs::exists(state.objectFilePath));
}

TEST_F(ObjectListWindow, ASaveThatCannotWriteKeepsTheWindowOpenWithItsChanges) {
    state.objectFilePath = (dir / "no-such-folder" / "objects.vlk").string();
    auto form = openWindow();
    add(*form, "Несохраненный");
    ui.clear();
    click(*form, "BitBtn1");
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(gridNames(*form), Names{"Несохраненный"});
    EXPECT_TRUE(form->model().modified());
}

TEST_F(ObjectListWindow, ADamagedFileRefusesToOpen) {
    const std::string damaged("\x05\x00\x00\x00garbage", 11);
    ASSERT_TRUE(velkor::writeFileAtomically(state.objectFilePath, damaged));
    TForm2 form(state, ui, runner());
    EXPECT_EQ(form.execGuarded(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(ui.texts().size(), 2u);
    EXPECT_EQ(ui.texts()[1], "Ошибка открытия формы \"Список объектов\" !");
    EXPECT_EQ(velkor::readWholeFile(state.objectFilePath).value_or(""), damaged);
}

} // namespace
