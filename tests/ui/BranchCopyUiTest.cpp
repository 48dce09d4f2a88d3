// The object editor's tree with copy and paste, its keys and context menu, and the "Спецификация"
// command, driven with the real network dialogs as a user drives them.
#include "ui/Unit3.h"

#include "EditorUiSupport.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "reports/DocxReader.h"
#include "reports/PartsReport.h"
#include "ui/NetworkDialogs.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>

namespace velkor {
namespace {

using test::child;

constexpr int kObjectTab = 1;
constexpr int kSectionsTab = 2;

QString accessibleName(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface != nullptr ? iface->text(QAccessible::Name) : QString();
}

// Runs `act` on the modal dialog named `objectName` when it opens over the (modal) editor; gives up after
// a few seconds.
void whenDialogOpens(const char* objectName, std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    const QString name = QString::fromLatin1(objectName);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, name, act = std::move(act)] {
        QWidget* w = QApplication::activeModalWidget();
        if (w != nullptr && w->isVisible() && w->objectName() == name) {
            timer->stop();
            timer->deleteLater();
            w->activateWindow();
            act(w);
            QTimer::singleShot(3000, w, [w] {
                if (auto* d = qobject_cast<QDialog*>(w); d != nullptr && d->isVisible())
                    d->reject();
            });
        } else if (++*tries > 300) {
            ADD_FAILURE() << name.toStdString() << " did not open";
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Every mouse click and key press the user gives the network, counted.
struct Hands {
    int clicks = 0;
    int keys = 0;
    void click(QWidget* w, QPoint at = {}) {
        ++clicks;
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    }
    // Between two keys of a person the window has laid itself out again.
    void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        ++keys;
        QTest::keyClick(w, k, mods);
        QApplication::processEvents();
    }
    void type(QWidget* w, const QString& text) {
        keys += static_cast<int>(text.size());
        test::typeText(w, text);
    }
};

// The editor window with the real network dialogs, on a new one-module object whose zone has `nozzles`
// nozzles; the mass calculated and the tab "Участки" shown.
struct Window {
    explicit Window(const QString& nozzles = QStringLiteral("1"), const QString& side = QStringLiteral("1")) {
        EXPECT_TRUE(model.open(nullptr, test::kToday));
        form = std::make_unique<TForm3>(model, ui, dialogs);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        test::retype(child<QLineEdit>(*form, "Edit1"), QStringLiteral("17/24"));
        test::retype(child<QLineEdit>(*form, "Edit3"), QStringLiteral("Склад"));
        child<QTabWidget>(*form, "PageControl1")->setCurrentIndex(kObjectTab);
        test::retype(child<QLineEdit>(*form, "Edit12"), QStringLiteral("Зона 1"));
        for (const char* box : {"Edit14", "Edit16", "Edit17"})
            test::retype(child<QLineEdit>(*form, box), side);
        test::retype(child<QLineEdit>(*form, "Edit18"), nozzles);
        child<QComboBox>(*form, "ComboBox2")->setCurrentIndex(4); // 100 l: one module
        QTest::mouseClick(child<QPushButton>(*form, "SpeedButton8"), Qt::LeftButton);
        EXPECT_TRUE(child<QTabWidget>(*form, "PageControl1")->isTabVisible(kSectionsTab))
            << (ui.texts().empty() ? std::string() : ui.texts().front());
        EXPECT_EQ(treeTexts().size(), 2) << treeTexts().join(QLatin1Char('|')).toStdString();
        child<QTabWidget>(*form, "PageControl1")->setCurrentIndex(kSectionsTab);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tree()));
        tree()->setFocus();
    }
    QTreeWidget* tree() { return child<QTreeWidget>(*form, "TreeView1"); }
    QPushButton* button(const char* name) { return child<QPushButton>(*form, name); }
    QStringList treeTexts() {
        QStringList texts;
        for (QTreeWidgetItemIterator it(tree()); *it; ++it)
            texts << (*it)->text(0);
        return texts;
    }

    // The section dialog that the next command opens: the length and the diameter typed (Tab from the
    // name to the length, twice more to the diameter), each fitting added with the dialog's "Добавить"
    // and its type chosen by Down presses in the fitting dialog, then Enter.
    void answerSection(Hands& hands, const QString& length, const QString& diameter,
                       std::vector<int> fitings) {
        whenDialogOpens("EdLine", [&hands, length, diameter, fitings](QWidget* w) {
            hands.key(w->focusWidget(), Qt::Key_Tab);
            hands.type(w->focusWidget(), length);
            hands.key(w->focusWidget(), Qt::Key_Tab);
            hands.key(w->focusWidget(), Qt::Key_Tab);
            hands.type(w->focusWidget(), diameter);
            for (const int f : fitings) {
                whenDialogOpens("AddFiting", [&hands, f](QWidget* d) {
                    for (int i = 0; i < f; ++i)
                        hands.key(d->focusWidget(), Qt::Key_Down);
                    hands.key(d->focusWidget(), Qt::Key_Return);
                });
                hands.click(child<QPushButton>(*w, "SpeedButton1"));
            }
            hands.key(w->focusWidget(), Qt::Key_Return);
        });
    }

