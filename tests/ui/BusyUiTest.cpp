#include "ui/BusyUi.h"

#include "TestSupport.h"
#include "core/SafeFile.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <gtest/gtest.h>

namespace velkor {
namespace {

bool waiting() {
    return QApplication::overrideCursor() != nullptr &&
           QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

// Records whether the busy cursor was up when each thing was shown.
struct CursorUi final : ForwardingUi {
    explicit CursorUi(UserInterface& ui) : ForwardingUi(ui) {}
    void message(const std::string& text) override {
        busyAtMessage.push_back(waiting());
        ForwardingUi::message(text);
    }
    std::optional<FileChoice> chooseSaveFile(const FileDialogRequest& r) override {
        busyAtDialog = waiting();
        return ForwardingUi::chooseSaveFile(r);
    }
    std::vector<bool> busyAtMessage;
    bool busyAtDialog = true;
};

std::string sameName(const FileChoice& choice) {
    return choice.path;
}

TEST(BusyUi, BusyFromTheChoiceToTheEndWithTheCursorBackForEveryMessage) {
    test::TempDir dir;
    const std::string file = (dir / "a.docx").string();
    RecordingUi recorded;
    CursorUi ui(recorded);
    QWidget window;
    window.show();
    {
        BusyUi busy(ui, &window, sameName);
        recorded.fileChoices.push_back(FileChoice{file, 1});
        EXPECT_FALSE(waiting());
        ASSERT_TRUE(busy.chooseSaveFile({}));
        EXPECT_FALSE(ui.busyAtDialog);
        EXPECT_TRUE(waiting()); // the work runs under the busy cursor
        ASSERT_TRUE(writeFileAtomically(file, "x"));
        busy.finish();
        EXPECT_FALSE(waiting());
    }
    EXPECT_EQ(recorded.texts(), std::vector<std::string>{"Документ сохранен: «" + file + "»."});
    EXPECT_EQ(ui.busyAtMessage, std::vector<bool>{false});

    // A failure told on the way: the cursor is ordinary for its box, busy again after it, and the file
    // (here untouched since before the work) is not reported as written.
    recorded.clear();
    ui.busyAtMessage.clear();
    {
        BusyUi busy(ui, &window, sameName);
        recorded.fileChoices.push_back(FileChoice{file, 1});
        ASSERT_TRUE(busy.chooseSaveFile({}));
        busy.message("Ошибка");
        EXPECT_TRUE(waiting());
        busy.finish();
    }
    EXPECT_EQ(recorded.texts(), std::vector<std::string>{"Ошибка"});
    EXPECT_EQ(ui.busyAtMessage, std::vector<bool>{false});
    EXPECT_FALSE(waiting());

    // A file not written, and a cancelled dialog: nothing said, no busy cursor left behind.
    recorded.clear();
    for (const bool cancel : {false, true}) {
        BusyUi busy(ui, &window, sameName);
        if (!cancel)
            recorded.fileChoices.push_back(FileChoice{file, 1});
        EXPECT_EQ(busy.chooseSaveFile({}).has_value(), !cancel);
        EXPECT_EQ(waiting(), !cancel);
    }
    EXPECT_FALSE(waiting());
    EXPECT_TRUE(recorded.texts().empty());
}

} // namespace
} // namespace velkor
