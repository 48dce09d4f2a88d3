/*
 * Checks the drawing of a pipe network from the laid-out scene to the finished files. Most tests
 * build an object, lay it out with buildSchematic, schematicSheets or schematicPages, and tie
 * texts to nodes by position: a text belongs to the box that contains it. The others write SVG,
 * PDF, PNG or a Word report into a temporary folder and read the result back with pugixml, a byte
 * search, the PNG header or an external script. Highlights are set by section pointer, so the
 * object must outlive both the options and the scenes made from it.
 */
#include "reports/Schematic.h"

#include "DocxReader.h"
#include "NetworkTestSupport.h"
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "core/Errors.h"
#include "core/File1.h"
#include "core/SafeFile.h"
#include "core/UserInterface.h"
#include "reports/HydraulicReport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <random>

namespace velkor {
namespace {

using nlohmann::json;

// The texts drawn inside a box of the scene.
std::vector<std::string> textsIn(const SchematicScene& scene, const SchematicRect& box) {
    // The point tested lies 0.01 right of and below the text's position, so a text that starts
    // exactly on the left or top edge of the box counts as inside. The result keeps the order of
    // scene.texts; callers rely on it when they take the first entry as the title or compare the
    // whole list.
    std::vector<std::string> out;
    for (const SchematicText& t : scene.texts)
        if (box.contains(t.x + 0.01, t.y + 0.01))
            out.push_back(t.text);
    return out;
}

// The part is tested before the section is dereferenced, so nodes of other kinds are passed over
// whatever their section holds. The pointer returned points into scene.nodes and lasts as long as
// the scene; it is null when the section has no nozzle.
const SchematicNode* nozzleOf(const SchematicScene& scene, std::int32_t number) {
    for (const SchematicNode& n : scene.nodes)
        if (n.part == SchematicPart::Nozzle && n.section->number == number)
            return &n;
    return nullptr;
}

// Compares whole texts, not parts of them: "9 МПа" is not found in "19 МПа".
bool has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A network of tees below a collector with `leaves` end sections, each with the nozzle of zone 0.
ObjectEntry bigObject(int leaves) {
    // Header, zone and agent position come from the hand-made object; the network is replaced.
    // Each round below turns one end section into a tee with two new ends, so the ends grow by one
    // a round and the tree has 1 + 2 * (leaves - 1) sections: 239 for 120 leaves, 1999 for 1000.
    ObjectEntry e = test::reportObject();
    // The zone must declare as many nozzles as the network gets, because the mean mass is taken
    // over the declared count.
    e.zones[0].nozzleCount = leaves;
    e.network = std::make_unique<BatareyRecord>();
    e.network->rukavIndex = 0;
    e.network->sections.emplace();
    e.network->sections->push_back(test::makeSection(kCollectorNumber, "Коллектор", 1, 80));
    // The sections that still have nothing below them. The pointers stay good while the tree
    // grows, because the sections are held by unique_ptr and a growing vector moves only the
    // owners.
    std::vector<SectionRecord*> open{e.network->sections->back().get()};
    // A fixed seed gives the same tree on each run. The distribution may still map the numbers
    // differently in another standard library, so the tests rely on counts and not on a particular
    // shape.
    std::mt19937 random(11);
    int number = 0;
    for (int ends = 1; ends < leaves; ++ends) {
        // A round takes one section out and puts two in, so the list is never empty here and
        // size() - 1 cannot wrap.
        const std::size_t k = std::uniform_int_distribution<std::size_t>(0, open.size() - 1)(random);
        SectionRecord* s = open[k];
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
        s->fittings = std::vector<FitingUse>{test::tee()};
        for (int c = 0; c < 2; ++c) {
            ++number;
            // The term number % 4 varies the sections: number 1 gives 2.5, number 3 gives 4.5 and
            // number 4 gives 1.5.
            open.push_back(&test::addChild(*s, test::makeSection(number, "Участок", 1.5 + number % 4, 20)));
        }
    }
    // What is left in the list are the ends. Adding the section number gives the nozzles slightly
    // different characteristics. With one leaf the loop above does not run and the collector
    // itself gets the nozzle.
    for (SectionRecord* s : open)
        s->fittings = std::vector<FitingUse>{test::fiting(1, 2), test::nozzle(0, 1e5 + s->number)};
    return e;
}

// The drawing prints one decimal and drops a trailing zero: 46.598.. becomes "46.6", 3.422..
// becomes "3.4", 41.051.. becomes "41.1" and 9.032.. becomes "9".
TEST(Schematic, NozzlesShowTheFiguresOfTheWordReport) {
    // The object worked out by hand: 46.6 kg at 3.4 MPa and 41.1 kg at 9 MPa, as the report prints them.
    const ObjectEntry e = test::fewerRowsObject();
    SchematicOptions options;
    options.moduleTypeText = "МПА-100";
    options.figures = true;
    const SchematicScene admin = buildSchematic(e, test::cubicAgentState(kAccessAdmin), options);
    const SchematicNode* first = nozzleOf(admin, 1);
    const SchematicNode* second = nozzleOf(admin, 2);
    // Stops the test before the boxes of a missing nozzle are read through a null pointer.
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(has(textsIn(admin, first->box), "46.6 кг"));
    EXPECT_TRUE(has(textsIn(admin, first->box), "3.4 МПа"));
    EXPECT_TRUE(has(textsIn(admin, second->box), "41.1 кг"));
    EXPECT_TRUE(has(textsIn(admin, second->box), "9 МПа"));
    // The heading is the first text of the scene; its 5 is the module count of the object's
    // header, while the type name comes from the options.
    EXPECT_EQ(admin.texts[0].text, "Батарея: МПА-100 × 5");

    // A user sees the masses, never the pressures; without figures, only the zones.
    const SchematicScene user = buildSchematic(e, test::cubicAgentState(kAccessUser), options);
    options.figures = false;
    const SchematicScene bare = buildSchematic(e, test::cubicAgentState(kAccessUser), options);
    // Searches the whole scene and not just the nozzle boxes, so a pressure printed anywhere in a
    // user's drawing fails the test.
    for (const SchematicText& t : user.texts)
        EXPECT_EQ(t.text.find("МПа"), std::string::npos) << t.text;
    EXPECT_TRUE(has(textsIn(user, nozzleOf(user, 1)->box), "46.6 кг"));
    // The nozzle's mark, as the equipment list names it, above its zone.
    EXPECT_EQ(textsIn(bare, nozzleOf(bare, 1)->box), (std::vector<std::string>{"Н1", "Хранилище"}));
}

// The expected figures go through numberText, the program's own formatting, so the test fixes
// which values appear beside which section and leaves the number format to others. The section's
// number has to come first in its box.
TEST(Schematic, SectionsAreLabelledWithNumberLengthDiameterAndFittings) {
    const ObjectEntry e = test::reportObject();
    const SchematicScene scene = buildSchematic(e, test::reportState(kAccessUser), {});
    for (const SchematicNode& n : scene.nodes) {
        if (n.part != SchematicPart::Section)
            continue;
        const auto texts = textsIn(scene, n.box);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0], "№" + std::to_string(n.section->number));
        EXPECT_TRUE(has(texts, numberText(n.section->length) + " м"));
        EXPECT_TRUE(has(texts, numberText(n.section->diameter) + " мм"));
    }
    // Sections 1 and 3 carry a tee: two junction dots.
    EXPECT_EQ(scene.dots.size(), 2u);
}

