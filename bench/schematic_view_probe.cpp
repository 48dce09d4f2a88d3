// velkor-schematic-probe: the memory the object editor's schematic takes for one object, measured as the
// resident memory of the process before and after the view shows the object's network (laid out and
// painted offscreen), at the zoom it opens with and zoomed in as far as it goes. The aim for an object
// of 1 000 sections is at most 60 MiB:
//
//   b="$PWD/build" && cd "$(mktemp -d)" && "$b/bench/velkor-bench-object" big.vlk 500 &&
//       QT_QPA_PLATFORM=offscreen "$b/bench/velkor-schematic-probe" big.vlk 1 [GRAB.png]
//
// (500 nozzles make 999 sections and the collector). GRAB.png keeps the window zoomed in, for a look.
#include "core/UserInterface.h"
#include "editor/ObjectEditorModel.h"
#include "editor/Startup.h"
#include "objects/ObjectFile.h"
#include "ui/SchematicView.h"

#include <QApplication>
#include <QScrollArea>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Resident and peak resident memory of the process, MiB.
std::pair<double, double> residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    double rss = 0;
    double peak = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            rss = std::stod(line.substr(6)) / 1024;
        else if (line.rfind("VmHWM:", 0) == 0)
            peak = std::stod(line.substr(6)) / 1024;
    }
    return {rss, peak};
}

std::size_t sectionsIn(const std::optional<velkor::SectionList>& list) {
    std::size_t n = 0;
    if (list)
        for (const auto& s : *list)
            if (s)
                n += 1 + sectionsIn(s->children);
    return n;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: velkor-schematic-probe FILE.vlk N [GRAB.png]\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    velkor::RecordingUi ui;
    velkor::AppState state;
    velkor::startUp(state, ui);
    state.accessLevel = velkor::kAccessUser;
    velkor::ObjectList list = velkor::loadObjects(argv[1]);
    const std::size_t n = std::stoul(argv[2]);
    if (n < 1 || n > list.size()) {
        std::fputs("velkor-schematic-probe: no such object\n", stderr);
        return 2;
    }
    velkor::ObjectEditorModel editor(state, ui);
    editor.open(&list[n - 1]);

    SchematicView view(ui);
    view.resize(1200, 800);
    view.show();
    QTest::qWaitForWindowExposed(&view);
    QApplication::processEvents();
    const auto before = residentMiB();

    view.setNetwork(&editor.workingCopy(), &state, velkor::schematicOptions(editor));
    view.repaint();
    QApplication::processEvents();
    const auto opened = residentMiB();
    for (int i = 0; i < 40; ++i)
        view.zoomIn();
    view.repaint();
    QApplication::processEvents();
    const auto zoomed = residentMiB();

    std::printf("sections %zu, picture %.0f x %.0f pt\n",
                editor.workingCopy().network ? sectionsIn(editor.workingCopy().network->sections) : 0,
                view.scene().width, view.scene().height);
    std::printf("opened: +%.1f MiB resident (peak +%.1f MiB), aim at most 60 MiB\n",
                opened.first - before.first, opened.second - before.second);
    std::printf("zoomed in to %.1f px/pt: +%.1f MiB resident (peak +%.1f MiB)\n", view.zoom(),
                zoomed.first - before.first, zoomed.second - before.second);
    if (argc > 3) {
        const QPoint battery = view.positionOf(nullptr);
        view.findChild<QScrollArea*>()->ensureVisible(battery.x(), battery.y(), 500, 300);
        view.grab().save(QString::fromLocal8Bit(argv[3]));
    }
    return 0;
}
