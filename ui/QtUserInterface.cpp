// The user interface of the desktop program: message boxes, questions, the warning box, file dialogs.
#include "ui/QtUserInterface.h"
#include "ui/Controls.h"

#include "core/Errors.h"
#include "ui/Unit11.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace velkor {

namespace {

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

} // namespace

QtUserInterface::QtUserInterface(QWidget* parentWindow) : m_parent(parentWindow) {}

void QtUserInterface::setParentWindow(QWidget* parentWindow) {
    m_parent = parentWindow;
}

void QtUserInterface::message(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), velkor::qtText(text),
                    QMessageBox::Ok, m_parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}

void QtUserInterface::warning(const std::string& text) {
    TForm11 form(velkor::qtText(text), m_parent);
    form.exec();
}

Answer QtUserInterface::ask(const std::string& text, bool withCancel) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Предупреждение"), velkor::qtText(text), buttons,
                    m_parent);
    box.setObjectName(QStringLiteral("QuestionBox"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    if (withCancel) {
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setEscapeButton(QMessageBox::No);
    }
    box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return Answer::No;
    }
}

void QtUserInterface::beep() {
    QApplication::beep();
}

std::optional<FileChoice> QtUserInterface::chooseOpenFile(const FileDialogRequest& request) {
    return runFileDialog(request, false);
}

std::optional<FileChoice> QtUserInterface::chooseSaveFile(const FileDialogRequest& request) {
    return runFileDialog(request, true);
}

std::optional<FileChoice> QtUserInterface::runFileDialog(const FileDialogRequest& request, bool save) {
    QFileDialog dialog(m_parent, velkor::qtText(request.title), velkor::qtText(request.initialDir));
    dialog.setObjectName(save ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save || !request.mustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = qtNameFilters(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    FileChoice choice;
    choice.path = utf8(dialog.selectedFiles().constFirst());
    const qsizetype index = filters.indexOf(dialog.selectedNameFilter());
    choice.filterIndex = index >= 0 ? static_cast<int>(index) + 1 : 1;
    return choice;
}

namespace {

// Whether the desktop names a default application for Word documents. True when it cannot be asked (no
// xdg-mime): the opening itself then tells.
bool desktopOpensWordDocuments() {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"),
                 QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")});
    if (!query.waitForStarted(3000) || !query.waitForFinished(3000))
        return true;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

void QtUserInterface::openDocument(const std::string& path) {
    const QString file = velkor::qtText(path);
    if (!QFileInfo::exists(file))
        throw VelkorError("Файл не найден: " + path);
    // The desktop hands the file to xdg-open without waiting for it, so a desktop without an application
    // for Word documents would fail unseen: it is asked first.
    if (!desktopOpensWordDocuments())
        throw VelkorError("на компьютере нет программы, которая открывает документы Word (.docx)");
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        throw VelkorError("рабочий стол не смог открыть документ");
}

QStringList qtNameFilters(const std::string& filter) {
    const QStringList parts = velkor::qtText(filter).split(QLatin1Char('|'));
    QStringList out;
    // Label and patterns come in pairs; a label without its patterns at the end is no file type.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString label = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        patterns.removeAll(QString());
        if (patterns.isEmpty())
            patterns << QStringLiteral("*"); // keeps the positions of the file types
        const QString bracketed = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        if (label.endsWith(bracketed))
            out << label;
        else if (label.isEmpty())
            out << bracketed;
        else
            out << label + QLatin1Char(' ') + bracketed;
    }
    return out;
}

} // namespace velkor
