/*
 * Pins down the recording user interface, which answers questions and file dialogs from queues
 * filled beforehand, and the wrapper that turns an exception from a handler into a message and a
 * false result.
 */
#include "core/UserInterface.h"
#include "core/Errors.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace velkor {
namespace {

TEST(RecordingUi, AnswersFromItsQueueAndRecordsInOrder) {
    RecordingUi ui;
    // q1 takes No, q2 uses up the first Cancel but returns No, q3 gets the second Cancel, and q4
    // finds nothing left.
    ui.answers = {Answer::No, Answer::Cancel, Answer::Cancel};
    ui.message("a");
    EXPECT_EQ(ui.ask("q1", false), Answer::No);
    EXPECT_EQ(ui.ask("q2", false), Answer::No); // no Cancel button: Cancel cannot be the answer
    EXPECT_EQ(ui.ask("q3", true), Answer::Cancel);
    EXPECT_EQ(ui.ask("q4", true), Answer::Yes); // empty queue
    ui.beep();
    ui.warning("w");
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{"a", "q1", "q2", "q3", "q4", "w"}));
    EXPECT_EQ(ui.beeps(), 1);
}

TEST(RecordingUi, FileDialogsCancelWhenNothingIsQueued) {
    RecordingUi ui;
    EXPECT_FALSE(ui.chooseSaveFile({"Сохранить", "Документ Word|*.docx", "/tmp"}).has_value());
    ui.fileChoices.push_back(FileChoice{"/tmp/r", 2});
    const auto c = ui.chooseSaveFile({"", "", ""});
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->filterIndex, 2);
    // The cancelled dialog was recorded too, so its request comes first.
    ASSERT_EQ(ui.dialogRequests.size(), 2u);
    EXPECT_EQ(ui.dialogRequests[0].filter, "Документ Word|*.docx");
}

TEST(RunHandler, ShowsTheFailureMessageOrUnknownError) {
    RecordingUi ui;
    int changed = 0;
    EXPECT_FALSE(runHandler(ui, [&] {
        changed = 1;
        throw VelkorError("Ошибка");
    }));
    EXPECT_EQ(changed, 1); // what the handler changed stays changed
    // A thrown value that is no std::exception and an exception with empty text both end in
    // kUnknownError.
    EXPECT_FALSE(runHandler(ui, [] { throw 42; }));
    EXPECT_FALSE(runHandler(ui, [] { throw std::runtime_error(""); }));
    EXPECT_TRUE(runHandler(ui, [] {}));
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{"Ошибка", kUnknownError, kUnknownError}));
}

} // namespace
} // namespace velkor
