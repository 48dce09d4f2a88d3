/*
 * Checks the plain text report byte for byte and the nozzle figures behind it. The expected file
 * is put together from blocks in the order they are written, so a report that stops at a failure
 * is described by the blocks before it plus the message shown. The calculation is also tested
 * alone, in the order it needs: collectNozzles makes the rows, evaluateNozzles fills in mass and
 * pressure, and zonePass returns the scale k and fills in the unevenness. The last test covers the
 * rounding of single figures.
 */
#include "reports/TextReport.h"

#include "reports/ResultFigures.h"

#include "ReportFixtures.h"
#include "TestSupport.h"
#include "core/Cp1251.h"
#include "core/ListIndex.h"
#include "core/SafeFile.h"
#include "core/Today.h"
#include "core/UserInterface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace velkor {
namespace {

using ::testing::ElementsAre;

// The expected file from its text in UTF-8 with "\n" line ends and DATE in place of today's date.
std::string fileBytes(std::string text) {
    // Only the first DATE is replaced; a block without one, such as kPipes, passes through
    // unchanged.
    const auto at = text.find("DATE");
    if (at != std::string::npos)
        text.replace(at, 4, todayShortDate());
    std::string out;
    // The text is converted first, so the loop sees single-byte characters and can put "\r" before
    // each "\n" without touching anything else.
    for (const char c : toCp1251(text)) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

const std::string kTitle = "\t\t\tПРОГРАММА   ГАЗ  ТОРН\n\n\t\tРЕЗУЛЬТАТЫ ГИДРАВЛИЧЕСКОГО РАСЧЕТА.\n\n"
                           "Объект:  Склад, ул. Ленина, 1.\n"
                           "Дата проведения расчета:  DATE\n\n"
                           "     ХАРАКТЕРИСТИКА  УСТАНОВКИ ГАЗОВОГО ПОЖАРОТУШЕНИЯ\n\n";
// These lines begin with their line end instead of closing with it, so the block ends without one
// and kFlowTitle supplies it. The mass 12.3 is printed as 12.4, and 95 % of 20 s gives 19.
const std::string kCharacteristics =
    "\nНаименование  ГОТВ   -     Углекислота"
    "\nКоличество модулей, шт   -   2"
    "\nКоличество насадков, шт\n\tЗона 1\t\t\t3"
    "\nМасса ГОТВ для создания  огнетушащей концентрации (Мр), кг   -   30"
    "\nРасчетная масса ГОТВ Мг,кг   -   12.4"
    "\nОбъём трубопроводной разводки установки, куб.м   -   0.0125"
    "\nВремя подачи 95% массы ГОТВ,с    -   19"
    "\nВремя подачи 100% массы ГОТВ для создания огнетушащей концентрации,с    -   20";
const std::string kFlowTitle = "\n\n    Расход через насадки и давление перед насадками\n";
const std::string kAdminHeader =
    " Участок, на котором расположен насадок ; Зона подачи ГОТВ ; Расход ГОТВ через "
    "насадки,кг ; Давление перед насадками,МПа ; Неравномерность расхода ГОТВ через "
    "насадки,%\n";
const std::string kUserHeader =
    " Участок, на котором расположен насадок ; Зона подачи ГОТВ ; Расход ГОТВ через "
    "насадки,кг ; Неравномерность расхода ГОТВ через насадки,%\n";
// Masses and pressures are rounded up at the third decimal: 10.0124.. becomes 10.013, where
// rounding to the nearest would give 10.012. The unevenness is rounded to the nearest tenth, so
// 0.0134.. becomes 0.
const std::string kAdminRows = "\t\tУчасток 1\t\t;\tЗона 1\t ; \t10.013\t\t\t ; \t5.054\t\t\t ; \t-0.1\n"
                               "\t\tУчасток 2\t\t;\tЗона 1\t ; \t9.999\t\t\t ; \t9.583\t\t\t ; \t0\n"
                               "\t\tУчасток 4\t\t;\tЗона 1\t ; \t9.989\t\t\t ; \t18.631\t\t\t ; \t0.1\n";
const std::string kUserRows = "\t\tУчасток 1\t\t;\tЗона 1\t ; \t10.013\t\t\t ; \t-0.1\n"
                              "\t\tУчасток 2\t\t;\tЗона 1\t ; \t9.999\t\t\t ; \t0\n"
                              "\t\tУчасток 4\t\t;\tЗона 1\t ; \t9.989\t\t\t ; \t0.1\n";
const std::string kAreaTitle = "\nПлощадь отверстий насадка,кв.м\n";
// The area of one nozzle, rounded up at the sixth decimal: 0.0031 / 3 = 0.00103333.. becomes
// 0.001034.
const std::string kArea =
    "  Рассматриваемый обьем ; Площадь отверстий насадка,кв.м\n\tЗона 1\t\t ; \t0.001034";
// The rest in the pipes is 500 * 0.0125 = 6.25 kg, printed one step higher as 6.251. The share is
// 1000 * 0.0125 * 100 / 30 = 41.66.., printed as 41.7.
const std::string kPipes = "\n\nОстаток ГОТВ в трубопроводе,кг\t\t\t\t\t\t6.251\n"
                           "Объем трубопроводов от объема жидкой фазы ГОТВ составляет,%\t\t41.7\n";

// GoogleTest makes a new object for each test, so a test starts with an empty folder and no
// recorded messages.
class TextReport : public ::testing::Test {
protected:
    std::string written(const std::string& name) {
        const auto bytes = readWholeFile(dir / (name + ".txt"));
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value. A
        // missing file fails the test here and then reads as empty.
        EXPECT_TRUE(bytes.has_value()) << name;
        return bytes.value_or("");
    }
    std::string write(const ObjectEntry& e, int level, const std::string& name = "report") {
        // The name is passed without an extension; the report adds ".txt", which written()
        // expects.
        writeTextReport(e, test::reportState(level), ui, (dir / name).string());
        return written(name);
    }

    test::TempDir dir;
    RecordingUi ui;
};

TEST_F(TextReport, AdministratorGetsThePressureColumn) {
    EXPECT_EQ(write(test::reportObject(), kAccessAdmin),
              fileBytes(kTitle + kCharacteristics + kFlowTitle + kAdminHeader + kAdminRows + kAreaTitle +
                        kArea + kPipes));
    EXPECT_TRUE(ui.events.empty());
}

// The same object as for the administrator: the access level takes away the pressure column and
// leaves the other figures as they were.
TEST_F(TextReport, UserGetsFourColumns) {
    EXPECT_EQ(write(test::reportObject(), kAccessUser),
              fileBytes(kTitle + kCharacteristics + kFlowTitle + kUserHeader + kUserRows + kAreaTitle +
                        kArea + kPipes));
    EXPECT_TRUE(ui.events.empty());
}

TEST_F(TextReport, WithoutNozzlesTheTableIsLeftOut) {
    ObjectEntry noNetwork = test::reportObject();
    noNetwork.network.reset();
    ObjectEntry noNozzles = test::reportObject();
    // Without its fittings and children, the one top section remains and the network exists but
    // has no nozzle. The table then goes with its header, while the nozzle count, area and pipe
    // figures stay, since they come from the zone and the header of the object.
    noNozzles.network->sections->front()->fittings.reset();
    noNozzles.network->sections->front()->children.reset();
    const std::string expected =
        fileBytes(kTitle + kCharacteristics + kFlowTitle + kAreaTitle + kArea + kPipes);
    EXPECT_EQ(write(noNetwork, kAccessAdmin, "a"), expected);
    EXPECT_EQ(write(noNozzles, kAccessUser, "b"), expected);
    EXPECT_TRUE(ui.events.empty());
}

TEST_F(TextReport, RowsOfOtherZonesAreEvaluatedButNotWritten) {
    ObjectEntry e = test::reportObject();
    // A full copy with a new name, so the nozzle below refers to a valid zone. The expected text
    // is that of the plain object: neither the zone's name nor its nozzle shows up, and the mean
    // of the first zone does not change.
    ZoneRecord second = e.zones[0];
    setFieldText(second.name, "Зона 2");
    e.zones.push_back(second);
    auto extra = test::section(5, "Участок 5");
    extra->fittings = std::vector<FitingUse>{test::nozzle(1, 3e5)};
    e.network->sections->push_back(std::move(extra));
    EXPECT_EQ(write(e, kAccessAdmin), fileBytes(kTitle + kCharacteristics + kFlowTitle + kAdminHeader +
                                                kAdminRows + kAreaTitle + kArea + kPipes));
}

// Failures stop the report where they happen; the file keeps what came before.
TEST_F(TextReport, WithoutZonesItStopsAtThePipeShare) {
    ObjectEntry e = test::reportObject();
    // The characteristics and the area table vanish with the zones, though the heading of the area
    // table stays. The network has to go too, or its nozzles would refer to a missing zone and
    // stop the report earlier, as in the next test.
    e.zones.clear();
    e.network.reset();
    EXPECT_EQ(write(e, kAccessAdmin), fileBytes(kTitle + kFlowTitle + kAreaTitle));
    EXPECT_THAT(ui.texts(), ElementsAre(kDivisionByZero));
}

TEST_F(TextReport, ANozzleOfAZoneThatDoesNotExistStopsAfterTheTableHeader) {
    ObjectEntry e = test::reportObject();
    // Entry 0 of section 1 is a tee; entry 1 is the nozzle. With one zone, index 5 lies outside
    // the list.
    e.network->sections->front()->fittings->at(1).zoneIndex = 5;
    EXPECT_EQ(write(e, kAccessUser), fileBytes(kTitle + kCharacteristics + kFlowTitle + kUserHeader));
    EXPECT_THAT(ui.texts(), ElementsAre(listIndexMessage(kZoneListName, 5)));
}

TEST_F(TextReport, AZoneWithoutNozzlesStopsAtTheFirstDivision) {
    ObjectEntry withRows = test::reportObject();
    // The count divides the zone's area to give f. With rows this happens while they are
    // evaluated, after the table header is out; without rows the report gets as far as the area
    // table.
    withRows.zones[0].nozzleCount = 0;
    ObjectEntry withoutRows = test::reportObject();
    withoutRows.zones[0].nozzleCount = 0;
    withoutRows.network.reset();
    // Changes the declared count from 3 to 0 in a copy of the block; the search text and its
    // replacement are both four characters long.
    const std::string characteristics = [] {
        std::string c = kCharacteristics;
        c.replace(c.find("\t\t\t3"), 4, "\t\t\t0");
        return c;
    }();
    EXPECT_EQ(write(withRows, kAccessAdmin, "a"),
              fileBytes(kTitle + characteristics + kFlowTitle + kAdminHeader));
    // Without rows the first division is the area of one nozzle, after the heading of the area table.
    EXPECT_EQ(write(withoutRows, kAccessAdmin, "b"),
              fileBytes(kTitle + characteristics + kFlowTitle + kAreaTitle +
                        "  Рассматриваемый обьем ; Площадь отверстий насадка,кв.м"));
    EXPECT_THAT(ui.texts(), ElementsAre(kDivisionByZero, kDivisionByZero));
}

TEST_F(TextReport, ZeroMeanMassStopsTheZonePass) {
    // Every nozzle of the first zone's rows lies in another zone: the mean of the first zone is 0.
    ObjectEntry e = test::reportObject();
    // Zone 1 becomes a copy of zone 0 and the one remaining nozzle moves there. Zone 0 still
    // declares 3 nozzles, so its mean is 0 / 3 = 0, and the scale 30 / (3 * 0) is the division
    // that fails.
    e.zones.push_back(e.zones[0]);
    e.network->sections->front()->children.reset();
    e.network->sections->front()->fittings->at(1).zoneIndex = 1;
    EXPECT_EQ(write(e, kAccessAdmin), fileBytes(kTitle + kCharacteristics + kFlowTitle + kAdminHeader));
    EXPECT_THAT(ui.texts(), ElementsAre(kDivisionByZero));
}

TEST_F(TextReport, AFlowLawFailureIsShownAndTheReportGoesOnWithZero) {
    ObjectEntry e = test::reportObject();
    e.network->sections->front()->fittings->at(1).characteristic = 0; // no reduced flow for S = 0
    const std::string text = write(e, kAccessAdmin);
    ASSERT_FALSE(ui.texts().empty());
    EXPECT_NE(ui.texts()[0], kDivisionByZero);
    // The row of section 1 gets the mass 0 and the pressure of q = 0; the report is complete.
    EXPECT_NE(text.find(toCp1251("\t\tУчасток 1\t\t;\tЗона 1\t ; \t0\t\t\t ; \t0.501\t\t\t ; \t100\r\n")),
              std::string::npos);
    EXPECT_TRUE(text.ends_with(fileBytes(kPipes)));
    // A failed flow law must not spread into the means and sums as a value that is not a number.
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);
}

TEST_F(TextReport, TheNameGetsTxtAppendedAndAnOldFileIsReplaced) {
    { std::ofstream(dir / "result.txt.txt") << "old contents that are longer than nothing"; }
    // The extension is added even to a name that already has it, so the file is "result.txt.txt"
    // and its old contents are replaced.
    writeTextReport(test::reportObject(), test::reportState(kAccessUser), ui, (dir / "result.txt").string());
    EXPECT_FALSE(std::filesystem::exists(dir / "result.txt"));
    EXPECT_TRUE(written("result.txt").starts_with(fileBytes(kTitle)));
}

TEST_F(TextReport, AFileThatCannotBeWrittenShowsOnlyItsMessage) {
    ObjectEntry e = test::reportObject();
    // Both changes would bring up messages if the nozzles were evaluated. That only the opening
    // error appears shows that the file is opened before any calculation.
    e.network->sections->front()->fittings->at(1).characteristic = 0; // would show a message of its own
    e.zones[0].nozzleCount = 0;                                       // and would fail
    writeTextReport(e, test::reportState(kAccessAdmin), ui, (dir / "missing" / "report").string());
    EXPECT_THAT(ui.texts(), ElementsAre(kFileOpenError));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The figures of this object were worked out apart from the program (see the fixture): the square and
// cube terms of the flow law, and a zone that declares more nozzles than the network carries, whose mean
// is taken over the declared count.
TEST_F(TextReport, FewerRowsThanDeclaredNozzlesWithTheWholeFlowLaw) {
    // The mass 123.456 is rounded up to 123.5, while the times go to the nearest tenth: 55.7935
    // gives 55.8 and 58.73 gives 58.7.
    const std::string head =
        "\t\t\tПРОГРАММА   ГАЗ  ТОРН\n\n\t\tРЕЗУЛЬТАТЫ ГИДРАВЛИЧЕСКОГО РАСЧЕТА.\n\n"
        "Объект:  Архив, пр. Мира, 7.\n"
        "Дата проведения расчета:  DATE\n\n"
        "     ХАРАКТЕРИСТИКА  УСТАНОВКИ ГАЗОВОГО ПОЖАРОТУШЕНИЯ\n\n"
        "\nНаименование  ГОТВ   -     Углекислота"
        "\nКоличество модулей, шт   -   5"
        "\nКоличество насадков, шт\n\tХранилище\t\t\t4"
        "\nМасса ГОТВ для создания  огнетушащей концентрации (Мр), кг   -   87.65"
        "\nРасчетная масса ГОТВ Мг,кг   -   123.5"
        "\nОбъём трубопроводной разводки установки, куб.м   -   0.03456"
        "\nВремя подачи 95% массы ГОТВ,с    -   55.8"
        "\nВремя подачи 100% массы ГОТВ для создания огнетушащей концентрации,с    -   58.7" +
        kFlowTitle;
    // These three figures are rounded up: 0.0019725 gives 0.001973, 16.17408 gives 16.175 and
    // 39.4295.. gives 39.5, not 39.4.
    const std::string tail =
        kAreaTitle + "  Рассматриваемый обьем ; Площадь отверстий насадка,кв.м\n\tХранилище\t\t ; \t0.001973"
                     "\n\nОстаток ГОТВ в трубопроводе,кг\t\t\t\t\t\t16.175\n"
                     "Объем трубопроводов от объема жидкой фазы ГОТВ составляет,%\t\t39.5\n";
    const ObjectEntry e = test::fewerRowsObject();
    writeTextReport(e, test::cubicAgentState(kAccessAdmin), ui, (dir / "admin").string());
    writeTextReport(e, test::cubicAgentState(kAccessUser), ui, (dir / "user").string());
    EXPECT_TRUE(ui.events.empty());
    // Both values are negative because the mean is taken over four nozzles. The two that are
    // missing would count as +100 each, which balances -112.656.. and -87.343.. .
    EXPECT_EQ(written("admin"),
              fileBytes(head + kAdminHeader +
                        "\t\tУчасток 1\t\t;\tХранилище\t ; \t46.599\t\t\t ; \t3.423\t\t\t ; \t-112.7\n"
                        "\t\tУчасток 2\t\t;\tХранилище\t ; \t41.052\t\t\t ; \t9.033\t\t\t ; \t-87.3\n" +
                        tail));
    EXPECT_EQ(written("user"), fileBytes(head + kUserHeader +
                                         "\t\tУчасток 1\t\t;\tХранилище\t ; \t46.599\t\t\t ; \t-112.7\n"
                                         "\t\tУчасток 2\t\t;\tХранилище\t ; \t41.052\t\t\t ; \t-87.3\n" +
                                         tail));
}

TEST(NozzleRows, TheMeanIsTakenOverTheDeclaredNozzleCount) {
    const ObjectEntry e = test::fewerRowsObject();
    const AppState state = test::cubicAgentState(kAccessAdmin);
    std::vector<NozzleRow> rows;
    collectNozzles(e.network->sections, rows);
    ASSERT_EQ(rows.size(), 2u);
    RecordingUi ui;
    evaluateNozzles(e, state.gotvList, rows, ui);
    EXPECT_TRUE(ui.events.empty());
    // Worked out by hand from the formulas, not by the program.
    EXPECT_NEAR(rows[0].nozzleMass, 9.504762635423974, 1e-12);
    EXPECT_NEAR(rows[1].nozzleMass, 8.37340592206422, 1e-12);
    EXPECT_NEAR(rows[0].pressure, 3.4225472827875407, 1e-12);
    EXPECT_NEAR(rows[1].pressure, 9.032718153977964, 1e-12);
    // k is the zone's mass over the declared count times the mean: 87.65 / (4 * 4.46954..) =
    // 4.9026.. . The rows keep their unscaled masses, so the caller multiplies; the unevenness is
    // written into the rows by this call and cannot be checked before it.
    const double k = zonePass(e.zones[0], rows);
    EXPECT_NEAR(k * rows[0].nozzleMass, 46.59831024168157, 1e-10);
    EXPECT_NEAR(k * rows[1].nozzleMass, 41.051689758318446, 1e-10);
    EXPECT_NEAR(rows[0].unevenness, -112.6562931736751, 1e-9);
    EXPECT_NEAR(rows[1].unevenness, -87.34370682632489, 1e-9);
}

TEST(TextReportFile, AReadOnlyOldReportIsKeptAndOnlyTheOpeningFailureIsShown) {
    // Runs as an ordinary user, since root may write to a read-only file and the opening would
    // then succeed. The outcome comes back as a number: 0 is right, 1 means other messages, 2
    // means the old file was changed.
    const int status = test::runAsUser([] {
        test::TempDir dir;
        const std::filesystem::path file = dir / "report.txt";
        { std::ofstream(file) << "old"; }
        std::filesystem::permissions(file, std::filesystem::perms::owner_read);
        RecordingUi ui;
        writeTextReport(test::reportObject(), test::reportState(kAccessUser), ui, (dir / "report").string());
        if (ui.texts() != std::vector<std::string>{kFileOpenError})
            return 1;
        return readWholeFile(file) == "old" ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
}

TEST(NozzleRows, ComeInTreeOrderOnePerSectionFromTheFirstNozzleEntry) {
    const ObjectEntry e = test::reportObject();
    std::vector<NozzleRow> rows;
    // Section 1 has a tee before its nozzle and still gives a row; section 3 has only a tee and
    // gives none. Section 4 is represented by its first nozzle, 4e5, and not by the 9e9 that
    // follows.
    collectNozzles(e.network->sections, rows);
    ASSERT_EQ(rows.size(), 3u);
    // The rows hold the names in the encoding of the records, so they are converted before the
    // comparison.
    EXPECT_EQ(fromCp1251(rows[0].sectionName), "Участок 1");
    EXPECT_EQ(fromCp1251(rows[1].sectionName), "Участок 2");
    EXPECT_EQ(fromCp1251(rows[2].sectionName), "Участок 4");
    EXPECT_EQ(rows[2].characteristic, 4e5);
    for (const auto& r : rows) {
        // Collecting copies the input values; the results stay 0 until the evaluation and the zone
        // pass have run.
        EXPECT_EQ(r.zoneIndex, 0);
        EXPECT_EQ(r.nozzleMass, 0);
        EXPECT_EQ(r.unevenness, 0);
    }
    // A missing list adds nothing, and the rows already collected are not cleared.
    collectNozzles(std::nullopt, rows);
    EXPECT_EQ(rows.size(), 3u);
}

TEST(NozzleRows, ZonePassScalesToTheZoneMassAndUnevennessAddsUpToZero) {
    const ObjectEntry e = test::reportObject();
    const AppState state = test::reportState(kAccessAdmin);
    std::vector<NozzleRow> rows;
    collectNozzles(e.network->sections, rows);
    RecordingUi ui;
    evaluateNozzles(e, state.gotvList, rows, ui);
    EXPECT_TRUE(ui.events.empty());
    EXPECT_NEAR(rows[0].nozzleMass, 1.4206925143722844, 1e-12);
    EXPECT_NEAR(rows[0].pressure, 5.053941041012708, 1e-12);
    const double k = zonePass(e.zones[0], rows);
    double mass = 0, unevenness = 0;
    for (const auto& r : rows) {
        mass += k * r.nozzleMass;
        unevenness += r.unevenness;
    }
    // The scaled masses add up to the zone's 30 kg. The unevenness adds up to zero because here
    // the three rows match the three declared nozzles; with fewer rows than declared it would not.
    EXPECT_NEAR(mass, e.zones[0].mass, 1e-9);
    EXPECT_NEAR(unevenness, 0, 1e-9);
}

TEST(ReportFigures, RoundAsPrinted) {
    ObjectEntry e = test::reportObject();
    const AppState state = test::reportState(kAccessAdmin);
    EXPECT_EQ(figures::massTotal(e), "12.4"); // 12.3 always moves one step up
    e.zones[0].dischargeTime = 9.99;
    // 95 % of 9.99 is 9.4905 and of 10 is 9.5, and both print as "9.5": an exact tenth does not
    // move up here, unlike the total mass. The full time 9.99 prints as "10", without a trailing
    // zero.
    EXPECT_EQ(figures::time95(e), "9.5");
    EXPECT_EQ(figures::time100(e), "10");
    e.zones[0].dischargeTime = 10;
    EXPECT_EQ(figures::time95(e), "9.5");
    EXPECT_EQ(figures::agentInPipes(e, state.gotvList[2]), "6.251");
    // The pipe share divides by the zone's mass, so 0 is refused with VelkorError.
    e.zones[0].mass = 0;
    EXPECT_THROW(figures::pipeShare(e, state.gotvList[2]), VelkorError);
    e.header.totalMass = std::numeric_limits<double>::quiet_NaN();
    // A value that is not a number is refused as well instead of being printed.
    EXPECT_THROW(figures::massTotal(e), VelkorError);
}

} // namespace
} // namespace velkor
