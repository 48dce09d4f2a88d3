// Long work of a window, once its file is chosen: a busy cursor, the window repainted at once (the closed
// save dialog does not stay on the screen), the ordinary cursor while a message box asks or tells, and a
// message naming the document when it has been written.
#pragma once

#include "core/UserInterface.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QWidget;

class BusyUi final : public velkor::ForwardingUi {
public:
    // `documentOf` gives the file a choice of the save dialog writes (the name as the report completes it).
    BusyUi(velkor::UserInterface& ui, QWidget* window,
           std::function<std::string(const velkor::FileChoice&)> documentOf);
    ~BusyUi() override;
    BusyUi(const BusyUi&) = delete;
    BusyUi& operator=(const BusyUi&) = delete;

    std::optional<velkor::FileChoice> chooseSaveFile(const velkor::FileDialogRequest& request) override;
    void message(const std::string& text) override;
    void warning(const std::string& text) override;
    velkor::Answer ask(const std::string& text, bool withCancel) override;

    // After the work: "Документ сохранен: «NAME»." when the chosen file was written (made or changed)
    // and nothing was told on the way; nothing otherwise.
    void finish();

    static constexpr const char* kWrittenMessage = "Документ сохранен: «%1».";

private:
    void busy(bool on);

    QWidget* m_window;
    std::function<std::string(const velkor::FileChoice&)> m_documentOf;
    bool m_busy = false;
    bool m_told = false;
    std::optional<std::string> m_document;
    std::optional<std::filesystem::file_time_type> m_before; // the file's last write before the work
};
