// The reference-book editors: boxes, filters, checks, what they write into the record.
#include "editor/RefBookEditorModel.h"

#include "core/File1.h"
#include "editor/RefBookMembers.h"
#include "refdata/Factory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace velkor {
namespace {

// The book must have an editor: the pointer is dereferenced without a test. The five books of the
// table below have one each.
const RefBookEditorDef& editorOf(RefBook book) {
    return *refBookDef(book).editor;
}

// The search compares names by their characters and stops at the first match. A name not found
// marks the test as failed but does not stop it: index 0 comes back, so later complaints about the
// first box may only follow from a mistyped name here.
std::size_t boxIndex(const RefBookEditorModel& e, std::string_view box) {
    for (std::size_t i = 0; i < e.fieldCount(); ++i)
        if (e.field(i).box == box)
            return i;
    ADD_FAILURE() << "no box " << box;
    return 0;
}

// The text replaces what the box held, it is not appended. It goes through setText(), so the box's
// filter and length limit act on it as the tests below expect.
void type(RefBookEditorModel& e, std::string_view box, std::string_view text) {
    e.setText(boxIndex(e, box), text);
}

// --- Each editor's boxes and checks -------------------------------------------------------------------

struct EditorCase {
    // Selects the editor definition the rest of the row is compared with.
    RefBook book;
    const char* caption;
    // Compared for equality with the definition's own numbers, so resizing an editor means
    // changing its row too.
    int width, height;
    // The boxes in the order of the checks: object name, caption, max length.
    std::vector<std::tuple<const char*, const char*, int>> boxes;
    // Values that pass, typed box by box; the check messages of the required boxes in order.
    std::vector<std::pair<const char*, const char*>> valid;
    // messages[k] is what save() says while valid[k] is the first required box not yet filled, so
    // both lists need the same length and the same order. Boxes that may stay empty are in
    // neither: the agents have fifteen boxes but five entries.
    std::vector<const char*> messages;
};

// The rows are found by position as well as by loop: the test of a new module takes row 1 for the
// modules, so a row put in before it would break that test.
const std::vector<EditorCase>& editorCases() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // good. The texts are compared character for character, punctuation included. A length of 0
    // does not mean that nothing fits: Edit5 of the agents has 0 and still takes "9000".
    static const std::vector<EditorCase> cases{
        {RefBook::Agents,
         "ГОТВ",
         450,
         273,
         {{"Edit1", "Наименование:", 50},
          {"Edit2", "Плотность:", 8},
          {"Edit3", "Коэффициент заполнения:", 8},
          {"Edit4", "Плотность в ж.ф.:", 8},
          {"Edit5", "Приведенный расход газового состава:", 0},
          {"ComboBox1", "Тип газа:", 0},
          {"Edit13", "Плотность под давлением:", 0},
          {"Edit15", "Огнетушащая концентрация:", 6},
          {"Edit6", "A:", 0},
          {"Edit7", "B:", 0},
          {"Edit8", "C:", 0},
          {"Edit9", "D:", 0},
          {"Edit10", "A1:", 0},
          {"Edit11", "B1:", 0},
          {"Edit12", "C1:", 0}},
         {{"Edit1", "Азот"}, {"Edit2", "1.2"}, {"Edit3", "0.5"}, {"Edit4", "800"}, {"Edit5", "9000"}},
         {"Необходимо указать наименование ГОТВ!", "Необходимо указать плотность ГОТВ!",
          "Необходимо указать коэффициент заполнения ГОТВ!",
          "Необходимо указать плотность ГОТВ в жидкой фазе!",
          "Необходимо указать приведенный расход газового состава:!"}},
        {RefBook::Modules,
         "Модуль",
         426,
         166,
         {{"Edit1", "Наименование:", 50},
          {"Edit2", "Емкость:", 6},
          {"Edit3", "Рабочее давление:", 6},
          {"Edit4", "Время выпуска:", 6},
          {"Edit5", "Остаток ГОТВ:", 8},
          {"Edit6", "Эквивалентная длина:", 0},
          {"ComboBox1", "Тип газа:", 0}},
         {{"Edit1", "М-1"},
          {"Edit2", "50"},
          {"Edit3", "15"},
          {"Edit4", "30"},
          {"Edit5", "0.5"},
          {"Edit6", "4"}},
         {"Необходимо указать наименование балона", "Необходимо указать емкость балона",
          "Необходимо указать рабочее давление в балоне", "Необходимо указать время выпуска газа из балона",
          "Необходимо указать остаток ГОТВ в балоне", "Необходимо указать эквивалентную длину балона"}},
        {RefBook::Hoses,
         "Рукав высокого давления",
         429,
         141,
         {{"Edit1", "Наименование:", 50},
          {"Edit2", "Длина:", 6},
          {"Edit3", "Диаметр:", 6},
          {"Edit4", "Рабочее давление:", 6}},
         {{"Edit1", "РВД 1"}, {"Edit2", "400"}, {"Edit3", "16"}, {"Edit4", "250"}},
         {"Необходимо указать наименование рукава", "Необходимо указать длину рукава",
          "Необходимо указать диаметр рукава", "Необходимо указать рабочее давление"}},
        {RefBook::PipeSizes,
         "Типоразмер трубы",
         294,
         91,
         {{"Edit1", "Диаметр трубы:", 50}},
         {{"Edit1", "25"}},
         {"Необходимо указать диаметр трубы"}},
        {RefBook::Fittings,
         "Фитинг",
         366,
         136,
         {{"Edit1", "Наименование:", 50},
          {"Edit2", "Коэффициент гидравлического сопротивления:", 6},
          {"Edit3", "Аббревиатура:", 1}},
         {{"Edit1", "Отвод"}, {"Edit2", "0.4"}, {"Edit3", "e"}},
         {"Необходимо указать наименование фитинга",
          "Необходимо указать коэффициент гидравлического сопротивления", "Необходимо указать аббревиатуру"}},
    };
    return cases;
}

