/*
 * Words the question about stale results, turns its answer into a go-ahead for writing, and
 * numbers the design warnings for the end of a document.
 */
#include "reports/ReportRemarks.h"

#include "core/UserInterface.h"

namespace velkor {

std::string staleQuestion(const std::string& staleReason) {
    return "Результаты гидравлического расчета не актуальны: " + staleReason +
           ".\nДокумент будет озаглавлен \"" + kStaleHeading + "\". Записать его?";
}

bool confirmStalePrint(const std::string& staleReason, bool ask, UserInterface& ui) {
    // With `ask` off, stale results pass unasked; this function does not add the stale heading.
    if (staleReason.empty() || !ask)
        return true;
    return ui.ask(staleQuestion(staleReason), false) == Answer::Yes;
}

std::string remarksBlock(const std::vector<DesignWarning>& warnings) {
    if (warnings.empty())
        return {};
    std::string block = std::string(kRemarksHeading) + "\n";
    // Numbering starts at 1, so the second warning (i = 1) prints as "2. " and its text.
    for (std::size_t i = 0; i < warnings.size(); ++i)
        block += std::to_string(i + 1) + ". " + warnings[i].text + "\n";
    return block;
}

} // namespace velkor
