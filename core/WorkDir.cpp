#include "core/WorkDir.h"

#include "core/Errors.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace velkor {

namespace fs = std::filesystem;

namespace {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

Launch Launch::ofThisProcess(int argc, char** argv) {
    Launch launch;
    for (int i = 1; i < argc; ++i)
        launch.args.emplace_back(argv[i]);
    launch.xdgDataHome = environmentValue("XDG_DATA_HOME");
    launch.home = environmentValue("HOME");
    std::error_code ec;
    launch.currentDir = fs::current_path(ec);
    launch.executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argc > 0)
        launch.executable = fs::absolute(argv[0], ec);
    return launch;
}

WorkDirChoice chooseWorkDir(const Launch& launch) {
    const bool fromMenu =
        std::find(launch.args.begin(), launch.args.end(), kDesktopOption) != launch.args.end();
    if (!fromMenu)
        return {launch.currentDir, false};
    // The base directory rules: a relative XDG_DATA_HOME is ignored.
    const fs::path xdg = launch.xdgDataHome;
    if (xdg.is_absolute())
        return {xdg / "velkor", true};
    const fs::path home = launch.home;
    if (home.is_absolute())
        return {home / ".local" / "share" / "velkor", true};
    return {launch.currentDir, false};
}

fs::path installedDataDir(const fs::path& executable) {
    return executable.parent_path().parent_path() / "share" / "velkor";
}

void prepareDataFolder(const fs::path& folder, const fs::path& installedData) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder))
        throw VelkorError("Не удалось создать папку " + folder.string());
    const fs::path sourceDoc = installedData / "DOC";
    if (!fs::is_directory(sourceDoc, ec))
        return;
    const fs::path doc = folder / "DOC";
    fs::create_directories(doc, ec);
    if (ec)
        throw VelkorError("Не удалось создать папку " + doc.string());
    for (const auto& entry : fs::directory_iterator(sourceDoc, ec)) {
        if (!entry.is_regular_file(ec))
            continue;
        const fs::path target = doc / entry.path().filename();
        if (fs::exists(target, ec))
            continue;
        fs::copy_file(entry.path(), target, ec);
        if (ec)
            throw VelkorError("Не удалось скопировать " + entry.path().string() + " в " + doc.string());
    }
}

std::string enterWorkDir(const Launch& launch) {
    const WorkDirChoice choice = chooseWorkDir(launch);
    try {
        if (choice.dataFolder)
            prepareDataFolder(choice.folder, installedDataDir(launch.executable));
    } catch (const VelkorError& e) {
        return e.what();
    }
    std::error_code ec;
    fs::current_path(choice.folder, ec);
    if (ec)
        return "Не удалось перейти в папку " + choice.folder.string();
    return "";
}

} // namespace velkor
