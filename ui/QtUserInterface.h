// The user interface of the desktop program: message boxes, questions, the warning box, file dialogs.
#pragma once

#include "core/UserInterface.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QDateTime;
class QFileInfo;

namespace velkor {

class QtUserInterface final : public UserInterface {
public:
    explicit QtUserInterface(QWidget* parentWindow = nullptr);
    // The window that owns the boxes and dialogs (the main window once it exists).
    void setParentWindow(QWidget* parentWindow);

    void message(const std::string& text) override;
    void warning(const std::string& text) override;
    Answer ask(const std::string& text, bool withCancel) override;
    Answer askDefaultCancel(const std::string& text) override;
    void beep() override;
    std::optional<FileChoice> chooseOpenFile(const FileDialogRequest& request) override;
    std::optional<FileChoice> chooseSaveFile(const FileDialogRequest& request) override;
    // Opens the document with the desktop's application for it; a missing file or a refusal is a
    // VelkorError.
    void openDocument(const std::string& path) override;

private:
    std::optional<FileChoice> runFileDialog(const FileDialogRequest& request, bool save);
    // The question box; `defaultButton` is the QMessageBox::StandardButton Enter answers.
    Answer question(const std::string& text, bool withCancel, int defaultButton);
    QWidget* owner() const;

    QPointer<QWidget> m_parent;
};

// The file dialogs' columns in Russian: "800 байт", "4.2 КБ"; "Папка", "Файл объектов"; "25.12.2026 17:36".
QString sizeText(qint64 bytes);
QString typeText(const QFileInfo& info);
QString dateText(const QDateTime& time);

// "Label|*.a;*.b|Other|*.c" as Qt's name filters: "Label (*.a *.b)", "Other (*.c)". A label that already
// ends with its patterns in brackets is kept as it is.
QStringList qtNameFilters(const std::string& filter);

} // namespace velkor
