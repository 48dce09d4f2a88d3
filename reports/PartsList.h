#pragma once

// The equipment list of an object whose hydraulic calculation succeeded: what the installation is built
// of, counted from the object, its network and the reference books. The Word document of the list and
// the JSON of velkor-cli read these rows; neither counts anything itself.

#include "model/AppState.h"
#include "model/ObjectRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velkor {

// What a row of the list is.
enum class PartKind { Module, Agent, Hose, Pipe, Fiting, Nozzle };

// The sections of the list, in their order, each headed by its title in the document.
enum class PartSection { Equipment, Pipes, Fitings, Materials };
inline constexpr const char* kPartSectionTitles[] = {"Оборудование", "Трубопроводы", "Фасонные изделия",
                                                     "Материалы"};

// One position of the list. Texts are UTF-8.
struct PartRow {
    int position = 0; // "Поз.", 1, 2, ... in the order of the list
    PartKind kind = PartKind::Module;
    PartSection section = PartSection::Equipment;
    std::string name; // "Наименование и техническая характеристика"
    // "Тип, марка": the assortment's designation where it gives one; else the book's name of the module,
    // agent or hose, and empty for the others.
    std::string type;
    std::string unit;            // "Ед. изм.": "шт", "кг" or "м"
    double quantity = 0;         // "Кол.", in `unit`, rounded as printed (see quantityDecimals)
    int quantityDecimals = 0;    // decimals of the quantity: 0 for pieces, 2 for kg and m
    std::string note;            // "Примечание"
    std::int32_t bookIndex = -1; // position in the module, agent, hose, fitting or pipe-size book; -1 none
    double unitMass = 0; // "Масса 1 ед., кг": of one piece or one metre, from the assortment; 0 none
    double diameter = 0; // pipe: inner diameter, mm; fitting: that of the sections it sits on
    std::string marks;   // nozzle: the marks on the schematic, "Н1…Н3, Н5"
    std::int32_t zoneIndex = -1; // nozzle: the zone the nozzles discharge into
    double nozzleArea = 0;       // nozzle: outlet area of one nozzle, m2, as the zone grid shows it
    double orificeArea = 0;      // nozzle: the same area, mm2, to 0.1 mm2, as the list prints it
    double orificeDiameter = 0;  // nozzle: equivalent orifice diameter sqrt(4 A / pi), mm, to 0.1 mm
};

// The list, by sections. "Оборудование": the modules (the module type of the agent's module book at
// `moduleTypePosition`, times the module count, with its capacity and working pressure); the
// high-pressure hoses (the battery's hose type, one per module: each module is joined to the collector by
// its own hose); the nozzles, one row per zone the network's nozzles discharge into, in zone order, each
// naming its marks (network/NozzleMarks.h). "Трубопроводы": one row per inner diameter with the summed
// length of the collector and every section of that diameter, in the order of the pipe-size book,
// diameters the book lacks after them in ascending order. "Фасонные изделия": the fittings other than
// the nozzle, one row per fitting-book position and diameter of the sections that carry it ("Тройник на
// проток, Ду 32"), by book position and then ascending diameter, with the count. "Материалы": the agent
// (its total mass, kg, as the mass calculation stored it: the zone's agent, what stays in the pipes and
// in the modules, with the margin). Designations and masses come from the assortment book
// (state.sortamentList) where it has an entry for the item. Throws VelkorError when a book entry the object
// names is missing, or when the object has no network.
std::vector<PartRow> partsList(const ObjectEntry& entry, const AppState& state, int moduleTypePosition);

// The equivalent orifice diameter of a nozzle whose outlet area is `area` m2: d = sqrt(4 A / pi), mm,
// rounded half away from zero to 0.1 mm. 0 for an area that is not positive.
double orificeDiameter(double area);
// The outlet area `area` m2 in mm2, rounded half away from zero to 0.1 mm2. 0 for an area that is not
// positive.
double orificeArea(double area);

// The quantity as the document prints it.
std::string quantityText(const PartRow& row);

} // namespace velkor
