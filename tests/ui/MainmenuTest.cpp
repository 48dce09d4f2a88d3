#include "ui/Mainmenu.h"

#include "TestSupport.h"

#include "core/UserInterface.h"

#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(TForm1, ShowsMaximisedWithItsCaption) {
    velkor::test::TempDir dir; // the start-up writes the reference books here
    velkor::test::CurrentDir cwd(dir.path());
    velkor::RecordingUi ui;
    TForm1 form(ui);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(),
              QStringLiteral("Программа  гидравлического расчета установок газового пажаротушения"));
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(form.isMaximized());
}

TEST(TForm1, CreationRunsTheStartUpInTheCurrentFolder) {
    velkor::test::TempDir dir;
    velkor::test::CurrentDir cwd(dir.path());
    velkor::RecordingUi ui;
    TForm1 form(ui);
    EXPECT_EQ(std::filesystem::canonical(form.state().workDir), std::filesystem::canonical(dir.path()));
    EXPECT_EQ(form.state().objectFilePath, "objects.vlk");
    EXPECT_EQ(form.state().accessLevel, velkor::kAccessNone);
    EXPECT_TRUE(ui.texts().empty()); // nothing failed, nothing was shown
}

} // namespace
