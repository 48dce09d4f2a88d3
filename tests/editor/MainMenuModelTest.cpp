// The main menu's commands that decide something: the object file's name and the user guide.
#include "editor/MainMenuModel.h"

#include "TestSupport.h"
#include "core/Errors.h"
#include "core/SafeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velkor {
namespace {

TEST(MainMenuModel, TheObjectFileGetsTheVlkExtension) {
    struct Case {
        std::string chosen, objectFile;
    };
    // Only the part after the last dot of the last path component is replaced, so archive.2024.bak
    // keeps its 2024. A name that is all extension loses everything: .hidden becomes .vlk, whereas
    // std::filesystem's replace_extension would give .hidden.vlk.
    const std::vector<Case> cases = {
        {"/data/proj.old", "/data/proj.vlk"},
        {"/data.dir/proj", "/data.dir/proj.vlk"}, // a dot in a folder's name is no extension
        {"/data/proj.vlk", "/data/proj.vlk"},
        {"/data/archive.2024.bak", "/data/archive.2024.vlk"},
        {"/data/proj.", "/data/proj.vlk"},
        {"/data/.hidden", "/data/.vlk"},
        {"proj", "proj.vlk"},
        {"/данные/Объект.старый", "/данные/Объект.vlk"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(objectFileWithExtension(c.chosen), c.objectFile) << c.chosen;
}

TEST(MainMenuModel, ChoosingTheObjectFile) {
    AppState state;
    RecordingUi ui;
    // The choices are used up in order: the first click is a cancelled dialog, the second picks a
    // file.
    ui.fileChoices = {std::nullopt, FileChoice{"/tmp/x/proj.old", 1}};
    EXPECT_FALSE(chooseObjectFile(state, ui));
    EXPECT_EQ(state.objectFilePath, "objects.vlk"); // cancelled: nothing changes
    EXPECT_TRUE(chooseObjectFile(state, ui));
    // The stored path has already been through the extension rule, so the .old file that was
    // picked is not the one the state names.
    EXPECT_EQ(state.objectFilePath, "/tmp/x/proj.vlk");
    ASSERT_EQ(ui.dialogRequests.size(), 2u);
    EXPECT_EQ(ui.dialogRequests[0].title, "Загрузить объект");
    EXPECT_EQ(ui.dialogRequests[0].filter, "Object files (*.vlk)|*.vlk");
    EXPECT_FALSE(ui.dialogRequests[0].mustExist); // a new object file is created by the first save
    EXPECT_EQ(ui.events[0].kind, UiEvent::Kind::OpenDialog);
}

TEST(MainMenuModel, TheGuideIsOpenedFromTheDocFolder) {
    test::TempDir dir;
    AppState state;
    state.workDir = dir.path();
    RecordingUi ui;
    const std::filesystem::path guide = documentationPath(state);
    EXPECT_EQ(guide, dir / "DOC" / std::filesystem::path(u8"ГАЗ.docx"));

    // The guide does not exist yet: the user gets a message with its full path, and no document is
    // opened.
    openDocumentation(state, ui);
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].kind, UiEvent::Kind::Message);
    EXPECT_NE(ui.events[0].text.find(guide.string()), std::string::npos) << ui.events[0].text;

    ui.clear();
    std::filesystem::create_directories(guide.parent_path());
    // Two bytes are enough, since the guide has to exist but its content is not checked. The
    // folder is made first because the write needs it.
    ASSERT_TRUE(writeFileAtomically(guide, "PK"));
    openDocumentation(state, ui);
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].kind, UiEvent::Kind::OpenDocument);
    EXPECT_EQ(ui.events[0].text, guide.string());
}

// The desktop refusing to open the guide is said as any other failure.
TEST(MainMenuModel, AGuideTheDesktopCannotOpenIsSaid) {
    // Passes messages and questions on to a RecordingUi, so that the test can read them, and
    // throws from openDocument. The file dialogs behave as if cancelled.
    struct RefusingUi final : UserInterface {
        RecordingUi inner;
        void message(const std::string& t) override { inner.message(t); }
        void warning(const std::string& t) override { inner.warning(t); }
        Answer ask(const std::string& t, bool c) override { return inner.ask(t, c); }
        void beep() override {}
        std::optional<FileChoice> chooseOpenFile(const FileDialogRequest&) override { return {}; }
        std::optional<FileChoice> chooseSaveFile(const FileDialogRequest&) override { return {}; }
        void openDocument(const std::string&) override { throw VelkorError("нет приложения"); }
    };
    test::TempDir dir;
    AppState state;
    state.workDir = dir.path();
    std::filesystem::create_directories(documentationPath(state).parent_path());
    // The guide must exist, or openDocumentation would report it missing and never reach the
    // openDocument that throws.
    ASSERT_TRUE(writeFileAtomically(documentationPath(state), "PK"));
    RefusingUi ui;
    openDocumentation(state, ui);
    ASSERT_EQ(ui.inner.texts().size(), 1u);
    const std::string told = ui.inner.texts()[0];
    // rfind with position 0 can match only at the start, so this tests that the message begins
    // with the text.
    EXPECT_EQ(told.rfind("Не удалось открыть руководство пользователя: нет приложения.", 0), 0u) << told;
    // Where the guide lies, so that the user can open it by hand.
    EXPECT_NE(told.find("Оно лежит в файле " + documentationPath(state).string()), std::string::npos) << told;
}

} // namespace
} // namespace velkor