TEST(Schematic, TheSvgCarriesEverySectionsLabel) {
    const ObjectEntry e = bigObject(120);
    test::TempDir dir;
    // The file is complete when the call returns, so it can be parsed straight away.
    writeSchematic(e, test::reportState(kAccessUser), {}, (dir / "net.svg").string());
    pugi::xml_document svg;
    ASSERT_TRUE(svg.load_file((dir / "net.svg").c_str()));
    std::map<std::string, int> texts;
    for (const auto& node : svg.select_nodes("//text"))
        ++texts[node.node().text().get()];
    // Walks the object's own tree and looks up each section in the file, so a section that the
    // layout lost is noticed. The explicit stack makes the visiting order irrelevant.
    std::vector<const SectionRecord*> stack{(*e.network->sections)[0].get()};
    int sections = 0;
    while (!stack.empty()) {
        const SectionRecord* s = stack.back();
        stack.pop_back();
        ++sections;
        // The collector carries a negative number and is titled by a word instead.
        const std::string title = s->number < 0 ? "Коллектор" : "№" + std::to_string(s->number);
        // Exactly one: a label drawn twice fails as well as a lost one. The map's operator[] gives
        // 0 for a title that is not in the file, so a loss shows up as an ordinary mismatch.
        EXPECT_EQ(texts[title], 1) << title;
        if (s->children)
            for (const auto& c : *s->children)
                stack.push_back(c.get());
    }
    // One zone name for each of the 120 nozzles, which also means that nothing else in the picture
    // repeats the name as a text of its own.
    EXPECT_EQ(texts["Зона 1"], 120);
    // Guards the loop against passing on a tree that was hardly walked; with 120 ends there are
    // 239 sections.
    EXPECT_GT(sections, 200);
    // The picture itself is drawn: the lines and symbols besides the labels.
    EXPECT_TRUE(svg.select_node("//*[local-name()='path']"));
}