    AppState state = test::factoryState();
    RecordingUi ui;
    ObjectEditorModel model{state, ui};
    QtNetworkDialogRunner dialogs{ui, nullptr};
    std::unique_ptr<TForm3> form;
};

// A comb of 30 nozzles: section No. 1 (a tee) with one nozzle section is made by hand; then Ctrl+C on
// section No. 1 and 28 times Ctrl+V (each paste lands on the branch just pasted, which stays selected);
// the last nozzle is a copy of a nozzle section pasted on the last node.
TEST(BranchCopyWindow, AThirtyNozzleCombTakesAFewKeys) {
    test::TempDir dir;
    Window w(QStringLiteral("30"), QStringLiteral("1.2"));
    ASSERT_EQ(w.model.workingCopy().header.moduleCount, 1);
    QTreeWidget* tree = w.tree();
    Hands hands;
    // The battery: Home, Enter, the first hose with Down, Enter.
    hands.key(tree, Qt::Key_Home);
    whenDialogOpens("EdBatarey", [&hands](QWidget* d) {
        hands.key(d->focusWidget(), Qt::Key_Down);
        hands.key(d->focusWidget(), Qt::Key_Return);
    });
    hands.key(tree, Qt::Key_Return);
    EXPECT_TRUE(w.model.networkTab().selected().has_value());
    EXPECT_EQ(w.model.workingCopy().network->rukavIndex, 0);
    // Section No. 1: 1 m of 20 mm with a through tee (the third fitting type: two Down presses).
    hands.key(tree, Qt::Key_Down);
    w.answerSection(hands, QStringLiteral("1"), QStringLiteral("20"), {kThroughTeeFiting});
    hands.key(tree, Qt::Key_Return);
    // Its nozzle section: Insert, 0.5 m of 15 mm with the nozzle (the first fitting type).
    w.answerSection(hands, QStringLiteral("0.5"), QStringLiteral("15"), {kNozzleFiting});
    hands.key(tree, Qt::Key_Insert);
    ASSERT_TRUE(w.ui.texts().empty()) << w.ui.texts().front();
    ASSERT_EQ(w.treeTexts().size(), 3);
    // Up to section No. 1, Ctrl+C; Ctrl+V 28 times.
    hands.key(tree, Qt::Key_Up);
    hands.key(tree, Qt::Key_C, Qt::ControlModifier);
    for (int i = 0; i < 28; ++i) {
        hands.key(tree, Qt::Key_V, Qt::ControlModifier);
    }
    // The last nozzle: Down to the pasted nozzle section, Ctrl+C, Up to its node, Ctrl+V.
    hands.key(tree, Qt::Key_Down);
    hands.key(tree, Qt::Key_C, Qt::ControlModifier);
    hands.key(tree, Qt::Key_Up);
    hands.key(tree, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(w.ui.texts().empty()) << w.ui.texts().front();

    // 59 sections below the battery: 30 nodes and 29 + 1 nozzle sections, numbered 1 to 59.
    const auto& nodes = w.model.networkTab().nodes();
    ASSERT_EQ(nodes.size(), 60u) << w.treeTexts().mid(50).join(QLatin1Char('\n')).toStdString();
    int nozzles = 0;
    std::vector<int> numbers;
    for (const auto& node : nodes) {
        if (!node.section)
            continue;
        numbers.push_back(node.section->number);
        if (node.section->fittings)
            for (const FitingUse& f : *node.section->fittings)
                nozzles += f.fitingIndex == kNozzleFiting ? f.count : 0;
    }
    EXPECT_EQ(nozzles, 30);
    std::sort(numbers.begin(), numbers.end());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], static_cast<int>(i) + 1);
    EXPECT_EQ(w.treeTexts().size(), 60);
    std::printf("[ comb    ] 30 nozzles: %d clicks, %d keys\n", hands.clicks, hands.keys);
    EXPECT_LE(hands.clicks + hands.keys, 70);

