// velkor-object-list-probe: the object list window ("Расчет" → "Список объектов") opened on a large object
// file, timed from the command to the first painting of its grid, with the memory the open window holds.
//
//   python3 bench/large_object_file.py /tmp/objects-100000.vlk 100000
//   QT_QPA_PLATFORM=offscreen build-bench-gui/bench/velkor-object-list-probe /tmp/objects-100000.vlk 0.25 5
//
// Arguments: the object file, the aim for the showing in seconds, the number of openings (the first is
// the one that counts for memory, all count for the time) and, when given, the aim for the memory as a
// multiple of the file's size. It prints the median and the spread of the showing, the growth of the
// process's resident memory while the first window is open (and what the objects alone take) and the
// peak, each beside its aim, and the painting of the grid scrolled in steps to the end and back.
// With VELKOR_SHOTS=FOLDER set, the first window is also saved there as a picture.
#include "core/UserInterface.h"
#include "model/AppState.h"
#include "objects/ObjectFile.h"
#include "ui/Unit2.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + key.size());
    return -1;
}

// The resident memory that reading the file's objects alone adds, in a child process of its own so
// that nothing the windows left behind is reused; -1 when it could not be measured.
long objectsAloneKiB(const std::string& path) {
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const long before = statusKiB("VmRSS");
        long grown = -1;
        try {
            const velkor::ObjectList list = velkor::loadObjects(path);
            grown = statusKiB("VmRSS") - before;
        } catch (...) {
        }
        [[maybe_unused]] const ssize_t written = write(channel[1], &grown, sizeof grown);
        _exit(0);
    }
    close(channel[1]);
    long grown = -1;
    if (child < 0 || read(channel[0], &grown, sizeof grown) != sizeof grown)
        grown = -1;
    close(channel[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return grown;
}

double mib(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

// Questions are not expected; a message means the file could not be read, and the probe says so.
class ProbeUi final : public velkor::UserInterface {
public:
    void message(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
    void warning(const std::string& text) override { message(text); }
    velkor::Answer ask(const std::string& text, bool) override {
        message(text);
        return velkor::Answer::No;
    }
    void beep() override {}
    std::optional<velkor::FileChoice> chooseOpenFile(const velkor::FileDialogRequest&) override { return {}; }
    std::optional<velkor::FileChoice> chooseSaveFile(const velkor::FileDialogRequest&) override { return {}; }
    void openDocument(const std::string&) override {}
};

// Counts the paintings of a widget.
class PaintCounter final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Runs the event loop until the widget has been painted once more than `before`.
void waitForPaint(const PaintCounter& counter, int before) {
    QElapsedTimer limit;
    limit.start();
    while (counter.count <= before && limit.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

// The offscreen platform's notes on what it cannot do are no news in a measurement; the rest is shown.
static void quietMessages(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (!text.contains(QLatin1String("propagateSizeHints")) &&
        !text.contains(QLatin1String("XDG_RUNTIME_DIR")))
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

int main(int argc, char** argv) {
    qInstallMessageHandler(quietMessages);
    if (argc < 2) {
        std::fprintf(stderr, "usage: velkor-object-list-probe FILE [AIM_SECONDS] [OPENINGS] [MEMORY_AIM]\n");
        return 2;
    }
    const std::string path = argv[1];
    const long objectsKiB = objectsAloneKiB(path); // before Qt starts its threads
    QApplication app(argc, argv);
    const double aim = argc > 2 ? std::atof(argv[2]) : 0.25;
    const int openings = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const double memoryAim = argc > 4 ? std::atof(argv[4]) : 0; // 0: shown without an aim
    std::error_code error;
    const auto fileSize = static_cast<double>(std::filesystem::file_size(path, error));
    if (error) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 2;
    }

    velkor::AppState state;
    state.objectFilePath = path;
    ProbeUi ui;
    // Fonts, styles and the platform are set up once per run; a warm-up window on an empty file keeps
    // that out of the figures, as it is out of the user's wait after the main window showed.
    {
        const std::filesystem::path empty = std::filesystem::temp_directory_path() / "velkor-probe-none.vlk";
        std::filesystem::remove(empty, error);
        state.objectFilePath = empty.string();
        TForm2 warmUp(state, ui, {});
        PaintCounter counter;
        warmUp.findChild<QAbstractItemView*>(QStringLiteral("StringGrid1"))
            ->viewport()
            ->installEventFilter(&counter);
        warmUp.show();
        waitForPaint(counter, 0);
        state.objectFilePath = path;
    }

    std::vector<double> seconds, loaded;
    long rssBefore = 0, rssOpen = 0;
    int rows = 0;
    std::vector<double> pageMs;
    for (int i = 0; i < openings; ++i) {
        {
            const long before = statusKiB("VmRSS");
            QElapsedTimer clock;
            clock.start();
            TForm2 form(state, ui, {});
            auto* grid = form.findChild<QAbstractItemView*>(QStringLiteral("StringGrid1"));
            PaintCounter counter;
            grid->viewport()->installEventFilter(&counter);
            form.show();
            waitForPaint(counter, 0);
            seconds.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
            if (i == 0) {
                rssBefore = before;
                rssOpen = statusKiB("VmRSS");
                rows = form.model().rowCount();
                // VELKOR_SHOTS=FOLDER keeps a picture of the first window as it showed, to look at.
                const QString shots = qEnvironmentVariable("VELKOR_SHOTS");
                if (!shots.isEmpty())
                    form.grab().save(shots + QStringLiteral("/object-list-%1.png").arg(rows));
                // Scrolling: at most 200 steps of at least a page each down to the end, then back to the top.
                QScrollBar* bar = grid->verticalScrollBar();
                const int step = std::max(1, std::max(bar->pageStep(), bar->maximum() / 200));
                std::vector<int> targets;
                for (int value = step; value < bar->maximum(); value += step)
                    targets.push_back(value);
                targets.push_back(bar->maximum());
                targets.push_back(0);
                for (const int target : targets) {
                    if (target == bar->value())
                        continue;
                    const int painted = counter.count;
                    QElapsedTimer page;
                    page.start();
                    bar->setValue(target);
                    waitForPaint(counter, painted);
                    pageMs.push_back(static_cast<double>(page.nsecsElapsed()) / 1e6);
                }
            }
        }
        // What the closed window freed goes back to the system, so that every measurement starts alike.
        malloc_trim(0);

        // The reading of the file alone, right after each opening so that both see the same machine.
        QElapsedTimer clock;
        clock.start();
        {
            const velkor::ObjectList list = velkor::loadObjects(path);
            loaded.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        }
        malloc_trim(0);
    }

    // "Сохранить" writes the whole list back, crash-safe: once, beside the file, then removed.
    double savedIn = 0;
    {
        const velkor::ObjectList list = velkor::loadObjects(path);
        const std::string copy = path + ".saved";
        QElapsedTimer clock;
        clock.start();
        velkor::saveObjects(copy, list);
        savedIn = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        std::filesystem::remove(copy, error);
    }

    const double shown = median(seconds);
    const double held = static_cast<double>(rssOpen - rssBefore) * 1024.0;
    std::printf("object list of %d objects (%.1f MiB file), %d openings\n", rows, mib(fileSize), openings);
    std::printf("  shown in %.3f s median (%.3f to %.3f s)   aim: at most %.3f s   %s\n", shown,
                *std::min_element(seconds.begin(), seconds.end()),
                *std::max_element(seconds.begin(), seconds.end()), aim, shown <= aim ? "met" : "MISSED");
    std::vector<double> own;
    for (std::size_t i = 0; i < seconds.size(); ++i)
        own.push_back(seconds[i] - loaded[i]);
    std::printf("  the reading of the file alone %.3f s, the window's own part %.3f s (medians, opening by "
                "opening)\n",
                median(loaded), median(own));
    std::printf("  saving the list %.3f s (once); the wait cursor shows while the file is read or written\n",
                savedIn);
    std::printf("  memory held while open %.1f MiB = %.2f x the file", mib(held), held / fileSize);
    if (memoryAim > 0)
        std::printf("   aim: at most %.2f x   %s", memoryAim,
                    held <= memoryAim * fileSize ? "met" : "MISSED");
    std::printf("\n");
    std::printf(
        "  of which the objects read from the file %.1f MiB = %.2f x the file (alone, in a new process)\n",
        static_cast<double>(objectsKiB) / 1024.0, static_cast<double>(objectsKiB) * 1024.0 / fileSize);
    std::printf("  peak resident %.1f MiB (before the first opening %.1f MiB)\n",
                static_cast<double>(statusKiB("VmHWM")) / 1024.0, static_cast<double>(rssBefore) / 1024.0);
    if (!pageMs.empty())
        std::printf("  scrolling: %zu page paintings, median %.2f ms, slowest %.2f ms\n", pageMs.size(),
                    median(pageMs), *std::max_element(pageMs.begin(), pageMs.end()));
    return 0;
}