TEST(Schematic, PdfAndPngAreWrittenAndOtherNamesRefused) {
    const ObjectEntry e = test::reportObject();
    test::TempDir dir;
    writeSchematic(e, test::reportState(kAccessUser), {}, (dir / "a.pdf").string());
    // The extension is matched without regard to case, and the file keeps the name as given.
    writeSchematic(e, test::reportState(kAccessUser), {}, (dir / "a.PNG").string());
    EXPECT_EQ(readWholeFile(dir / "a.pdf").value().substr(0, 5), "%PDF-");
    // The first byte of a PNG file is not a letter, so the comparison starts at the second.
    EXPECT_EQ(readWholeFile(dir / "a.PNG").value().substr(1, 3), "PNG");
    // An unknown extension and a folder that does not exist both end in VelkorError; the folder is
    // not created on the way.
    EXPECT_THROW(writeSchematic(e, test::reportState(kAccessUser), {}, (dir / "a.jpg").string()),
                 VelkorError);
    EXPECT_THROW(writeSchematic(e, test::reportState(kAccessUser), {}, (dir / "none" / "a.svg").string()),
                 VelkorError);
}

// The pixel size of a PNG file, from its header.
std::pair<std::uint32_t, std::uint32_t> pngPixels(const std::string& png) {
    // Reads four bytes with the highest first: 00 00 06 94 gives 6 * 256 + 148 = 1684. The cast
    // matters for bytes from 0x80 up, such as this 0x94, which a signed char would turn negative
    // and so spoil the bits already gathered. A file that is too short makes at() throw.
    auto word32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k)
            v = (v << 8) | static_cast<unsigned char>(png.at(at + k));
        return v;
    };
    // The signature takes 8 bytes, and the length and name of the first chunk 8 more, so the width
    // starts at byte 16 and the height at byte 20.
    return {word32(16), word32(20)};
}

