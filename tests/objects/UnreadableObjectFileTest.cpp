// An object file that is there but cannot be read is never taken for a new, empty one.
#include "objects/ObjectFile.h"

#include "TestSupport.h"
#include "core/Errors.h"
#include "core/SafeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace velkor {
namespace {

namespace fs = std::filesystem;

std::string loadFailure(const fs::path& path) {
    try {
        loadObjects(path);
    } catch (const VelkorError& e) {
        return e.what();
    }
    return "";
}

TEST(UnreadableObjectFile, MissingIsEmptyAndUnreadableIsAFailureNamingTheFile) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    EXPECT_TRUE(loadObjects(file).empty()); // missing: a new object file
    ObjectList one(1);
    saveObjects(file, one);
    ASSERT_EQ(loadObjects(file).size(), 1u);
    {
        // A read error of the disk, whoever runs the test.
        InjectedFileFaults faults(FileFaults{.readFails = true});
        EXPECT_EQ(loadFailure(file),
                  "Не удалось прочитать файл объектов \"" + file.string() + "\": ошибка ввода-вывода");
        EXPECT_TRUE(loadObjects(dir / "other.vlk").empty());
    }
    fs::create_directory(dir / "folder.vlk");
    EXPECT_EQ(loadFailure(dir / "folder.vlk"), "Не удалось прочитать файл объектов \"" +
                                                   (dir / "folder.vlk").string() +
                                                   "\": это папка, а не файл");
    EXPECT_EQ(loadObjects(file).size(), 1u);
}

} // namespace
} // namespace velkor
