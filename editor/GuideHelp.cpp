#include "editor/GuideHelp.h"

#include <algorithm>
#include <system_error>

namespace velkor {

namespace fs = std::filesystem;

const std::vector<GuideSection>& guideSections() {
    static const std::vector<GuideSection> sections = {
        {"Form1", "start"},            // the main window and its menu
        {"EdPassword", "start"},       // the login
        {"Form9", "start"},            // about the program
        {"Form2", "object-list"},      // the object list
        {"Form3", "object-editor"},    // the object editor
        {"EdBatarey", "battery"},      // the battery dialog
        {"EdLine", "section"},         // the section dialog
        {"AddFiting", "fitting"},      // the fitting dialog
        {"Form10", "zone"},            // the zone parameters
        {"EdStamp", "printing"},       // the main inscription of the printed documents
        {kRefBookWindows, "books"},    // every reference-book list and editor
        {"EdChPassword", "passwords"}, // the change of passwords
    };
    return sections;
}

std::optional<std::string> guideAnchor(std::string_view window) {
    const auto& sections = guideSections();
    const auto found = std::find_if(sections.begin(), sections.end(),
                                    [&](const GuideSection& s) { return window == s.window; });
    if (found == sections.end())
        return std::nullopt;
    return std::string(found->anchor);
}

std::optional<fs::path> findHtmlGuide(const fs::path& workDir, const fs::path& executable) {
    std::vector<fs::path> places = {workDir / "DOC" / kHtmlGuideName};
    if (!executable.empty()) {
        const fs::path prefix = executable.parent_path().parent_path();
        places.push_back(prefix / "share" / "doc" / "velkor" / kHtmlGuideName);
        // The build folder: the program in <build>/app/gui, the guide in <build>/DOC.
        places.push_back(prefix.parent_path() / "DOC" / kHtmlGuideName);
    }
    for (const fs::path& p : places) {
        std::error_code ec;
        if (fs::is_regular_file(p, ec))
            return fs::absolute(p, ec);
    }
    return std::nullopt;
}

std::string guideMissingMessage(const fs::path& executable) {
    const fs::path installed = executable.parent_path().parent_path() / "share" / "doc" / "velkor";
    return "Руководство пользователя (" + std::string(kHtmlGuideName) + ") не найдено ни в папке DOC, ни в " +
           installed.string() + ".";
}

std::string guideNotOpenedMessage(const fs::path& guide) {
    return "Рабочий стол не смог открыть руководство пользователя «" + guide.string() +
           "»: нет программы, которая показывает страницы HTML.";
}

} // namespace velkor