std::size_t countOf(const std::string& text, const std::string& what) {
    // The search resumes one character after the last match, so overlapping matches count too:
    // "aa" is found twice in "aaa".
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A network too large for one A3 sheet: a PDF of A3 pages, one PNG a sheet, an SVG of one picture; the
// "Сохранить схему…" command says where the sheets went. A small network stays one picture of its size.
TEST(Schematic, ALargeNetworkIsWrittenOnA3SheetsOneFileAPageForPng) {
    test::TempDir dir;
    const AppState state = test::reportState(kAccessUser);
    const ObjectEntry big = bigObject(300);
    const std::vector<SchematicScene> sheets = schematicSheets(big, state, {});
    ASSERT_GT(sheets.size(), 1u);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // A3 lying on its side, in points of 1/72 inch: 420 / 25.4 * 72 = 1190.55 and 297 / 25.4 *
        // 72 = 841.89.
        EXPECT_NEAR(sheets[i].width, 1190.55, 0.01);
        EXPECT_NEAR(sheets[i].height, 841.89, 0.01);
        ASSERT_FALSE(sheets[i].texts.empty());
        EXPECT_EQ(sheets[i].texts.front().text,
                  "Схема трубопроводной разводки, лист " + std::to_string(i + 1));
        // Here y is taken as the top of the text, so its size is added to find the lower end.
        // Across the sheet only the starting point is tested; the node boxes below cover the right
        // margin.
        for (const SchematicText& t : sheets[i].texts) {
            EXPECT_GE(t.size, 6 - 1e-9) << t.text;
            EXPECT_GE(t.x, 0);
            EXPECT_LE(t.x, sheets[i].width);
            EXPECT_LE(t.y + t.size, sheets[i].height);
        }
        for (const SchematicNode& n : sheets[i].nodes)
            EXPECT_LE(n.box.x + n.box.width, sheets[i].width - 28.3);
    }

    const std::vector<std::string> pdf = writeSchematic(big, state, {}, (dir / "big.pdf").string());
    EXPECT_EQ(pdf, std::vector<std::string>{(dir / "big.pdf").string()});
    const std::string bytes = readWholeFile(dir / "big.pdf").value();
    // The character after "/Page" is part of the search, so that the "/Type /Pages" entry of the
    // page tree is not counted as a page.
    EXPECT_EQ(countOf(bytes, "/Type /Page\n") + countOf(bytes, "/Type /Page "), sheets.size());
    EXPECT_EQ(countOf(bytes, "/MediaBox [ 0 0 1190.551181 841.889764 ]"), sheets.size());

    const std::vector<std::string> png = writeSchematic(big, state, {}, (dir / "big.png").string());
    ASSERT_EQ(png.size(), sheets.size());
    for (std::size_t i = 0; i < png.size(); ++i) {
        EXPECT_EQ(png[i], (dir / ("big-" + std::to_string(i + 1) + ".png")).string());
        // The sheet at 144 dpi: its labels as large as on paper.
        EXPECT_EQ(pngPixels(readWholeFile(png[i]).value()),
                  (std::pair<std::uint32_t, std::uint32_t>{2382, 1684}));
    }
    // With several sheets the plain name is not used for a file; the numbered files take its
    // place.
    EXPECT_FALSE(std::filesystem::exists(dir / "big.png"));
    EXPECT_EQ(writeSchematic(big, state, {}, (dir / "big.svg").string()).size(), 1u);

    RecordingUi ui;
    ui.fileChoices.push_back(FileChoice{(dir / "plan").string(), 3});
    // The command returns the chosen name with its extension, while the message below names the
    // first and last numbered files that were really written.
    EXPECT_EQ(saveSchematic(big, state, {}, ui), (dir / "plan.png").string());
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_EQ(ui.texts()[0],
              "Схема не помещается на один лист и сохранена по листам, по рисунку на лист (листов: " +
                  std::to_string(sheets.size()) + "): «" + (dir / "plan-1.png").string() + "» … «" +
                  (dir / ("plan-" + std::to_string(sheets.size()) + ".png")).string() + "».");

    const ObjectEntry small = test::reportObject();
    // An empty list means that no sheets are needed; the network is then drawn as a single
    // picture.
    EXPECT_TRUE(schematicSheets(small, state, {}).empty());
    EXPECT_EQ(writeSchematic(small, state, {}, (dir / "small.png").string()),
              std::vector<std::string>{(dir / "small.png").string()});
    // The picture at twice its points: the network, and the legend below it (as wide as its lines need).
    const SchematicScene scene = buildSchematic(small, state, {});
    const auto pixels = pngPixels(readWholeFile(dir / "small.png").value());
    EXPECT_GE(pixels.first, static_cast<std::uint32_t>(std::ceil(scene.width * 2)));
    EXPECT_GT(pixels.second, static_cast<std::uint32_t>(std::ceil(scene.height * 2)));
}

