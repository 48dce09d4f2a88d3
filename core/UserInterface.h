#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

// Answer to a question asked with Yes/No or Yes/No/Cancel buttons.
enum class Answer { Yes, No, Cancel };

// A file-open or file-save dialog as the program configures it.
struct FileDialogRequest {
    std::string title;
    std::string filter;     // "Label|*.ext|Label|*.ext", as the original toolkit wrote filters
    std::string initialDir; // starting folder; empty = the dialog's own choice
    bool mustExist = false; // open dialogs: the chosen file must already exist
};

// What the user chose in a file dialog.
struct FileChoice {
    std::string path;
    int filterIndex = 1; // 1-based index of the chosen file type
};

// Everything the program shows or asks goes through this interface. The Qt program implements it with
// message boxes and file dialogs; the tests and the command-line companion record and answer.
// All texts are UTF-8.
class UserInterface {
public:
    virtual ~UserInterface() = default;

    // A plain message box with the text.
    virtual void message(const std::string& text) = 0;
    // The warning box: caption "Предупреждение", the text in bold maroon, an OK button.
    virtual void warning(const std::string& text) = 0;
    // A question captioned "Предупреждение" with a question icon; Cancel only when withCancel.
    virtual Answer ask(const std::string& text, bool withCancel) = 0;
    // A Yes/No/Cancel question whose safe answer is Cancel: Enter and Esc answer it (where an interface
    // has no default button, it asks as ask() does).
    virtual Answer askDefaultCancel(const std::string& text) { return ask(text, true); }
    // The system beep.
    virtual void beep() = 0;
    // File dialogs; nothing when the user cancels.
    virtual std::optional<FileChoice> chooseOpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<FileChoice> chooseSaveFile(const FileDialogRequest& request) = 0;
    // Opens a document in the user's word processor.
    virtual void openDocument(const std::string& path) = 0;
};

// Shows and asks everything through another interface; a subclass changes what it needs (holding or
// noting messages) and leaves the rest as it is.
class ForwardingUi : public UserInterface {
public:
    explicit ForwardingUi(UserInterface& ui) : m_ui(ui) {}
    void message(const std::string& text) override { m_ui.message(text); }
    void warning(const std::string& text) override { m_ui.warning(text); }
    Answer ask(const std::string& text, bool withCancel) override { return m_ui.ask(text, withCancel); }
    Answer askDefaultCancel(const std::string& text) override { return m_ui.askDefaultCancel(text); }
    void beep() override { m_ui.beep(); }
    std::optional<FileChoice> chooseOpenFile(const FileDialogRequest& r) override {
        return m_ui.chooseOpenFile(r);
    }
    std::optional<FileChoice> chooseSaveFile(const FileDialogRequest& r) override {
        return m_ui.chooseSaveFile(r);
    }
    void openDocument(const std::string& path) override { m_ui.openDocument(path); }

protected:
    UserInterface& m_ui;
};

// The closing question of a window with unsaved changes (Yes / No / Cancel).
inline constexpr const char* kSaveChangesQuestion = "Сохранить изменения ?";

// Asks the closing question: Yes runs `save` and closes when it succeeded, No runs `discard` (when given)
// and closes, Cancel keeps the window open. Returns whether the window closes.
bool askToSaveChanges(UserInterface& ui, const std::function<bool()>& save,
                      const std::function<void()>& discard = {});

// One thing the program showed or asked, as a RecordingUi keeps it.
struct UiEvent {
    enum class Kind { Message, Warning, Question, Beep, OpenDialog, SaveDialog, OpenDocument };
    Kind kind;
    std::string text; // the message, the question, the dialog's title or the document's path
};

// A user interface for the tests and the command-line companion: it keeps every event in order and
// answers questions and file dialogs from queues filled beforehand. An empty queue answers Yes to a
// question and cancels a file dialog.
class RecordingUi final : public UserInterface {
public:
    void message(const std::string& text) override;
    void warning(const std::string& text) override;
    Answer ask(const std::string& text, bool withCancel) override;
    void beep() override;
    std::optional<FileChoice> chooseOpenFile(const FileDialogRequest& request) override;
    std::optional<FileChoice> chooseSaveFile(const FileDialogRequest& request) override;
    void openDocument(const std::string& path) override;

    std::deque<Answer> answers;
    std::deque<std::optional<FileChoice>> fileChoices;
    std::vector<UiEvent> events;
    std::vector<FileDialogRequest> dialogRequests;

    // The texts of the message boxes, warning boxes and questions, in order.
    std::vector<std::string> texts() const;
    int beeps() const;
    void clear();

private:
    std::optional<FileChoice> recordDialog(UiEvent::Kind kind, const FileDialogRequest& request);
};

// Runs one event handler under the error convention: a failure is shown in a plain message box with its
// message, or "Unknown ERROR" when it carries none; what the handler changed before stays changed.
// Returns false when the handler failed.
bool runHandler(UserInterface& ui, const std::function<void()>& handler);

} // namespace velkor