// The rows are matched to the definition by position, so a box moved within an editor fails here
// even if nothing else about it changed.
TEST(RefBookEditor, EachEditorHasItsBoxesInTheOrderOfItsChecks) {
    for (const EditorCase& c : editorCases()) {
        SCOPED_TRACE(c.caption);
        const RefBookEditorDef& def = editorOf(c.book);
        EXPECT_STREQ(def.caption, c.caption);
        EXPECT_EQ(def.width, c.width);
        EXPECT_EQ(def.height, c.height);
        // Stops the test on a different count, since the loop below uses one index for both lists
        // and would run past the end of the shorter one.
        ASSERT_EQ(def.fields.size(), c.boxes.size());
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            // The names are C strings, so their characters are compared, not their addresses.
            EXPECT_STREQ(def.fields[i].box, std::get<0>(c.boxes[i]));
            EXPECT_STREQ(def.fields[i].caption, std::get<1>(c.boxes[i]));
            EXPECT_EQ(def.fields[i].maxLength, std::get<2>(c.boxes[i]));
        }
    }
}

// At step k the boxes before k are filled and the rest are still empty, so save() must stop at box
// k. For the hoses, step 0 asks for the name; once "РВД 1" is typed, step 1 asks for the length,
// and so on up to the working pressure.
TEST(RefBookEditor, ChecksRunInOrderAndFocusTheFailingBox) {
    for (const EditorCase& c : editorCases()) {
        SCOPED_TRACE(c.caption);
        RecordingUi ui;
        // No record is given, so the model starts a new one and its required boxes are empty.
        RefBookEditorModel e(editorOf(c.book), ui, std::nullopt);
        // The loop below reads both lists with the same k.
        ASSERT_EQ(c.valid.size(), c.messages.size());
        // Filling the required boxes one by one moves the failing check to the next one.
        for (std::size_t k = 0; k < c.valid.size(); ++k) {
            // The step before ended with a refused save on blanks, which left its own message;
            // without clearing, the exact comparison below would see that one too.
            ui.clear();
            EXPECT_FALSE(e.save());
            // The whole list is compared, so one refused save gives exactly one message even when
            // several boxes are still empty.
            EXPECT_EQ(ui.texts(), std::vector<std::string>{c.messages[k]});
            // The optional is dereferenced on the next line, so an absent focus has to end the
            // test here.
            ASSERT_TRUE(e.focusedField().has_value());
            EXPECT_STREQ(e.field(*e.focusedField()).box, c.valid[k].first);
            type(e, c.valid[k].first, "   "); // blanks alone do not pass
            EXPECT_FALSE(e.save());
            // Replaces the blanks, so that the next round fails at the box after this one.
            type(e, c.valid[k].first, c.valid[k].second);
        }
        // Drops what the last blank save said; from here a successful save must be silent.
        ui.clear();
        EXPECT_TRUE(e.save());
        EXPECT_TRUE(ui.texts().empty());
        EXPECT_EQ(e.record().size(), editorOf(c.book).recordSize);
    }
}

