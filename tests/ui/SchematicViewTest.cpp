/*
 * Drives a schematic view through its child widgets, found by object name, and checks what a user
 * would get from it: pixels of the picture, the sectionChosen signal, the canvas size, the saved
 * files and the spoken names. The fixture shows the view with a report object before each test.
 * positionOf gives the canvas point to click and scene() the boxes in which coloured pixels are
 * counted. Sections are compared by address, so an object entry has to stay alive while the view
 * shows it.
 */
#include "ui/SchematicView.h"

#include "TestSupport.h"
#include "core/SafeFile.h"
#include "core/UserInterface.h"
#include "reports/ReportFixtures.h"

#include <QAccessible>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace velkor {
namespace {

class SchematicViewTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the view gets complete entry, state and options.
    // Clicks and grabs need a window on screen, hence the wait for exposure.
    SchematicViewTest() : view(ui) {
        options.moduleTypeText = "МПА-80";
        view.resize(520, 640);
        view.setNetwork(&entry, &state, options);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    QWidget* canvas() { return view.findChild<QWidget*>(QStringLiteral("SchematicImage")); }
    QToolButton* button(const char* name) { return view.findChild<QToolButton*>(QString::fromLatin1(name)); }
    // Follows the first top-level section to one of its children: 0 and 1 are the sections the
    // tests call s2 and s3. Neither optional is checked, so this holds only for an entry whose
    // network and children are filled.
    const SectionRecord* section(std::size_t child) {
        return (*(*entry.network->sections)[0]->children)[child].get();
    }

    // Pixels near `colour` inside the label of a section, as the scene places it.
    int pixelsOf(const SectionRecord* s, QColor colour) {
        const QImage image = canvas()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Image pixels per scene unit, covering the zoom and the screen's pixel ratio at once. A
        // scene 400 wide grabbed 800 pixels wide gives 2, so a box at x = 10 starts at pixel 20.
        const double scale = image.width() / view.scene().width;
        int count = 0;
        for (const SchematicNode& n : view.scene().nodes) {
            if (n.part != SchematicPart::Section || n.section != s)
                continue;
            for (int y = static_cast<int>(n.box.y * scale); y < (n.box.y + n.box.height) * scale; ++y)
                for (int x = static_cast<int>(n.box.x * scale); x < (n.box.x + n.box.width) * scale; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Adds 1 when the three channel differences sum to less than 60: 15 off in
                    // each channel (45) still counts, 20 off in each (60) does not. The margin
                    // lets blended edge pixels count.
                    count += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                                 std::abs(c.blue() - colour.blue()) <
                             60;
                }
        }
        return count;
    }
    // The section chosen is drawn in the theme's selection colour; a fault's red is another thing.
    int redPixels(const SectionRecord* s) {
        return pixelsOf(s, QColor::fromRgb(static_cast<QRgb>(kFaultColour)));
    }
    int selectionPixels(const SectionRecord* s) {
        // Read from the view's own palette at each call, so the check follows whatever theme the
        // test runs under.
        return pixelsOf(s, view.palette().color(QPalette::Highlight));
    }

    // The order of these members matters: the view is built last and destroyed first, so the
    // interface, state and entry it was given outlive it.
    RecordingUi ui;
    AppState state = test::reportState(kAccessUser);
    ObjectEntry entry = test::reportObject();
    SchematicOptions options;
    SchematicView view;
};

TEST_F(SchematicViewTest, AClickNamesTheSectionUnderItAndTheBattery) {
    QSignalSpy spy(&view, &SchematicView::sectionChosen);
    const SectionRecord* s3 = section(1);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, view.positionOf(s3));
    ASSERT_EQ(spy.count(), 1);
    // takeFirst also empties the spy, so the next click is again expected to bring the count to
    // exactly 1.
    EXPECT_EQ(spy.takeFirst().at(0).value<const SectionRecord*>(), s3);
    // The view shows the choice itself: its window only listens.
    EXPECT_GT(selectionPixels(s3), 20);
    // A null section stands for the battery, both when asking for its position and as the signal's
    // argument.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, view.positionOf(nullptr));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst().at(0).value<const SectionRecord*>(), nullptr);
    // The empty corner of the picture names nothing.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(2, 2));
    // Since null already means the battery, a click on nothing must send no signal at all.
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(SchematicViewTest, TheChosenSectionIsDrawnInTheSelectionColourAndAFaultInRed) {
    const SectionRecord* s3 = section(1);
    const SectionRecord* s2 = section(0);
    // The baseline: without a choice the label holds no pixel near the selection colour, so later
    // counts come from the highlight alone.
    EXPECT_EQ(selectionPixels(s3), 0);
    view.setHighlighted(s3);
    EXPECT_GT(selectionPixels(s3), 20);
    EXPECT_EQ(selectionPixels(s2), 0);
    view.setHighlighted(s2);
    EXPECT_EQ(selectionPixels(s3), 0);
    EXPECT_GT(selectionPixels(s2), 20);
    // A chosen section must not pass for a faulty one, so the two colours have to stay further
    // apart than the margin of pixelsOf.
    EXPECT_EQ(redPixels(s2), 0);
    view.setHighlighted(nullptr);
    EXPECT_EQ(selectionPixels(s2), 0);
    // A section at fault, as the options of a failed check bring it, is red.
    SchematicOptions fault;
    // The fault travels in the options given to setNetwork, not through setHighlighted, and the
    // label then shows red without the selection colour.
    fault.highlight.section = s3;
    view.setNetwork(&entry, &state, fault);
    EXPECT_GT(redPixels(s3), 20);
    EXPECT_EQ(selectionPixels(s3), 0);
}

TEST_F(SchematicViewTest, ZoomAndFitToTheWindow) {
    const int width = canvas()->width();
    QTest::mouseClick(button("SchematicZoomIn"), Qt::LeftButton);
    // One step multiplies the zoom by 1.25; the 2 pixels allow for rounding to whole sizes.
    EXPECT_NEAR(canvas()->width(), width * 1.25, 2);
    QTest::mouseClick(button("SchematicZoomOut"), Qt::LeftButton);
    QTest::mouseClick(button("SchematicZoomOut"), Qt::LeftButton);
    // One step in and two out leave one step out: a width of 500 goes to 625, 500 and then 400.
    EXPECT_NEAR(canvas()->width(), width / 1.25, 2);
    QTest::mouseClick(button("SchematicFit"), Qt::LeftButton);
    const QSize area = view.findChild<QScrollArea*>(QStringLiteral("SchematicScroll"))->viewport()->size();
    EXPECT_LE(canvas()->width(), area.width());
    EXPECT_LE(canvas()->height(), area.height());
    // The picture keeps its proportions, so only one side has to reach the window's edge, to
    // within 2 pixels.
    EXPECT_TRUE(canvas()->width() >= area.width() - 2 || canvas()->height() >= area.height() - 2);
    // A click still finds its section at the new zoom.
    QSignalSpy spy(&view, &SchematicView::sectionChosen);
    // The position is asked for after the fit, because canvas points move with the zoom.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, view.positionOf(section(0)));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst().at(0).value<const SectionRecord*>(), section(0));
}

TEST_F(SchematicViewTest, SaveWritesTheChosenFormat) {
    test::TempDir dir;
    // The number is the chosen format: 1 for SVG, 2 for PDF, 3 for PNG. The last two names come
    // without a suffix and the files are looked up as b.pdf and c.png, so saving has to add it.
    ui.fileChoices.push_back(FileChoice{(dir / "a.svg").string(), 1});
    ui.fileChoices.push_back(FileChoice{(dir / "b").string(), 2});
    ui.fileChoices.push_back(FileChoice{(dir / "c").string(), 3});
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(button("SchematicSave"), Qt::LeftButton);
    EXPECT_NE(readWholeFile(dir / "a.svg").value_or("").find("<svg"), std::string::npos);
    EXPECT_EQ(readWholeFile(dir / "b.pdf").value_or("").substr(0, 5), "%PDF-");
    // A PNG file starts with one non-text byte before these letters, hence the offset of 1.
    EXPECT_EQ(readWholeFile(dir / "c.png").value_or("").substr(1, 3), "PNG");
    EXPECT_TRUE(ui.texts().empty());
    ASSERT_EQ(ui.dialogRequests.size(), 3u);
    EXPECT_EQ(ui.dialogRequests[0].filter, kSchematicFilter);
}

TEST_F(SchematicViewTest, WithoutAnObjectNothingIsDrawnOrSaved) {
    view.setNetwork(nullptr, nullptr, options);
    EXPECT_EQ(canvas()->size(), QSize(0, 0));
    EXPECT_FALSE(button("SchematicSave")->isEnabled());
    QSignalSpy spy(&view, &SchematicView::sectionChosen);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(SchematicViewTest, AThousandNozzlesFitTheWindowAndStillAnswerClicks) {
    // Section No. 1 with ten branches, each a tee chain of a hundred sections with a nozzle at every end.
    ObjectEntry big = test::reportObject();
    SectionRecord& top = *(*big.network->sections)[0];
    // Replaces the fixture's children with an empty list, so the tree below holds only the
    // generated sections.
    top.children.emplace();
    std::int32_t number = 1;
    // Keeps plain addresses; they stay valid while the lists grow, because the lists hold pointers
    // to the sections rather than the sections themselves.
    std::vector<const SectionRecord*> ends;
    for (int branch = 0; branch < 10; ++branch) {
        top.children->push_back(test::section(++number, "x"));
        SectionRecord* s = top.children->back().get();
        for (int k = 0; k < 100; ++k) {
            s->children.emplace();
            s->children->push_back(test::section(++number, "x"));
            s->children->back()->fittings = std::vector<FitingUse>{test::nozzle(0, 1e5)};
            ends.push_back(s->children->back().get());
            // The nozzle is added first and the continuing section second, so back() is the next
            // link of the chain. The hundredth step adds no link, which leaves a nozzle at the
            // very end.
            if (k < 99) {
                s->children->push_back(test::section(++number, "x"));
                s = s->children->back().get();
            }
        }
    }
    view.setNetwork(&big, &state, options);
    QTest::mouseClick(button("SchematicFit"), Qt::LeftButton);
    const QSize area = view.findChild<QScrollArea*>(QStringLiteral("SchematicScroll"))->viewport()->size();
    EXPECT_LE(canvas()->width(), area.width());
    EXPECT_LE(canvas()->height(), area.height());
    // Zoomed in as far as it goes (8 pixels a point: the labels' 8 points are 64 pixels high), only what
    // the window shows is drawn, and a click finds its nozzle.
    for (int i = 0, width = -1; i < 40 && canvas()->width() != width; ++i) {
        // Remembers the width before the click, so the loop ends after the first click that
        // changes nothing; the limit of 40 stops it if the zoom never settles.
        width = canvas()->width();
        QTest::mouseClick(button("SchematicZoomIn"), Qt::LeftButton);
    }
    EXPECT_DOUBLE_EQ(view.zoom(), 8);
    EXPECT_NEAR(canvas()->width(), view.scene().width * 8, 1);
    QSignalSpy spy(&view, &SchematicView::sectionChosen);
    // Each branch adds 100 ends, so index 537 is step 37 of branch 5, both counted from zero: deep
    // inside the picture, away from its edges.
    const SectionRecord* end = ends[537];
    QScrollArea* scroll = view.findChild<QScrollArea*>(QStringLiteral("SchematicScroll"));
    const QPoint p = view.positionOf(end);
    // Brings the point into the window before the click. It is in canvas coordinates, so scrolling
    // does not change it.
    scroll->ensureVisible(p.x(), p.y());
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, p);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst().at(0).value<const SectionRecord*>(), end);
    // What is shown there is the nozzle's label, drawn for the window's area alone.
    const QImage shown = scroll->viewport()->grab().toImage();
    // The area is in logical pixels and the painted size in device pixels: at a ratio of 2, a
    // window 500 wide allows 1001.
    EXPECT_LE(view.paintedPixels().width(), area.width() * shown.devicePixelRatio() + 1);
    EXPECT_LE(view.paintedPixels().height(), area.height() * shown.devicePixelRatio() + 1);
    // Counts dark pixels, so that a blank or barely drawn window fails even though the click was
    // answered.
    int ink = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            ink += qGray(shown.pixel(x, y)) < 100;
    EXPECT_GT(ink, 500);
    // The large object is local and dies before the fixture's view, so the view is put back on the
    // entry that outlives it.
    view.setNetwork(&entry, &state, options);
}

TEST_F(SchematicViewTest, EveryControlHasAnAccessibleName) {
    for (const char* name : {"SchematicZoomIn", "SchematicZoomOut", "SchematicFit", "SchematicSave"}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button(name));
        // Stops the test here on a null interface, which the next line would dereference.
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << name;
    }
    QAccessibleInterface* save = QAccessible::queryAccessibleInterface(button("SchematicSave"));
    EXPECT_EQ(save->text(QAccessible::Name), QStringLiteral("Сохранить схему…"));
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(canvas());
    EXPECT_EQ(picture->text(QAccessible::Name), QStringLiteral("Схема трубопроводной разводки"));
}

} // namespace
} // namespace velkor