TEST(Schematic, SaveAsksForTheFileAndTakesTheFormatOfTheChosenType) {
    const ObjectEntry e = test::reportObject();
    test::TempDir dir;
    RecordingUi ui;
    // The second value is the chosen file type: 1 is SVG, 2 is PDF, 3 is PNG. It decides the
    // format, and its extension is added unless the name already ends in it. So "plan.png" stays
    // as it is for type 3 but becomes "plan.png.svg" for type 1.
    ui.fileChoices.push_back(FileChoice{(dir / "plan").string(), 2});
    ui.fileChoices.push_back(FileChoice{(dir / "plan.png").string(), 3});
    ui.fileChoices.push_back(FileChoice{(dir / "plan.png").string(), 1});
    EXPECT_EQ(saveSchematic(e, test::reportState(kAccessUser), {}, ui), (dir / "plan.pdf").string());
    EXPECT_EQ(saveSchematic(e, test::reportState(kAccessUser), {}, ui), (dir / "plan.png").string());
    EXPECT_EQ(saveSchematic(e, test::reportState(kAccessUser), {}, ui), (dir / "plan.png.svg").string());
    EXPECT_EQ(readWholeFile(dir / "plan.pdf").value().substr(0, 5), "%PDF-");
    EXPECT_EQ(readWholeFile(dir / "plan.png").value().substr(1, 3), "PNG");
    EXPECT_NE(readWholeFile(dir / "plan.png.svg").value().find("<svg"), std::string::npos);
    EXPECT_EQ(ui.events.size(), 3u); // three dialogs, no message
    // A cancel writes nothing; a folder that does not exist is reported.
    EXPECT_EQ(saveSchematic(e, test::reportState(kAccessUser), {}, ui), std::nullopt);
    ui.fileChoices.push_back(FileChoice{(dir / "none" / "plan.svg").string(), 1});
    // A failed write returns the same empty value as a cancel; the message shown is what tells
    // them apart.
    EXPECT_EQ(saveSchematic(e, test::reportState(kAccessUser), {}, ui), std::nullopt);
    ASSERT_FALSE(ui.texts().empty());
    EXPECT_NE(ui.texts().back().find("none/plan.svg"), std::string::npos);
}

TEST(Schematic, AChecksMessageNamesWhatIsHighlighted) {
    const ObjectEntry e = test::reportObject();
    const BatareyRecord& net = *e.network;
    // The path to section 4 follows the fixture: section 1 has the children 2 and 3, and section 4
    // hangs below 3.
    const SectionRecord* s1 = (*net.sections)[0].get();
    const SectionRecord* s3 = (*s1->children)[1].get();
    const SectionRecord* s4 = (*s3->children)[0].get();
    struct Case {
        const char* message;
        const SectionRecord* section;
        bool battery;
    };
    // The number after "№" picks the section, both for "Участок" and for "Узел"; in the second
    // message it is 3 and not the 1 before "тройник". A number the network lacks gives no section.
    // Messages about the hose or the number of cylinders point at the battery, and the one about
    // the pipe volume at nothing.
    for (const Case& c :
         {Case{"Участок №4 должен иметь насадок", s4, false},
          Case{"Узел №3 может иметь только 1 тройник", s3, false},
          Case{"Участок №1: отсутствует список зон, которые обслуживает данный участок", s1, false},
          Case{"Участок №9 должен иметь насадок", nullptr, false},
          Case{"Для батареи должен быть указан рукав высокого давления.", nullptr, true},
          Case{"Количество баллонов - один. Коллектор должен отсутствовать.", nullptr, true},
          Case{"Слишком большой объем трубопроводов!", nullptr, false}}) {
        const SchematicHighlight h = highlightNamedIn(c.message, net);
        // Compares pointers: the highlight refers to the record inside the network given, not to a
        // copy, so it may not outlive that network.
        EXPECT_EQ(h.section, c.section) << c.message;
        EXPECT_EQ(h.battery, c.battery) << c.message;
    }
    SchematicOptions options;
    options.highlight.section = s4;
    const SchematicScene scene = buildSchematic(e, test::reportState(kAccessUser), options);
    // Exactly the texts of section 4 and of its nozzle.
    std::size_t inside = 0;
    // A section and its nozzle are separate nodes with the same section pointer, so this covers
    // both boxes.
    for (const SchematicNode& n : scene.nodes)
        if (n.section == s4)
            for (const SchematicText& t : scene.texts)
                if (n.box.contains(t.x + 0.01, t.y + 0.01)) {
                    EXPECT_TRUE(t.highlighted) << t.text;
                    ++inside;
                }
    std::size_t highlighted = 0;
    for (const SchematicText& t : scene.texts)
        highlighted += t.highlighted;
    // The first count covers the boxes of section 4, the second the whole scene. Since the texts
    // in the boxes are highlighted, equal counts mean that no text elsewhere is. This needs boxes
    // that do not overlap, or a text would be counted twice.
    EXPECT_EQ(highlighted, inside);
    // Without a lower bound, two zero counts would pass as equal.
    EXPECT_GE(inside, 4u);
}