    // "Спецификация" is enabled only by a successful hydraulic calculation.
    EXPECT_FALSE(w.button("SpeedButton11")->isEnabled());
    QTest::mouseClick(w.button("SpeedButton7"), Qt::LeftButton);
    ASSERT_EQ(w.model.workingCopy().header.hydraulicsDone, 1)
        << (w.ui.texts().empty() ? std::string() : w.ui.texts().front());
    ASSERT_TRUE(w.button("SpeedButton11")->isEnabled());
    test::saveShot(w.form.get(), QStringLiteral("Form3-comb"));
    w.ui.clear();
    w.ui.fileChoices.push_back(FileChoice{(dir.path() / "equipment").string(), 1});
    QTest::mouseClick(w.button("SpeedButton11"), Qt::LeftButton);
    ASSERT_EQ(w.ui.dialogRequests.size(), 1u);
    EXPECT_EQ(w.ui.dialogRequests[0].filter, kPartsReportFilter);
    // With VELKOR_SHOTS the document is kept beside the pictures of the windows, to be looked at.
    if (const QString shots = qEnvironmentVariable("VELKOR_SHOTS"); !shots.isEmpty())
        std::filesystem::copy_file(dir.path() / "equipment.docx",
                                   shots.toStdString() + "/Form3-comb-equipment.docx",
                                   std::filesystem::copy_options::overwrite_existing);
    const nlohmann::json docx = test::readDocx(dir.path() / "equipment.docx");
    bool thirty = false;
    for (const auto& block : test::bodyOf(docx))
        if (block["type"] == "table")
            for (const auto& row : block["cells"])
                thirty |= row[1][0]["text"].get<std::string>().starts_with("Насадка, зона «Зона 1»") &&
                          row[6][0]["text"] == "30";
    EXPECT_TRUE(thirty);
    // A refused command changes nothing and keeps the command; a change of the network disables it.
    w.ui.clear();
    hands.key(tree, Qt::Key_Home);
    hands.key(tree, Qt::Key_Down);
    hands.key(tree, Qt::Key_Delete); // section No. 1 is never deleted, without a question
    EXPECT_TRUE(w.ui.texts().empty());
    hands.key(tree, Qt::Key_Down);
    hands.key(tree, Qt::Key_Down);
    hands.key(tree, Qt::Key_V, Qt::ControlModifier); // section 3 already feeds two sections
    EXPECT_EQ(w.ui.texts(), std::vector<std::string>{"Узел может иметь только 2 участка"});
    EXPECT_TRUE(w.button("SpeedButton11")->isEnabled());
    w.ui.clear();
    hands.key(tree, Qt::Key_Up);
    w.ui.answers.push_back(Answer::Yes);
    hands.key(tree, Qt::Key_Delete);
    EXPECT_EQ(w.ui.texts(), std::vector<std::string>{kDeleteQuestion});
    EXPECT_EQ(w.treeTexts().size(), 59);
    EXPECT_FALSE(w.button("SpeedButton11")->isEnabled());
}

// The context menu names its items for accessibility clients, offers them as the model allows and runs
// them; a refused paste shows the rule's message.
TEST(BranchCopyWindow, TheContextMenuCopiesAndPastes) {
    Window w;
    QTreeWidget* tree = w.tree();
    EXPECT_EQ(accessibleName(w.button("SpeedButton11")), QStringLiteral("Спецификация"));
    EXPECT_FALSE(w.button("SpeedButton11")->isEnabled());
    auto* menu = w.form->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
    ASSERT_NE(menu, nullptr);
    const QStringList expected{QStringLiteral("Добавить"), QStringLiteral("Изменить"),
                               QStringLiteral("Удалить"), QStringLiteral("Копировать ветвь"),
                               QStringLiteral("Вставить ветвь")};
    QStringList names;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(iface, nullptr);
    for (int i = 0; i < iface->childCount(); ++i)
        if (iface->child(i)->role() == QAccessible::MenuItem)
            names << iface->child(i)->text(QAccessible::Name);
    EXPECT_EQ(names, expected);
    for (QAction* a : menu->actions())
        EXPECT_TRUE(a->isSeparator() || a->text().contains(QLatin1Char('&'))) << a->text().toStdString();

    // The menu on section No. 1: copy offered, paste not (nothing copied yet).
    auto rectOf = [&](int row) {
        QTreeWidgetItemIterator it(tree);
        for (int i = 0; i < row; ++i)
            ++it;
        return tree->visualItemRect(*it).center();
    };
    tree->customContextMenuRequested(rectOf(1));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    auto* copy = menu->findChild<QAction*>(QStringLiteral("CopyBranch1"));
    auto* paste = menu->findChild<QAction*>(QStringLiteral("PasteBranch1"));
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_FALSE(paste->isEnabled());
    test::saveShot(menu, QStringLiteral("Form3-popup"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copy).center());
    ASSERT_TRUE(w.state.networkClipboard);
    // On the battery neither is offered; on section No. 1 the paste is.
    tree->customContextMenuRequested(rectOf(0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(paste->isEnabled());
    menu->close();
    tree->customContextMenuRequested(rectOf(1));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_TRUE(paste->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
    EXPECT_TRUE(w.ui.texts().empty()) << w.ui.texts().front();
    EXPECT_EQ(w.treeTexts().size(), 3);
    EXPECT_TRUE(w.treeTexts()[2].startsWith(QStringLiteral("Участок №2")));
    // A second paste on section No. 1, which has no tee: the rule's message, nothing pasted.
    tree->customContextMenuRequested(rectOf(1));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
    EXPECT_EQ(w.ui.texts(), std::vector<std::string>{"Узел должен иметь тройник"});
    EXPECT_EQ(w.treeTexts().size(), 3);
    test::saveShot(w.form.get(), QStringLiteral("Form3-sections"));
}

} // namespace
} // namespace velkor
