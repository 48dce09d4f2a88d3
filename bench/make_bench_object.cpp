// velkor-bench-object: writes an object file with one object whose network has N nozzles, for timing
// velkor-cli on a large network as a whole process:
//
//   (cd "$(mktemp -d)" && velkor-bench-object big.vlk 1000 &&
//    farm-bench -- velkor-cli calc big.vlk 1 --docx-report report)
//
// The object is a store room with its mass calculation done as a user makes it in the object editor;
// its network is a collector with a tree of tees below it, split at random (the same tree as the
// schematic benchmark's), every end section carrying one nozzle of the zone.
#include "core/Cp1251.h"
#include "core/UserInterface.h"
#include "editor/ObjectEditorModel.h"
#include "editor/Startup.h"
#include "objects/ObjectFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace velkor;

std::unique_ptr<SectionRecord> section(std::int32_t number, double length, double diameter) {
    auto s = std::make_unique<SectionRecord>();
    s->number = number;
    setFieldText(s->name, number < 0 ? std::string("Коллектор") : "Участок №" + std::to_string(number));
    s->length = length;
    s->diameter = diameter;
    return s;
}

FitingUse fiting(std::int32_t index, std::int32_t count, std::int32_t zone = -1) {
    FitingUse use{};
    use.fitingIndex = index;
    use.count = count;
    use.zoneIndex = zone;
    return use;
}

// Gives every section a bore that carries the nozzles below it; returns their number.
int sizePipes(SectionRecord& s) {
    int nozzles = 0;
    if (s.children)
        for (const auto& child : *s.children)
            nozzles += sizePipes(*child);
    nozzles = std::max(nozzles, 1);
    s.diameter = std::round(20 * std::sqrt(nozzles));
    return nozzles;
}

std::unique_ptr<BatareyRecord> network(int nozzles) {
    auto n = std::make_unique<BatareyRecord>();
    n->rukavIndex = 0;
    n->sections.emplace();
    n->sections->push_back(section(kCollectorNumber, 1, 100));
    n->sections->back()->fittings = std::vector<FitingUse>{fiting(2, 4)};
    std::vector<SectionRecord*> open{n->sections->back().get()};
    std::mt19937 random(5);
    int number = 0;
    for (int k = 1; k < nozzles; ++k) {
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, open.size() - 1)(random);
        SectionRecord* s = open[at];
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(at));
        if (s->number >= 0)
            s->fittings = std::vector<FitingUse>{fiting(2, 1)};
        s->children.emplace();
        for (int c = 0; c < 2; ++c) {
            ++number;
            s->children->push_back(section(number, 1.5 + number % 4, 25));
            open.push_back(s->children->back().get());
        }
    }
    for (SectionRecord* s : open)
        s->fittings = std::vector<FitingUse>{fiting(1, 2), fiting(0, 1, 0)};
    sizePipes(*n->sections->back());
    return n;
}

bool make(const char* output, int nozzles) {
    RecordingUi ui;
    AppState state;
    if (!startUp(state, ui))
        return false;
    state.accessLevel = kAccessUser;
    ObjectEditorModel editor(state, ui);
    if (!editor.open(nullptr, CalendarDate{15, 3, 2026}))
        return false;
    editor.setText(EditorBox::ContractNo, "ПР-19/2026");
    editor.setText(EditorBox::Customer, "ООО «Пример»");
    editor.setText(EditorBox::ObjectName, "Склад готовой продукции");
    editor.setText(EditorBox::ObjectAddress, "г. Москва, ул. Промышленная, д. 12");
    editor.setText(EditorBox::ZoneName, "Склад");
    editor.setText(EditorBox::ZoneLength, "30");
    editor.setText(EditorBox::ZoneWidth, "20");
    editor.setText(EditorBox::ZoneHeight, "4");
    editor.setText(EditorBox::ZoneNozzleCount, std::to_string(nozzles));
    editor.chooseModule(4);
    const bool made =
        editor.calculateMass() && (editor.workingCopy().network = network(nozzles), editor.save());
    for (const std::string& t : ui.texts())
        std::fprintf(stderr, "  %s\n", t.c_str());
    if (!made)
        return false;
    ObjectList list;
    list.push_back(std::move(*editor.takeResult()));
    saveObjects(output, list);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int nozzles = 0;
    if (argc != 3 ||
        std::from_chars(argv[2], argv[2] + std::char_traits<char>::length(argv[2]), nozzles).ec !=
            std::errc() ||
        nozzles < 1) {
        std::fputs("usage: velkor-bench-object OUTPUT.vlk NOZZLES\n", stderr);
        return 2;
    }
    try {
        if (make(argv[1], nozzles))
            return 0;
        std::fputs("velkor-bench-object: the object could not be made\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velkor-bench-object: %s\n", e.what());
    }
    return 1;
}