// The sections the design checks name are marked warned (drawn red always), apart from the section the
// user chose (drawn in the selection colour): both at once, each on its own texts, the nozzle with its
// section.
TEST(Schematic, WarnedSectionsAreMarkedBesideTheChosenOne) {
    const ObjectEntry e = test::reportObject();
    const SectionRecord* s1 = (*e.network->sections)[0].get();
    const SectionRecord* s3 = (*s1->children)[1].get();
    const SectionRecord* s4 = (*s3->children)[0].get();
    SchematicOptions options;
    options.highlight.section = s1;
    options.highlightColour = 0x2060C0;
    // Warned sections are given by number, the chosen one by pointer.
    options.warnedSections = {s4->number};
    const SchematicScene scene = buildSchematic(e, test::reportState(kAccessUser), options);
    EXPECT_EQ(scene.highlightColour, 0x2060C0u);
    std::size_t chosen = 0;
    std::size_t warned = 0;
    for (const SchematicNode& n : scene.nodes)
        for (const SchematicText& t : scene.texts) {
            if (!n.box.contains(t.x + 0.01, t.y + 0.01))
                continue;
            // Both marks are compared in both directions, so a mark that spreads to a neighbouring
            // section fails too. Texts outside the boxes are skipped.
            EXPECT_EQ(t.warned, n.section == s4) << t.text;
            EXPECT_EQ(t.highlighted, n.section == s1) << t.text;
            chosen += n.section == s1;
            warned += n.section == s4;
        }
    EXPECT_GE(chosen, 4u); // the section's texts and its nozzle's
    EXPECT_GE(warned, 4u);
    ASSERT_FALSE(scene.nozzles.empty());
    std::size_t warnedNozzles = 0;
    // The nozzle symbols carry marks of their own apart from their texts. Section 1 also has a
    // nozzle, but that one is highlighted and not warned, so the count stays at 1.
    for (const SchematicNozzle& z : scene.nozzles)
        warnedNozzles += z.warned && !z.highlighted;
    EXPECT_EQ(warnedNozzles, 1u);
}

