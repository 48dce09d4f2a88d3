#pragma once

// The text report of the hydraulic results.

#include "model/AppState.h"
#include "model/ObjectRecords.h"
#include "network/VentArea.h"
#include "reports/ReportRemarks.h"

#include <optional>

#include <string>
#include <string_view>

namespace velkor {

class UserInterface;

// The message when the text report's file cannot be written.
inline constexpr const char* kFileOpenError = "Ошибка открытия файла";

// A text with "\n" line ends as the text files are written: every line break CR LF.
std::string withCrLf(std::string_view text);

// Writes the text report of the hydraulic results of `entry` into fileName + ".txt" (Windows-1251, CR LF
// line ends), the nozzle table with the pressure column at the administrator level. Every failure is
// shown through `ui`; a report stopped by a failure leaves the text written before it. `remarks` heads a
// report of results that are not current and ends it with the block "Замечания"; the block of the
// pressure-relief opening with the figures `vent` of the run comes last.
void writeTextReport(const ObjectEntry& entry, const AppState& state, UserInterface& ui,
                     const std::string& fileName, const ReportRemarks& remarks = {},
                     const std::optional<VentFigures>& vent = std::nullopt);

} // namespace velkor
