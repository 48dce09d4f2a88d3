// velkor-editor-probe: the object editor opened on a large object, its mass calculation and the showing of
// the tab "Участки", timed as the user meets them (the window shown and painted each time):
//
//   cd "$(mktemp -d)" && build/bench/velkor-bench-object big.vlk 5000 &&
//   QT_QPA_PLATFORM=offscreen build/bench/velkor-editor-probe big.vlk 1 5
//
// (5000 nozzles: some 10 000 sections). Arguments: the object file, the object's number
// and the number of runs, and, when given, a picture file to which the first run's tab "Участки" is
// saved; it prints the median of each part and of the whole.
#include "core/UserInterface.h"
#include "editor/ObjectEditorModel.h"
#include "editor/Startup.h"
#include "objects/ObjectFile.h"
#include "ui/NetworkDialogs.h"
#include "ui/Unit3.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: velkor-editor-probe FILE.vlk N RUNS [GRAB.png]\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    velkor::RecordingUi ui;
    velkor::AppState state;
    velkor::startUp(state, ui);
    state.accessLevel = velkor::kAccessUser;
    velkor::ObjectList list = velkor::loadObjects(argv[1]);
    const std::size_t n = std::stoul(argv[2]);
    const int runs = std::max(1, std::stoi(argv[3]));
    if (n < 1 || n > list.size()) {
        std::fputs("velkor-editor-probe: no such object\n", stderr);
        return 2;
    }
    std::vector<double> opening, calculation, showing, whole;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        velkor::ObjectEditorModel editor(state, ui);
        editor.open(&list[n - 1]);
        QtNetworkDialogRunner dialogs(ui, nullptr);
        TForm3 form(editor, ui, dialogs);
        form.show();
        QApplication::processEvents();
        const double opened = timer.nsecsElapsed() / 1e9;
        form.findChild<QPushButton*>(QStringLiteral("SpeedButton8"))->click();
        QApplication::processEvents();
        const double calculated = timer.nsecsElapsed() / 1e9;
        form.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(2);
        form.repaint();
        QApplication::processEvents();
        const double shown = timer.nsecsElapsed() / 1e9;
        opening.push_back(opened);
        calculation.push_back(calculated - opened);
        showing.push_back(shown - calculated);
        whole.push_back(shown);
        if (!ui.texts().empty()) {
            std::fprintf(stderr, "velkor-editor-probe: the editor said \"%s\"\n", ui.texts().front().c_str());
            return 1;
        }
        if (run == 0 && argc > 4)
            form.grab().save(QString::fromLocal8Bit(argv[4]));
        form.done(0);
    }
    std::printf(
        "opening %.3f s, mass calculation %.3f s, tab \"Участки\" %.3f s; together %.3f s (median of %d)\n",
        median(opening), median(calculation), median(showing), median(whole), runs);
    return 0;
}
