/*
 * Asks whether to save changes, runs handlers so that their exceptions become messages, and offers
 * a user interface that shows nothing. RecordingUi appends each call to `events` in call order and
 * takes its replies from the front of two queues, `answers` and `fileChoices`. A reply is used up
 * once given, so the queues must be in the order the questions and dialogs come.
 */
#include "core/UserInterface.h"

#include "core/Errors.h"

#include <exception>

namespace velkor {

// True means the caller may go on; Cancel and a failed save both give false.
bool askToSaveChanges(UserInterface& ui, const std::function<bool()>& save,
                      const std::function<void()>& discard) {
    switch (ui.ask(kSaveChangesQuestion, true)) {
    case Answer::Yes:
        return save();
    case Answer::No:
        if (discard)
            discard();
        return true;
    case Answer::Cancel:
        break;
    }
    return false;
}

void RecordingUi::message(const std::string& text) {
    events.push_back({UiEvent::Kind::Message, text});
}

void RecordingUi::warning(const std::string& text) {
    events.push_back({UiEvent::Kind::Warning, text});
}

Answer RecordingUi::ask(const std::string& text, bool withCancel) {
    events.push_back({UiEvent::Kind::Question, text});
    // With nothing queued, askToSaveChanges gets Yes and therefore runs `save`.
    if (answers.empty())
        return Answer::Yes;
    Answer a = answers.front();
    answers.pop_front();
    // A queued Cancel becomes No where the question does not offer it, but is still used up.
    if (a == Answer::Cancel && !withCancel)
        a = Answer::No;
    return a;
}

void RecordingUi::beep() {
    events.push_back({UiEvent::Kind::Beep, {}});
}

std::optional<FileChoice> RecordingUi::chooseOpenFile(const FileDialogRequest& request) {
    return recordDialog(UiEvent::Kind::OpenDialog, request);
}

std::optional<FileChoice> RecordingUi::chooseSaveFile(const FileDialogRequest& request) {
    return recordDialog(UiEvent::Kind::SaveDialog, request);
}

std::optional<FileChoice> RecordingUi::recordDialog(UiEvent::Kind kind, const FileDialogRequest& request) {
    events.push_back({kind, request.title});
    dialogRequests.push_back(request);
    // The request is already recorded here, even when no choice is left to return.
    if (fileChoices.empty())
        return std::nullopt;
    auto c = fileChoices.front();
    fileChoices.pop_front();
    return c;
}

void RecordingUi::openDocument(const std::string& path) {
    events.push_back({UiEvent::Kind::OpenDocument, path});
}

std::vector<std::string> RecordingUi::texts() const {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e.kind == UiEvent::Kind::Message || e.kind == UiEvent::Kind::Warning ||
            e.kind == UiEvent::Kind::Question)
            out.push_back(e.text);
    return out;
}

int RecordingUi::beeps() const {
    int n = 0;
    for (const auto& e : events)
        n += e.kind == UiEvent::Kind::Beep;
    return n;
}

void RecordingUi::clear() {
    // Queued answers and file choices stay for later calls.
    events.clear();
    dialogRequests.clear();
}

bool runHandler(UserInterface& ui, const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        const std::string what = e.what();
        // An exception thrown by `message` itself leaves runHandler, as the catch below covers
        // only the try block.
        ui.message(what.empty() ? kUnknownError : what);
    } catch (...) {
        ui.message(kUnknownError);
    }
    return false;
}

} // namespace velkor
