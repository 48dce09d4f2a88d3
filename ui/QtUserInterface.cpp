// The user interface of the desktop program: message boxes, questions, the warning box, file dialogs.
#include "ui/QtUserInterface.h"
#include "ui/Controls.h"

#include "core/Errors.h"
#include "ui/Unit11.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

namespace velkor {

namespace {

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// The columns of the file dialogs' detail view, as Qt's file model has them.
enum FileColumn { NameColumn, SizeColumn, TypeColumn, DateColumn, FileColumnCount };

// The size, type and date columns of the file dialogs in the program's own Russian texts, whatever the
// desktop's language: Qt takes the size units and the types from the locale and the system's type
// database, which leave "KiB", "Folder" or "unknown" among Russian texts.
class RussianFileDetails final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char* const captions[FileColumnCount] = {"Имя", "Размер", "Тип", "Дата изменения"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < FileColumnCount)
            return QString::fromUtf8(captions[section]);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr || index.column() == NameColumn)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        switch (index.column()) {
        case SizeColumn:
            return info.isDir() ? QString() : sizeText(info.size());
        case TypeColumn:
            return typeText(info);
        case DateColumn:
            return dateText(info.lastModified());
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

} // namespace

QString sizeText(qint64 bytes) {
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" байт");
    static const char* const units[] = {"КБ", "МБ", "ГБ", "ТБ"};
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    while (value >= 1024.0 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
    }
    // One decimal, with the point the program writes every number with.
    return QString::number(value, 'f', value < 10.0 ? 1 : 0) + QLatin1Char(' ') +
           QString::fromUtf8(units[unit]);
}

QString typeText(const QFileInfo& info) {
    if (info.isRoot())
        return QStringLiteral("Диск");
    if (info.isDir())
        return QStringLiteral("Папка");
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("vlk"))
        return QStringLiteral("Файл объектов");
    if (suffix == QLatin1String("docx") || suffix == QLatin1String("doc"))
        return QStringLiteral("Документ Word");
    if (suffix == QLatin1String("txt"))
        return QStringLiteral("Текстовый файл");
    if (suffix == QLatin1String("gaz"))
        return QStringLiteral("Справочник");
    if (suffix.isEmpty())
        return QStringLiteral("Файл");
    return QStringLiteral("Файл ") + suffix.toUpper();
}

QString dateText(const QDateTime& time) {
    return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

namespace {

// Widens the columns of the detail view to their texts (headers with the sort mark included) and the
// side entries to theirs, growing the dialog where its room does not suffice, up to the screen's width.
void fitFileDialog(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* side = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (view == nullptr || side == nullptr || splitter == nullptr || splitter->count() < 2)
        return;
    QHeaderView* header = view->header();
    const QFontMetrics metrics(view->font());
    // The widest texts a column can show; the name column also fits the longest name of the folder.
    const int gap = metrics.horizontalAdvance(QLatin1Char('M'));
    const int widest[FileColumnCount] = {
        metrics.horizontalAdvance(QLatin1Char('x')) * 20,
        metrics.horizontalAdvance(QStringLiteral("1023 байт")),
        metrics.horizontalAdvance(QStringLiteral("Текстовый файл")),
        metrics.horizontalAdvance(dateText(QDateTime(QDate(2000, 12, 28), QTime(23, 58))))};
    int columns = 0;
    for (int c = 0; c < FileColumnCount && c < header->count(); ++c) {
        const int need =
            std::max({widest[c] + gap, static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c),
                      header->sectionSizeHint(c)});
        // Set, not only widened: Qt brings back the widths of any earlier dialog, of any program.
        header->resizeSection(c, need);
        columns += need;
    }
    const int sideNeed = side->sizeHintForColumn(0) + 2 * side->frameWidth() + gap;
    QList<int> sizes = splitter->sizes();
    const int viewNeed = columns + 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    const int grow = std::max(0, sideNeed - sizes[0]) + std::max(0, viewNeed - sizes[1]);
    if (grow > 0) {
        int width = dialog.width() + grow;
        if (const QScreen* screen = dialog.screen(); screen != nullptr)
            width = std::min(width, screen->availableGeometry().width());
        dialog.resize(width, dialog.height());
    }
    sizes[0] = std::max(sizes[0], sideNeed);
    sizes[1] = std::max(viewNeed, splitter->width() - splitter->handleWidth() - sizes[0]);
    splitter->setSizes(sizes);
}

} // namespace

