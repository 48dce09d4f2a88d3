#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// The section of the user guide that tells about one window: the window's object name and the anchor
// of the section's heading in the HTML guide.
struct GuideSection {
    const char* window;
    const char* anchor;
};

// Every window that has its own section of the guide. The reference-book windows share one
// (kRefBookWindows).
const std::vector<GuideSection>& guideSections();
inline constexpr const char* kRefBookWindows = "RefBook";

// The anchor of a window's section, or nothing for a window the guide has no section for (F1 there
// opens the section of the window it was opened from).
std::optional<std::string> guideAnchor(std::string_view window);

// The HTML guide's file name.
inline constexpr const char* kHtmlGuideName = "guide.html";

// Where the HTML guide lies, looked for in order: the working folder's DOC (a copy beside the books),
// the installation's documentation (<prefix>/share/doc/velkor, <prefix> being the folder above the
// executable's) and the build folder (DOC beside the build's program folders). Nothing when none has it.
std::optional<std::filesystem::path> findHtmlGuide(const std::filesystem::path& workDir,
                                                   const std::filesystem::path& executable);

// The messages when the guide cannot be shown.
std::string guideMissingMessage(const std::filesystem::path& executable);
std::string guideNotOpenedMessage(const std::filesystem::path& guide);

} // namespace velkor
