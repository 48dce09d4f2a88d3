#pragma once

// What the hydraulic reports and the equipment list add to their figures: the heading of a document
// written from results that are not current, and the block of the design checks' warnings at its end.

#include "network/DesignChecks.h"

#include <string>
#include <vector>

namespace velkor {

class UserInterface;

// The heading of a document whose hydraulic results are not current.
inline constexpr const char* kStaleHeading = "Результаты расчета не актуальны";

struct ReportRemarks {
    std::string staleReason;             // why the results are not current; empty when they are
    std::vector<DesignWarning> warnings; // the design checks of the results printed
};

// The question before writing a document from results that are not current; it names what is stale.
std::string staleQuestion(const std::string& staleReason);

// Asks the stale question when `staleReason` is not empty and `ask` is set: true when the document is
// to be written (the results are current, nothing is asked, or the answer is Yes).
bool confirmStalePrint(const std::string& staleReason, bool ask, UserInterface& ui);

// The block "Замечания" as the documents print it: the heading line, then one numbered line per
// warning, "\n" line ends; empty for no warning.
std::string remarksBlock(const std::vector<DesignWarning>& warnings);

} // namespace velkor