TEST(Schematic, ALargeNetworkIsCutIntoPagesWithNoTextBelowSixPoints) {
    const ObjectEntry e = bigObject(1000);
    constexpr double width = 467, height = 680;
    const auto pages = schematicPages(e, test::reportState(kAccessUser), {}, width, height, 6);
    ASSERT_GT(pages.size(), 1u);
    std::map<const SectionRecord*, int> nozzles;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const SchematicScene& page = pages[p];
        // A page is shrunk to fit the given area but not enlarged. The check takes 8 points as the
        // label size at full scale, so the scale may fall to 6 / 8 = 0.75, and a page may be laid
        // out up to 467 / 0.75 = 622.7 points wide.
        const double scale = std::min({1.0, width / page.width, height / page.height});
        EXPECT_GE(scale * 8, 6 - 1e-9) << "page " << p + 1;
        for (const SchematicNode& n : page.nodes) {
            if (n.part == SchematicPart::Nozzle)
                ++nozzles[n.section];
            if (n.part != SchematicPart::Cut)
                continue;
            // The stub names the part the line goes on in, and its sheet when that is another one
            // (never its own): "→ ч. 7" or "→ ч. 7, лист 3".
            const auto texts = textsIn(page, n.box);
            ASSERT_EQ(texts.size(), 1u);
            ASSERT_EQ(texts[0].rfind("→ ч. ", 0), 0u) << texts[0];
            // Lengths are in bytes: the arrow takes three in UTF-8 and the space one, so the
            // part's name starts at byte 4.
            const std::size_t arrow = std::string("→ ").size();
            const std::size_t sheetAt = texts[0].find(", лист ");
            const std::string part =
                texts[0].substr(arrow, sheetAt == std::string::npos ? std::string::npos : sheetAt - arrow);
            // "→ ч. 7, лист 3" gives the part "ч. 7" and the target 3. Without a sheet the line
            // goes on on this page, whose number is p + 1.
            const int target = sheetAt == std::string::npos
                                   ? static_cast<int>(p) + 1
                                   : std::stoi(texts[0].substr(sheetAt + std::string(", лист ").size()));
            if (sheetAt != std::string::npos)
                ASSERT_NE(target, static_cast<int>(p) + 1) << texts[0];
            // Any page: a small part fills the room an earlier page left.
            ASSERT_GE(target, 1);
            ASSERT_LE(target, static_cast<int>(pages.size()));
            // That page has the section again, below its mark naming the part and, from another sheet,
            // this sheet.
            const SchematicScene& next = pages[static_cast<std::size_t>(target - 1)];
            int continued = 0;
            // An incoming mark stands directly before its section in the node list, so neighbours
            // are compared. Writing the bound as i + 1 keeps it right for an empty list.
            for (std::size_t i = 0; i + 1 < next.nodes.size(); ++i)
                if (next.nodes[i].part == SchematicPart::Incoming && next.nodes[i + 1].section == n.section) {
                    ++continued;
                    const auto incoming = textsIn(next, next.nodes[i].box);
                    ASSERT_EQ(incoming.size(), 1u);
                    EXPECT_EQ(incoming[0].rfind(part + " ← ч. ", 0), 0u) << incoming[0] << " / " << part;
                    const std::string from = ", лист " + std::to_string(p + 1);
                    // An "ends with" test. The length is compared first, because the subtraction
                    // would wrap for a shorter text.
                    const bool named =
                        incoming[0].size() > from.size() &&
                        incoming[0].compare(incoming[0].size() - from.size(), from.size(), from) == 0;
                    // The two marks must agree: the sheet is named at both ends of the cut or at
                    // neither.
                    EXPECT_EQ(named, sheetAt != std::string::npos) << incoming[0];
                }
            EXPECT_EQ(continued, 1) << texts[0];
        }
    }
    // Every part of the network is on exactly one page, and the pages are well filled: small parts
    // share a page.
    EXPECT_EQ(nozzles.size(), 1000u);
    // Compares the area laid out with the room there is at the smallest scale, (467 / 0.75) * (680
    // / 0.75) or about 564,551 square points a page; on average more than half must be used.
    double used = 0;
    for (const SchematicScene& page : pages)
        used += page.width * page.height;
    EXPECT_GT(used / (pages.size() * (width / 0.75) * (height / 0.75)), 0.5);
    for (const auto& [s, count] : nozzles)
        ASSERT_EQ(count, 1) << s->number;
    // A small network stays on one page.
    EXPECT_EQ(
        schematicPages(test::reportObject(), test::reportState(kAccessUser), {}, width, height, 6).size(),
        1u);
}