// The typed texts are followed into the fields of the saved record, and the bytes no box fills are
// checked to be zero.
TEST(RefBookEditor, ANewModuleIsACompressedGasAndTakesTheTypedValues) {
    RecordingUi ui;
    RefBookEditorModel e(editorOf(RefBook::Modules), ui, std::nullopt);
    const std::size_t combo = boxIndex(e, "ComboBox1");
    // The gas type is fixed for a new module: the combo box is disabled, yet already stands on its
    // second entry.
    EXPECT_FALSE(e.enabled(combo));
    EXPECT_EQ(e.comboIndex(combo), 1);
    EXPECT_EQ(e.text(combo), "Сжатый");
    for (auto [box, text] : editorCases()[1].valid)
        type(e, box, text);
    // Typed after the loop, so it replaces the name "М-1" from the table. The tab and the blanks
    // around it must be gone from the record.
    type(e, "Edit1", "  \tМ-2 ");
    ASSERT_TRUE(e.save());
    const auto b = recordFromImage<BalonRecord>(e.record());
    // The name takes three bytes and a terminator, indexes 0 to 3, which is why the loop over the
    // rest of it starts at 4.
    EXPECT_STREQ(b.name, "\xcc-2"); // "М-2" in Windows-1251, trimmed
    // Nothing was typed into ComboBox1, so the type must reach the record from the value the model
    // started with.
    EXPECT_EQ(b.gasType, Compressed);
    EXPECT_EQ(b.capacity, 50);
    EXPECT_EQ(b.workPressure, 15);
    EXPECT_EQ(b.releaseTime, 30);
    EXPECT_EQ(b.residualAgent, 0.5);
    EXPECT_EQ(b.equivLength, 4.0);
    // Every byte not filled from a box stays 0: the reserved bytes and the name after its terminator.
    for (std::size_t i = 4; i < sizeof b.name; ++i)
        EXPECT_EQ(b.name[i], 0);
    for (auto r : b.reserved)
        EXPECT_EQ(r, 0);
}