namespace {

// Gives the keyboard back to the window a box or dialog belonged to once it closes: not every window
// manager does, and a keyboard left nowhere answers neither Tab nor Alt.
class KeyboardBack final {
public:
    explicit KeyboardBack(QWidget* window) : m_window(window) {}
    KeyboardBack(const KeyboardBack&) = delete;
    KeyboardBack& operator=(const KeyboardBack&) = delete;
    ~KeyboardBack() {
        if (m_window != nullptr && m_window->isVisible())
            m_window->activateWindow();
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

QtUserInterface::QtUserInterface(QWidget* parentWindow) : m_parent(parentWindow) {}

QWidget* QtUserInterface::owner() const {
    // The window the user is in: the modal window open now (the object editor, a list), else the main one.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr)
        return modal;
    return m_parent;
}

void QtUserInterface::setParentWindow(QWidget* parentWindow) {
    m_parent = parentWindow;
}

void QtUserInterface::message(const std::string& text) {
    const KeyboardBack back(owner());
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), velkor::qtText(text),
                    QMessageBox::Ok, owner());
    box.setObjectName(QStringLiteral("MessageBox"));
    // Texts may carry names from files (a lock file's user): never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("ОК"));
    box.exec();
}

void QtUserInterface::warning(const std::string& text) {
    const KeyboardBack back(owner());
    TForm11 form(velkor::qtText(text), owner());
    form.exec();
}

Answer QtUserInterface::ask(const std::string& text, bool withCancel) {
    return question(text, withCancel, QMessageBox::Yes);
}

Answer QtUserInterface::askDefaultCancel(const std::string& text) {
    return question(text, true, QMessageBox::Cancel);
}

Answer QtUserInterface::question(const std::string& text, bool withCancel, int defaultButton) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    const KeyboardBack back(owner());
    QMessageBox box(QMessageBox::Question, QStringLiteral("Предупреждение"), velkor::qtText(text), buttons,
                    owner());
    box.setObjectName(QStringLiteral("QuestionBox"));
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    if (withCancel) {
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setEscapeButton(QMessageBox::No);
    }
    box.setDefaultButton(static_cast<QMessageBox::StandardButton>(defaultButton));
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
    const KeyboardBack back(owner());
    QFileDialog dialog(owner(), velkor::qtText(request.title), velkor::qtText(request.initialDir));
    dialog.setObjectName(save ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
    // Qt's own dialog, whose every text the program sets: the desktop's dialog would speak its language.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save || !request.mustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Имя файла:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Тип файлов:"));
    dialog.setLabelText(QFileDialog::Accept, save ? QStringLiteral("Сохранить") : QStringLiteral("Открыть"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
    auto* details = new RussianFileDetails(&dialog);
    dialog.setProxyModel(details);
    // The side: the whole computer, the home folder and the folder the dialog starts in.
    const QString start =
        request.initialDir.empty() ? QDir::currentPath() : velkor::qtText(request.initialDir);
    dialog.setSidebarUrls({QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(QDir::homePath()),
                           QUrl::fromLocalFile(QFileInfo(start).absoluteFilePath())});
    const QStringList filters = qtNameFilters(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    // Room for every column and side entry: a size from the font, then widened to what the folder shows.
    const QFontMetrics metrics(dialog.font());
    dialog.resize(metrics.horizontalAdvance(QLatin1Char('M')) * 62, metrics.height() * 28);
    if (auto* files = dialog.findChild<QFileSystemModel*>(); files != nullptr)
        QObject::connect(files, &QFileSystemModel::directoryLoaded, &dialog,
                         [&dialog] { fitFileDialog(dialog); });
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&dialog] { fitFileDialog(dialog); });
    fitFileDialog(dialog);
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
