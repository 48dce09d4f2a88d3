// The object list window driven as a user works it: the toolbar, the grid, the editor run through its
// model, the closing question, and object files that cannot be read or written.
#include "ui/Unit2.h"
#include "ui/Controls.h"

#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "editor/EditorTestSupport.h"

#include "core/SafeFile.h"
#include "editor/ObjectEditorModel.h"
#include "objects/ObjectFile.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// The program's interface as the tests record it, noting the override cursor each box and question was
// shown under (Qt::BitmapCursor standing for none).
class CursorNotingUi final : public velkor::ForwardingUi {
public:
    using ForwardingUi::ForwardingUi;
    std::vector<Qt::CursorShape> shapes;

    void message(const std::string& text) override {
        note();
        m_ui.message(text);
    }
    velkor::Answer ask(const std::string& text, bool withCancel) override {
        note();
        return m_ui.ask(text, withCancel);
    }

private:
    void note() {
        const QCursor* c = QApplication::overrideCursor();
        shapes.push_back(c == nullptr ? Qt::BitmapCursor : c->shape());
    }
};

struct ObjectListWindow : ::testing::Test {
    velkor::test::TempDir dir;
    velkor::AppState state = velkor::test::factoryState();
    velkor::RecordingUi ui;
    CursorNotingUi notingUi{ui};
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
        auto form = std::make_unique<TForm2>(state, notingUi, runner());
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    static QTableView* grid(TForm2& f) { return f.findChild<QTableView*>(QStringLiteral("StringGrid1")); }
    static int gridRows(TForm2& f) { return grid(f)->model()->rowCount(); }
    static QString cell(TForm2& f, int row, int column) {
        return grid(f)->model()->index(row, column).data().toString();
    }
    static void click(TForm2& f, const char* name) {
        QTest::mouseClick(f.findChild<QPushButton*>(QString::fromUtf8(name)), Qt::LeftButton);
    }
    static Names gridNames(TForm2& f) {
        Names out;
        for (int r = 0; r < gridRows(f); ++r)
            out.push_back(cell(f, r, 2).toStdString());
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
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Список объектов — objects.vlk"));
    EXPECT_EQ(form->size(), QSize(736, 474));
    QTableView* g = grid(*form);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->model()->columnCount(), 4);
    const int widths[] = {129, 124, 232, 216};
    const char* headers[] = {"№ договора", "Дата договора", "Наименование объекта", "Заказчик"};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(g->columnWidth(c), widths[c]);
        EXPECT_EQ(g->model()->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(headers[c]));
    }
    EXPECT_TRUE(g->horizontalHeader()->font().bold());
    EXPECT_EQ(gridRows(*form), 1); // an empty list shows one empty row
    EXPECT_EQ(cell(*form, 0, 0), QString());
    EXPECT_EQ(g->rowHeight(0), 20);
    EXPECT_EQ(g->selectionBehavior(), QAbstractItemView::SelectRows);
    const char* buttons[] = {"Добавить", "Изменить", "Удалить", "Копировать", "Вставить"};
    for (int i = 0; i < 5; ++i) {
        auto* b = form->findChild<QPushButton*>(QStringLiteral("SpeedButton%1").arg(i + 1));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(QString(b->text()).remove(QLatin1Char('&')),
                  QString::fromUtf8(buttons[i])); // the text, its mnemonic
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
    EXPECT_EQ(grid(*form)->currentIndex().row(), 1);
    EXPECT_EQ(editorOwner, form.get());

    // A double click on the first row changes it.
    QTableView* g = grid(*form);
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

// A list far longer than the screen: every cell shows what the list model writes for it, the keyboard
// and the mouse reach any row, and a row added or changed at the end is the one shown and selected.
TEST_F(ObjectListWindow, ALongListShowsEveryObjectAndReachesItsEnd) {
    constexpr int kCount = 3000;
    velkor::ObjectList list(kCount);
    for (int i = 0; i < kCount; ++i) {
        velkor::ObjectRecord& h = list[static_cast<std::size_t>(i)].header;
        velkor::setFieldText(h.contractNo, "Д-" + std::to_string(i));
        velkor::setFieldText(h.contractDate, "01.02.2025");
        velkor::setFieldText(h.objectName, "Склад №" + std::to_string(i) + " «ёЁ»");
        velkor::setFieldText(h.customer, "ООО \"Заказчик\"");
        h.customer[0] = '\x98'; // the one byte without a character
        list[static_cast<std::size_t>(i)].zones.resize(1);
    }
    velkor::saveObjects(state.objectFilePath, list);

    auto form = openWindow();
    QTableView* g = grid(*form);
    ASSERT_EQ(gridRows(*form), kCount);
    for (int r = 0; r < kCount; ++r)
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ(cell(*form, r, c), velkor::qtText(form->model().row(r)[static_cast<std::size_t>(c)]))
                << r << " " << c;
    EXPECT_EQ(cell(*form, 0, 0), QStringLiteral("Д-0"));
    EXPECT_EQ(cell(*form, kCount - 1, 1), QStringLiteral("01.02.2025"));
    EXPECT_EQ(cell(*form, kCount - 1, 2), QStringLiteral("Склад №2999 «ёЁ»"));
    EXPECT_EQ(cell(*form, 5, 3), QStringLiteral("\uFFFDОО \"Заказчик\""));

    // Ctrl+End goes to the last object: selected in the model and on the screen.
    g->setFocus();
    QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
    const QModelIndex last = g->model()->index(kCount - 1, 0);
    EXPECT_EQ(g->currentIndex().row(), kCount - 1);
    EXPECT_EQ(form->model().selectedRow(), kCount - 1);
    EXPECT_TRUE(g->selectionModel()->isRowSelected(kCount - 1, {}));
    EXPECT_TRUE(g->viewport()->rect().contains(g->visualRect(last)));
    QTest::keyClick(g, Qt::Key_Up);
    EXPECT_EQ(form->model().selectedRow(), kCount - 2);

    // A double click on the row above it changes that object, in place.
    nameToType = "Изменённый";
    const QPoint at = g->visualRect(g->model()->index(kCount - 3, 2)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(openedNames.back(), "Склад №2997 «ёЁ»");
    EXPECT_EQ(cell(*form, kCount - 3, 2), QStringLiteral("Изменённый"));
    EXPECT_EQ(gridRows(*form), kCount);
    EXPECT_EQ(g->currentIndex().row(), kCount - 3);

    // Screen readers reach the cells of any row.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(g);
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->tableInterface(), nullptr);
    EXPECT_EQ(iface->tableInterface()->rowCount(), kCount);
    QAccessibleInterface* c = iface->tableInterface()->cellAt(kCount - 3, 2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->text(QAccessible::Name), QStringLiteral("Изменённый"));

    // Ctrl+Home, then "Добавить": the new last row is selected and scrolled to.
    QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(form->model().selectedRow(), 0);
    add(*form, "Новый");
    ASSERT_EQ(gridRows(*form), kCount + 1);
    EXPECT_EQ(cell(*form, kCount, 2), QStringLiteral("Новый"));
    EXPECT_EQ(g->currentIndex().row(), kCount);
    EXPECT_TRUE(g->viewport()->rect().contains(g->visualRect(g->model()->index(kCount, 0))));
    const int widths[] = {129, 124, 232, 216}; // the rows read again, the columns as they were
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(g->columnWidth(c), widths[c]);
    EXPECT_EQ(g->rowHeight(kCount), 20);

    // "Удалить" on it leaves the list as it was, the row before it selected.
    ui.answers = {velkor::Answer::Yes};
    click(*form, "SpeedButton3");
    ASSERT_EQ(gridRows(*form), kCount);
    EXPECT_EQ(g->currentIndex().row(), kCount - 1);
    EXPECT_EQ(form->model().selectedRow(), kCount - 1);
    EXPECT_EQ(cell(*form, kCount - 1, 2), QStringLiteral("Склад №2999 «ёЁ»"));
}

// Reading and writing the file runs under the wait cursor; a box or question that comes meanwhile is
// shown with the usual one, and nothing is left behind, whether the command succeeded or failed.
TEST_F(ObjectListWindow, TheFileWaitsUnderTheWaitCursorAndItsBoxesUnderTheUsualOne) {
    ASSERT_TRUE(velkor::writeFileAtomically(state.objectFilePath, std::string("\x05\x00\x00\x00junk", 8)));
    {
        TForm2 damaged(state, notingUi, runner());
        EXPECT_EQ(damaged.execGuarded(), QDialog::Rejected);
    }
    ASSERT_EQ(ui.texts().size(), 2u);
    // The reading's failure comes under the wait cursor; the opening guard's message after it.
    EXPECT_EQ(notingUi.shapes, (std::vector<Qt::CursorShape>{Qt::ArrowCursor, Qt::BitmapCursor}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    ui.clear();
    notingUi.shapes.clear();
    state.objectFilePath = (dir / "no-such-folder" / "objects.vlk").string();
    auto form = openWindow();
    add(*form, "Первый");
    ui.answers = {velkor::Answer::No};
    click(*form, "SpeedButton3"); // a question outside the file's work
    click(*form, "BitBtn1");      // the save fails: its message
    ui.answers = {velkor::Answer::Yes};
    click(*form, "BitBtn2"); // the closing question, Yes: the save fails again
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(ui.texts().size(), 4u);
    EXPECT_EQ(notingUi.shapes, (std::vector<Qt::CursorShape>{Qt::BitmapCursor, Qt::ArrowCursor,
                                                             Qt::ArrowCursor, Qt::ArrowCursor}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ui.answers = {velkor::Answer::No};
    click(*form, "BitBtn2");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