// Each text is typed in one call, as a paste would be. What the box does not admit is dropped and
// the rest kept, with a single message and beep however many characters went: "a1b2" loses two and
// complains once.
TEST(RefBookEditor, FiltersRemoveWhatTheirBoxDoesNotAdmitWithOneMessage) {
    struct Case {
        RefBook book;
        const char* box;
        const char* typed;
        const char* kept;
        const char* message; // nullptr: silent
    };
    // A comma is dropped, not read as a decimal point, so "12,5" becomes 125; of "1.2.3" the
    // second point goes, leaving 1.23. Surplus decimals go as well: three stay in the module's
    // Edit5, ten in the agent's Edit9. An integer box drops the minus that Edit9 keeps.
    const Case cases[] = {
        {RefBook::Modules, "Edit2", "12a", "12", kIntegerMessage},
        {RefBook::Modules, "Edit2", "a1b2", "12", kIntegerMessage},
        {RefBook::Modules, "Edit2", "-5", "5", kIntegerMessage},
        {RefBook::Modules, "Edit5", "0.1234", "0.123", kDecimalMessage},
        {RefBook::Modules, "Edit5", "12,5", "125", kDecimalMessage},
        {RefBook::Hoses, "Edit4", "25x0", "250", kIntegerMessage},
        {RefBook::Agents, "Edit9", "0.00000000123", "0.0000000012", kDecimalMessage},
        {RefBook::Agents, "Edit9", "-0.0000034", "-0.0000034", nullptr},
        {RefBook::Agents, "Edit1", "Хладон 23, «новый»", "Хладон 23, «новый»", nullptr},
        {RefBook::Fittings, "Edit3", "1", "", kLettersMessage},
        {RefBook::Fittings, "Edit3", "ж", "", kLettersMessage},
        {RefBook::Fittings, "Edit3", "Q", "Q", nullptr},
        {RefBook::PipeSizes, "Edit1", "1.2.3", "1.23", kDecimalMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        // A fresh recorder and model for each case keep the message and beep counts from adding
        // up.
        RecordingUi ui;
        RefBookEditorModel e(editorOf(c.book), ui, std::nullopt);
        type(e, c.box, c.typed);
        EXPECT_EQ(e.text(boxIndex(e, c.box)), c.kept);
        if (c.message) {
            EXPECT_EQ(ui.texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(ui.beeps(), 1);
        } else {
            // Checks the whole event list, which is stricter than finding no message text.
            EXPECT_TRUE(ui.events.empty());
        }
    }
}

// Eight digits become the first six in a box of length 6, and sixty letters become fifty in the
// name box. The letters are ASCII, so the byte count of size() equals the number of characters.
TEST(RefBookEditor, BoxesTakeNoMoreThanTheirLength) {
    RecordingUi ui;
    RefBookEditorModel e(editorOf(RefBook::Modules), ui, std::nullopt);
    type(e, "Edit2", "12345678");
    EXPECT_EQ(e.text(boxIndex(e, "Edit2")), "123456");
    type(e, "Edit1", std::string(60, 'x'));
    EXPECT_EQ(e.text(boxIndex(e, "Edit1")).size(), 50u);
}

// The check goes by the value, not by whether the box is empty: "-0" and "0.000" are refused with
// the same message as an empty box. The single expected message also shows that the filter let
// these texts pass in silence.
TEST(RefBookEditor, APipeSizeMustNotBeZeroButMayBeNegative) {
    for (const char* refused : {"0", "0.0", "", "-0", "0.000"}) {
        RecordingUi ui;
        RefBookEditorModel e(editorOf(RefBook::PipeSizes), ui, std::nullopt);
        type(e, "Edit1", refused);
        EXPECT_FALSE(e.save()) << refused;
        EXPECT_EQ(ui.texts(), std::vector<std::string>{"Необходимо указать диаметр трубы"});
    }
    RecordingUi ui;
    RefBookEditorModel e(editorOf(RefBook::PipeSizes), ui, std::nullopt);
    // The rule is "not zero" rather than "above zero", so a negative size passes both the filter
    // and the check and is stored with its sign.
    type(e, "Edit1", "-5");
    ASSERT_TRUE(e.save());
    EXPECT_EQ(recordFromImage<DiametrRecord>(e.record()).diameter, -5.0);
}

// The abbreviation field is eight bytes long but its box holds one letter. The other seven bytes
// must come through an edit unchanged.
TEST(RefBookEditor, TheFittingEditorWritesOnlyTheLetterByteOfTheAbbreviation) {
    FitingRecord f = factoryFiting()[1];
    // The seven bytes after the letter get distinct values, so a cleared or shifted tail would
    // show.
    std::memcpy(f.abbrev, "a\x01\x02\x03\x04\x05\x06\x07", 8);
    RecordingUi ui;
    RefBookEditorModel e(editorOf(RefBook::Fittings), ui, recordImage(f));
    EXPECT_EQ(e.text(boxIndex(e, "Edit3")), "a");
    // The box is emptied before the new letter is typed, so passing through an empty text must not
    // wipe the tail either.
    type(e, "Edit3", "");
    type(e, "Edit3", "Z");
    ASSERT_TRUE(e.save());
    const auto out = recordFromImage<FitingRecord>(e.record());
    // Built with an explicit length of 8, so the comparison covers the whole field and would not
    // stop at a zero byte.
    EXPECT_EQ(std::string(out.abbrev, 8), std::string("Z\x01\x02\x03\x04\x05\x06\x07", 8));
}

// The check mark has no code in Windows-1251, so the name cannot be converted for the record.
TEST(RefBookEditor, ANameWindows1251CannotHoldIsRefusedAndTheRecordStaysAsItWas) {
    const RukavRecord h = factoryRukav()[0];
    RecordingUi ui;
    RefBookEditorModel e(editorOf(RefBook::Hoses), ui, recordImage(h));
    // A valid change is made first: if save() wrote box by box before refusing the name, the 999
    // would be left in the record and the last comparison would fail.
    type(e, "Edit2", "999");
    type(e, "Edit1", "Рукав ✓");
    EXPECT_FALSE(e.save());
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_EQ(e.record(), recordImage(h));
}

// --- Opening and saving a record changes nothing -------------------------------------------------------

// Every record of every factory book.
std::vector<std::pair<RefBook, std::string>> factoryRecords() {
    // The books have different record types, so each record is turned into its byte image and
    // paired with its book; one loop can then open them all.
    std::vector<std::pair<RefBook, std::string>> out;
    for (const auto& r : factoryGotv())
        out.emplace_back(RefBook::Agents, recordImage(r));
    for (const auto& r : factoryBalon())
        out.emplace_back(RefBook::Modules, recordImage(r));
    for (const auto& r : factoryRukav())
        out.emplace_back(RefBook::Hoses, recordImage(r));
    for (const auto& r : factoryDiametr())
        out.emplace_back(RefBook::PipeSizes, recordImage(r));
    for (const auto& r : factoryFiting())
        out.emplace_back(RefBook::Fittings, recordImage(r));
    return out;
}

// The factory records, and records whose values the boxes cannot show exactly.
std::vector<std::pair<RefBook, std::string>> recordsToOpen() {
    // The altered records are added to the factory ones. Each carries values that formatting and
    // reading back would change, so a save that rewrote untouched boxes from their texts would be
    // caught.
    std::vector<std::pair<RefBook, std::string>> out = factoryRecords();
    GotvRecord tiny = factoryGotv()[2];
    tiny.coefD = 1.234567e-13;
    tiny.coefC1 = -9.87654321e-9;
    tiny.coefB1 = 0.1 + 0.2; // 17 significant digits
    tiny.density = 0.00005;
    // Extremes in size and length: 1e20 has 21 digits when written out, and 12345.678 has nine
    // characters while the concentration box takes six.
    tiny.reducedFlow = 1e20;
    tiny.extConcentration = 12345.678;
    out.emplace_back(RefBook::Agents, recordImage(tiny));
    BalonRecord odd = factoryBalon()[0];
    odd.residualAgent = 0.12345;
    odd.capacity = -3;
    // Ten bytes are copied: two letters, the terminator and seven bytes behind it. A name written
    // anew from its box would lose those seven.
    std::memcpy(odd.name, "\xc0\xc1\0garbage", 10); // bytes after the terminator
    out.emplace_back(RefBook::Modules, recordImage(odd));
    return out;
}

TEST(RefBookEditor, OpeningAndSavingARecordChangesNoByte) {
    for (const auto& [book, image] : recordsToOpen()) {
        RecordingUi ui;
        RefBookEditorModel e(editorOf(book), ui, image);
        // Saving must succeed even where a box shows something other than the stored value;
        // otherwise an old record could not be closed with OK.
        ASSERT_TRUE(e.save());
        // Whole images are compared, so reserved bytes and bytes behind a terminator count as much
        // as the values.
        EXPECT_EQ(e.record(), image) << editorOf(book).caption << " " << e.text(0);
    }
}

// Goes from the stored bytes to the text and back: the decimals of a box must be enough for each
// factory value to return as exactly the same double.
TEST(RefBookEditor, EveryFactoryValueReadsBackFromItsBoxAndPassesItsFilter) {
    for (const auto& [book, image] : factoryRecords()) {
        RecordingUi ui;
        RefBookEditorModel e(editorOf(book), ui, image);
        for (std::size_t i = 0; i < e.fieldCount(); ++i) {
            const RefBookField& f = e.field(i);
            // Names, letters and the combo box hold no number to read back.
            if (f.kind != RefBookFieldKind::Decimal && f.kind != RefBookFieldKind::Integer)
                continue;
            SCOPED_TRACE(std::string(editorOf(book).caption) + " " + f.box + " " + e.text(i));
            EXPECT_EQ(e.text(i).find('E'), std::string::npos);
            if (f.kind == RefBookFieldKind::Decimal) {
                double stored = 0;
                // The image is a string of bytes, and nothing promises that the offset is aligned
                // for a double, so the value is copied out instead of being read through a cast
                // pointer.
                std::memcpy(&stored, image.data() + f.offset, sizeof stored);
                // Exact equality is meant here; a tolerance would hide a digit lost in the box.
                EXPECT_EQ(readDecimal(e.text(i)), stored);
            }
        }
        EXPECT_TRUE(ui.events.empty()); // no filter complained about a text set on opening
    }
}

// Values this small are where general number formatting switches to an exponent, 3.4e-06 for
// instance. The boxes must write out the digits, without zeros at the end.
TEST(RefBookEditor, FactoryCoefficientsBelowTheFourthDecimalShowInPlainDigits) {
    RecordingUi ui;
    RefBookEditorModel e(editorOf(RefBook::Agents), ui, recordImage(factoryGotv()[0]));
    EXPECT_EQ(e.text(boxIndex(e, "Edit9")), "0.0000034");
    EXPECT_EQ(e.text(boxIndex(e, "Edit12")), "-0.00000116");
    EXPECT_EQ(e.text(boxIndex(e, "Edit11")), "-0.0003");
    EXPECT_EQ(e.text(boxIndex(e, "Edit1")), "Хладон 125");
    EXPECT_EQ(e.text(boxIndex(e, "ComboBox1")), "Сжиженный");
}

TEST(RefBookEditor, AChangedBoxWritesWhatItShowsAndTheOthersKeepTheirBytes) {
    GotvRecord g = factoryGotv()[2];
    g.coefD = 1.234567e-13; // shown as 0 in a box of 10 decimals
    RecordingUi ui;
    RefBookEditorModel e(editorOf(RefBook::Agents), ui, recordImage(g));
    EXPECT_EQ(e.text(boxIndex(e, "Edit9")), "0");
    type(e, "Edit12", "-0.0000012");
    type(e, "Edit2", "2.5");
    ASSERT_TRUE(e.save());
    // The expected record starts from g, so it still holds the tiny coefD. The box shows "0" for
    // it, and the comparison fails if that 0 is written back.
    GotvRecord expected = g;
    expected.coefC1 = -0.0000012;
    expected.density = 2.5;
    EXPECT_EQ(e.record(), recordImage(expected));
    // A box typed back to its opening text keeps the stored value too.
    RefBookEditorModel again(editorOf(RefBook::Agents), ui, recordImage(g));
    type(again, "Edit9", "1");
    type(again, "Edit9", "0");
    // What counts is whether the text now equals the opening text, not whether the box was ever
    // touched: after "1" and then "0" the stored 1.234567e-13 stays.
    ASSERT_TRUE(again.save());
    EXPECT_EQ(recordFromImage<GotvRecord>(again.record()).coefD, 1.234567e-13);
}

// --- A stored value a box cannot show ---------------------------------------------------------------

TEST(RefBookEditor, ABoxThatCannotShowItsStoredValueSaysSoUntilItIsChanged) {
    // Three boxes get values they cannot show: one with too many decimals, one too small for three
    // decimals and one with a sign. Each needs a note giving the stored value; the other boxes
    // must have none.
    BalonRecord module = factoryBalon()[0];
    module.residualAgent = 0.1234; // 3 decimals in the box
    module.equivLength = 5e-5;     // shown as 0
    module.capacity = -5;          // digits only: shown as 5
    RecordingUi ui;
    RefBookEditorModel e(editorOf(RefBook::Modules), ui, recordImage(module));
    const struct {
        const char* box;
        const char* shown;
        const char* note; // empty: the box shows its value
    } expected[] = {
        {"Edit1", "", ""},
        {"Edit2", "5",
         "Сохранено значение -5; поле принимает только цифры. Пока поле не изменено, при "
         "сохранении остается прежнее значение."},
        {"Edit3", "", ""},
        {"Edit4", "", ""},
        {"Edit5", "0.123",
         "Сохранено значение 0.1234; поле показывает его с точностью до 3 знаков после точки. "
         "Пока поле не изменено, при сохранении остается прежнее значение."},
        {"Edit6", "0",
         "Сохранено значение 5E-5; поле показывает его с точностью до 3 знаков после точки. Пока "
         "поле не изменено, при сохранении остается прежнее значение."},
        {"ComboBox1", "", ""},
    };
    for (const auto& x : expected) {
        SCOPED_TRACE(x.box);
        const std::size_t i = boxIndex(e, x.box);
        // An empty expected text means that the shown text is not checked in this row; the note is
        // compared in every row.
        if (*x.shown != '\0')
            EXPECT_EQ(e.text(i), x.shown);
        EXPECT_EQ(e.storedNote(i), x.note);
    }
    // Changed, the box writes what it shows and says nothing more; typed back, it keeps the stored value
    // again and says so again.
    type(e, "Edit5", "0.12");
    EXPECT_EQ(e.storedNote(boxIndex(e, "Edit5")), "");
    type(e, "Edit5", "0.123");
    // The box is back at its opening text, so the stored 0.1234 is what a save will keep, and the
    // note has to return.
    EXPECT_NE(e.storedNote(boxIndex(e, "Edit5")), "");
    type(e, "Edit6", "0.5");
    EXPECT_EQ(e.storedNote(boxIndex(e, "Edit6")), "");
    ASSERT_TRUE(e.save());
    const BalonRecord saved = recordFromImage<BalonRecord>(e.record());
    // The three boxes end in three states: Edit5 typed back to its opening text keeps 0.1234,
    // Edit6 changed takes the 0.5 it shows, and Edit2, not touched, keeps -5 although it shows 5.
    EXPECT_EQ(saved.residualAgent, 0.1234);
    EXPECT_EQ(saved.equivLength, 0.5);
    EXPECT_EQ(saved.capacity, -5);
}

// The box admits Latin letters only, so it opens empty over a stored Cyrillic letter, and the note
// is what tells the user that a letter is there.
TEST(RefBookEditor, ALetterThatIsNotLatinIsSaidAndKept) {
    FitingRecord fitting = factoryFiting()[1];
    fitting.abbrev[0] = '\xd2'; // Cyrillic "Т" in Windows-1251
    RecordingUi ui;
    RefBookEditorModel e(editorOf(RefBook::Fittings), ui, recordImage(fitting));
    EXPECT_EQ(e.text(boxIndex(e, "Edit3")), "");
    EXPECT_EQ(e.storedNote(boxIndex(e, "Edit3")), "Сохранено значение «Т»; поле принимает только латинские "
                                                  "буквы. Пока поле не изменено, при сохранении остается "
                                                  "прежнее значение.");
    // Saved unchanged, the record keeps its letter, as the note promises, without a word.
    ui.clear();
    // The abbreviation is a required box, and in a new record an empty one is refused. Here it is
    // empty because it cannot show its letter, so the check must let the unchanged box pass.
    ASSERT_TRUE(e.save());
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(ui.texts().empty()) << ui.texts().front();
    EXPECT_EQ(recordFromImage<FitingRecord>(e.record()).abbrev[0], '\xd2');
    // A letter typed instead is written.
    RefBookEditorModel changed(editorOf(RefBook::Fittings), ui, recordImage(fitting));
    type(changed, "Edit3", "b");
    ASSERT_TRUE(changed.save());
    EXPECT_EQ(recordFromImage<FitingRecord>(changed.record()).abbrev[0], 'b');
}

// The counterpart of the two tests above: a note appears for a real difference only, and no
// factory record has one.
TEST(RefBookEditor, BoxesThatShowTheirValuesSayNothing) {
    for (const auto& [book, image] : factoryRecords()) {
        RecordingUi ui;
        RefBookEditorModel e(editorOf(book), ui, image);
        for (std::size_t i = 0; i < e.fieldCount(); ++i)
            EXPECT_EQ(e.storedNote(i), "") << editorOf(book).caption << " " << e.field(i).box;
    }
    // Nor do the boxes of a new record, nor a sum whose last bits no number text shows.
    RecordingUi ui;
    RefBookEditorModel fresh(editorOf(RefBook::Agents), ui, std::nullopt);
    GotvRecord sum = factoryGotv()[2];
    // As a double the sum is 0.30000000000000004, not 0.3. A difference that small must not raise
    // a note, while 0.1234 shown as 0.123 does.
    sum.coefB1 = 0.1 + 0.2;
    RefBookEditorModel agent(editorOf(RefBook::Agents), ui, recordImage(sum));
    // Both models use the agents' editor, so one index runs over the boxes of both.
    for (std::size_t i = 0; i < fresh.fieldCount(); ++i) {
        EXPECT_EQ(fresh.storedNote(i), "") << fresh.field(i).box;
        EXPECT_EQ(agent.storedNote(i), "") << agent.field(i).box;
    }
}

} // namespace
} // namespace velkor
