#pragma once

#include "model/NetworkRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velkor {

// Contract data, inputs and results of one object; 408 bytes, stored byte for byte.
struct ObjectRecord {
    char contractNo[16];      // "№ договора", at most 15 characters
    char contractDate[11];    // "Дата договора", "dd.mm.yyyy"
    char customer[101];       // "Заказчик"
    char objectName[51];      // "Наименование объекта"
    char objectAddress[101];  // "Адрес объекта"
    std::int32_t agentIndex;  // index in the agent list; the editor always stores 2
    std::int32_t moduleIndex; // "Тип модуля": index in the module list of the agent's gas type
    std::int32_t tMin;        // "Tmin", degC
    std::int32_t t0;          // "T0", degC
    std::int32_t altitude;    // "Высота над уровнем моря", m
    std::uint8_t reserved1[4];
    double pipeVolume;           // "Объем трубопровода", m3
    std::uint8_t massDone;       // 1 while the mass results are valid
    std::uint8_t hydraulicsDone; // 1 after a successful hydraulic calculation
    std::uint8_t reserved2[6];
    double totalMass;         // "Общая масса ГОТВ", kg
    std::int32_t moduleCount; // "Количество модулей"
    std::uint8_t reserved3[4];
    double pipeResidue; // "Остаток ГОТВ в трубопроводе", kg
    std::uint8_t reserved4[8];
    double fillRatio; // "Коэффициент заполнения", kg per litre of module capacity
    std::uint8_t reserved5[16];
    double dischargeTimeNorm; // "Нормативное время выпуска ГОТВ", s; 0 = not set
    double agentReducedFlow;  // copy of the agent's reducedFlow, kg/(s*m2); 0 = not set
    double networkVolume;     // volume of the piping network, m3
    double massConcentrationNorm; // "Нормативная массовая огнетушащая концентрация", kg/m3
};
static_assert(sizeof(ObjectRecord) == 408);
static_assert(offsetof(ObjectRecord, contractDate) == 16 && offsetof(ObjectRecord, customer) == 27);
static_assert(offsetof(ObjectRecord, objectName) == 128 && offsetof(ObjectRecord, objectAddress) == 179);
static_assert(offsetof(ObjectRecord, agentIndex) == 280 && offsetof(ObjectRecord, moduleIndex) == 284);
static_assert(offsetof(ObjectRecord, tMin) == 288 && offsetof(ObjectRecord, t0) == 292);
static_assert(offsetof(ObjectRecord, altitude) == 296 && offsetof(ObjectRecord, pipeVolume) == 304);
static_assert(offsetof(ObjectRecord, massDone) == 312 && offsetof(ObjectRecord, hydraulicsDone) == 313);
static_assert(offsetof(ObjectRecord, totalMass) == 320 && offsetof(ObjectRecord, moduleCount) == 328);
static_assert(offsetof(ObjectRecord, pipeResidue) == 336 && offsetof(ObjectRecord, fillRatio) == 352);
static_assert(offsetof(ObjectRecord, dischargeTimeNorm) == 376);
static_assert(offsetof(ObjectRecord, agentReducedFlow) == 384);
static_assert(offsetof(ObjectRecord, networkVolume) == 392);
static_assert(offsetof(ObjectRecord, massConcentrationNorm) == 400);

// One protected zone; 168 bytes, stored byte for byte.
struct ZoneRecord {
    char name[56]; // zone name, at most 50 characters
    double length; // "Длина", m
    double width;  // "Ширина", m
    double height; // "Высота", m
    // The two inputs of the pressure-relief opening take the first 16 of the 24 bytes that files written
    // before them hold as zeros: 0 reads as "not given", so such a file means what it meant.
    double pressureLimit; // "Допустимое избыточное давление", Pa; 0 = not given
    double openArea;      // "Площадь открытых проемов", m2, open during the discharge
    std::uint8_t reserved1[8];
    double mass; // agent mass of the zone, kg; 0 while the mass results are stale
    std::uint8_t reserved2[8];
    double dischargeTime; // "Время выпуска", s
    std::int32_t group;   // "Группа", 1-based; 0 = no group
    std::uint8_t reserved3[4];
    double nozzleArea;        // total outlet area of the zone's nozzles, m2
    std::int32_t nozzleCount; // "Кол-во насадков"
    std::uint8_t reserved4[4];
    double networkCharacteristic; // hydraulic result
    double pipeArea;              // hydraulic result, m2
};
static_assert(sizeof(ZoneRecord) == 168);
static_assert(offsetof(ZoneRecord, length) == 56 && offsetof(ZoneRecord, width) == 64);
static_assert(offsetof(ZoneRecord, height) == 72 && offsetof(ZoneRecord, mass) == 104);
static_assert(offsetof(ZoneRecord, pressureLimit) == 80 && offsetof(ZoneRecord, openArea) == 88);
static_assert(offsetof(ZoneRecord, reserved1) == 96 && sizeof(ZoneRecord::reserved1) == 8);
static_assert(offsetof(ZoneRecord, dischargeTime) == 120 && offsetof(ZoneRecord, group) == 128);
static_assert(offsetof(ZoneRecord, nozzleArea) == 136 && offsetof(ZoneRecord, nozzleCount) == 144);
static_assert(offsetof(ZoneRecord, networkCharacteristic) == 152 && offsetof(ZoneRecord, pipeArea) == 160);

// One object in memory; it owns its header, its zones and its network.
struct ObjectEntry {
    ObjectRecord header{};
    std::vector<ZoneRecord> zones;
    std::unique_ptr<BatareyRecord> network; // none until the first mass calculation
};

} // namespace velkor