json readPictures(const std::filesystem::path& file) {
    // The error output is joined to the normal output, so a failing script explains itself in the
    // test message. The path stands in single quotes for the shell and may not contain one.
    const std::string command = "/usr/bin/python3 '" VELKOR_DOCX_PICTURES "' '" + file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    std::size_t n;
    // The pipe is read to its end before it is closed; closing it early could make the script fail
    // while it is still writing.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << out;
    return json::parse(out).at("pictures");
}

// The pictures are vector ones (EMF): sharp on any printer, each label a text placed as laid out.
TEST(Schematic, TheWordReportEndsWithTheNetworkAsVectorPictures) {
    test::TempDir dir;
    RecordingUi ui;
    const ObjectEntry object = test::reportObject();
    const AppState state = test::reportState(kAccessAdmin);
    writeHydraulicReport(object, state, "МПА-80", ui, (dir / "small").string());
    // The streamed front() is evaluated only when the assertion fails, that is, when there is a
    // text to show.
    ASSERT_TRUE(ui.texts().empty()) << ui.texts().front();
    const json small = readPictures(dir / "small.docx");
    ASSERT_EQ(small.size(), 1u);
    EXPECT_EQ(small[0].at("contentType"), "image/x-emf");
    EXPECT_EQ(small[0].at("heading"), "Схема трубопроводной разводки");
    // A small network is shown at its own size, the legend below it: the frame is the size on the page.
    SchematicOptions options;
    options.moduleTypeText = "МПА-80";
    // Must follow the same rule as the report, or the scene's labels would differ from those in
    // the picture.
    options.figures = object.header.hydraulicsDone != 0;
    const SchematicScene scene = buildSchematic(object, state, options);
    EXPECT_NEAR(small[0].at("frame")[0].get<double>(), small[0].at("width").get<double>(), 0.1);
    EXPECT_GE(small[0].at("width").get<double>(), scene.width - 0.1);
    // What the picture has beyond the height of the scene is taken up by the legend.
    const double legend = small[0].at("height").get<double>() - scene.height;
    EXPECT_GT(legend, 8);
    EXPECT_LT(legend, 40);
    EXPECT_NEAR(small[0].at("frame")[1].get<double>(), scene.height + legend, 0.1);
    // Every label of the scene is a text of the picture, in the order drawn; then the legend.
    std::vector<std::string> labels;
    // Empty texts leave no text in the picture, so they are dropped before the lists are compared.
    for (const SchematicText& t : scene.texts)
        if (!t.text.empty())
            labels.push_back(t.text);
    const auto texts = small[0].at("texts").get<std::vector<std::string>>();
    // Also makes sure that the range taken from texts below does not run past its end.
    ASSERT_GT(texts.size(), labels.size());
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + static_cast<long>(labels.size())),
              labels);
    std::string legendText;
    // The legend may be broken into several texts, so they are joined before its wording is
    // searched.
    for (std::size_t i = labels.size(); i < texts.size(); ++i)
        legendText += texts[i];
    EXPECT_EQ(legendText.rfind("Обозначения: ", 0), 0u) << legendText;
    EXPECT_NE(legendText.find("● — тройник"), std::string::npos) << legendText;
    EXPECT_NE(legendText.find("Н1… — насадки"), std::string::npos) << legendText;

    writeHydraulicReport(bigObject(300), test::reportState(kAccessAdmin), "МПА-80", ui,
                         (dir / "big").string());
    ASSERT_TRUE(ui.texts().empty()) << ui.texts().front();
    const json big = readPictures(dir / "big.docx");
    ASSERT_GT(big.size(), 1u);
    for (std::size_t i = 0; i < big.size(); ++i) {
        EXPECT_EQ(big[i].at("heading"), "Схема трубопроводной разводки, лист " + std::to_string(i + 1));
        // The room for a picture on the report's page, the same 467 by 680 points as in the test
        // of the pages; the small allowance covers rounding.
        EXPECT_LE(big[i].at("width").get<double>(), 467 + 1e-6);
        EXPECT_LE(big[i].at("height").get<double>(), 680 + 1e-6);
    }
}

} // namespace
} // namespace velkor
