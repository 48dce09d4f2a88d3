#include "reports/Schematic.h"

#include "network/NozzleMarks.h"

#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/File1.h"
#include "core/UserInterface.h"
#include "editor/ObjectEditorModel.h"
#include "model/Records.h"
#include "reports/ResultFigures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>
#include <unordered_map>

namespace velkor {

namespace {

bool isTee(std::int32_t fitingIndex) {
    return fitingIndex == 2 || fitingIndex == 3;
}

std::string zoneName(const std::vector<ZoneRecord>& zones, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= zones.size())
        return "зона ?";
    return fieldText(zones[static_cast<std::size_t>(index)].name);
}

// The figures printed for one nozzle.
struct NozzleFigures {
    std::string mass;     // kg
    std::string pressure; // MPa
};
using FigureMap = std::unordered_map<const SectionRecord*, NozzleFigures>;

// The sections that carry a nozzle, in the order in which the reports collect their rows.
void nozzleSections(const std::optional<SectionList>& sections, std::vector<const SectionRecord*>& out) {
    if (!sections)
        return;
    for (const auto& section : *sections) {
        if (!section)
            continue;
        if (section->fittings)
            for (const FitingUse& use : *section->fittings)
                if (use.fitingIndex == kNozzleFiting) {
                    out.push_back(section.get());
                    break;
                }
        nozzleSections(section->children, out);
    }
}

// The nozzle figures of the first zone as the Word report prints them: the mass scaled by the zone
// pass and both rounded half away from zero to one decimal.
FigureMap nozzleFigures(const ObjectEntry& entry, const AppState& state) {
    FigureMap figures;
    if (!entry.network || entry.zones.empty())
        return figures;
    std::vector<NozzleRow> rows;
    collectNozzles(entry.network->sections, rows);
    std::vector<const SectionRecord*> sections;
    nozzleSections(entry.network->sections, sections);
    if (rows.empty() || rows.size() != sections.size())
        return figures;
    try {
        // The flow laws report their own failures; the picture shows what the report would print and
        // leaves the telling to the calculation.
        RecordingUi silent;
        evaluateNozzles(entry, state.gotvList, rows, silent);
        const double k = zonePass(entry.zones[0], rows);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].zoneIndex != 0)
                continue;
            figures[sections[i]] = {numberText(roundHalf(reportFinite(k * rows[i].nozzleMass), 1)),
                                    numberText(roundHalf(rows[i].pressure, 1))};
        }
    } catch (const VelkorError&) {
        figures.clear();
    }
    return figures;
}

BatteryMarks batteryMarks(const ObjectEntry& entry, const AppState& state, const SchematicOptions& options) {
    BatteryMarks marks;
    marks.highlighted = options.highlight.battery;
    const std::string type = options.moduleTypeText.empty() ? std::string("?") : options.moduleTypeText;
    marks.lines.push_back("Батарея: " + type + " × " + std::to_string(entry.header.moduleCount));
    const std::int32_t hose = entry.network ? entry.network->rukavIndex : -1;
    if (hose >= 0 && static_cast<std::size_t>(hose) < state.rukavList.size())
        marks.lines.push_back("Рукав: " + fieldText(state.rukavList[static_cast<std::size_t>(hose)].name));
    else
        marks.lines.push_back("Рукав: не выбран");
    return marks;
}

SchematicInput schematicInput(const ObjectEntry& entry, const AppState& state,
                              const SchematicOptions& options, const FigureMap& figures) {
    SchematicInput input;
    input.battery = entry.network.get();
    input.batteryMarks = batteryMarks(entry, state, options);
    const bool admin = state.accessLevel == kAccessAdmin;
    const SectionRecord* highlighted = options.highlight.section;
    // The nozzles' marks as the equipment list names them, by the section that carries them.
    auto marks = std::make_shared<std::unordered_map<const SectionRecord*, std::vector<int>>>();
    if (entry.network)
        for (const NozzleMarkRun& run : nozzleMarks(entry.network->sections))
            for (int k = 0; k < run.count; ++k)
                (*marks)[run.section].push_back(run.first + k);
    input.marks = [&entry, &state, &figures, admin, highlighted, marks,
                   warned = options.warnedSections](const SectionRecord& s) {
        SectionMarks m = schematicSectionMarks(s, state.fitingList, entry.zones);
        m.highlighted = &s == highlighted;
        m.warned = std::find(warned.begin(), warned.end(), s.number) != warned.end();
        if (const auto mark = marks->find(&s); m.nozzle && mark != marks->end())
            m.nozzleLines.insert(m.nozzleLines.begin(), nozzleMarkText(mark->second));
        const auto f = figures.find(&s);
        if (f != figures.end()) {
            m.nozzleLines.push_back(f->second.mass + " кг");
            if (admin)
                m.nozzleLines.push_back(f->second.pressure + " МПа");
        }
        return m;
    };
    return input;
}

// ---- pages ----

// What the cutting needs to know of one subtree, with its own cuts made: the width of each of its rows
// of labels and symbols (points, its head's row first). The layout packs subtrees closer than their
// widest rows put side by side, so the widest row is a close estimate of the width it takes.
struct Extent {
    std::vector<double> rows;
    double width() const { return rows.empty() ? 0 : *std::max_element(rows.begin(), rows.end()); }
    int levels() const { return static_cast<int>(rows.size()); }
};

class Paginator final {
public:
    Paginator(const SchematicScene& whole, const SchematicStyle& style, double maxWidth, int maxLevels,
              double stubWidth)
        : m_style(style), m_maxWidth(maxWidth), m_maxLevels(maxLevels), m_stubWidth(stubWidth) {
        for (const SchematicNode& node : whole.nodes) {
            if (node.part == SchematicPart::Section)
                m_label[node.section] = node.box.width;
            else if (node.part == SchematicPart::Nozzle)
                m_nozzle[node.section] = node.box.width;
        }
    }

    // Cuts below `section` until its subtree fits one page with `reserved` levels above it; the heads of
    // the subtrees cut off are kept in cuts(), deepest first.
    Extent fit(const SectionRecord& section, int reserved) {
        Extent e{{width(m_label, &section)}};
        if (!section.children || section.children->size() == 0) {
            if (m_nozzle.count(&section))
                e.rows.push_back(m_nozzle.at(&section));
            return e;
        }
        struct Child {
            const SectionRecord* section;
            Extent extent;
            Extent cutExtent; // the head drawn with a stub below it
            bool cuttable;
            bool cut;
        };
        std::vector<Child> children;
        for (const auto& child : *section.children) {
            if (!child)
                continue;
            const bool cuttable = child->children && child->children->size() > 0;
            children.push_back({child.get(), fit(*child, 1),
                                Extent{{width(m_label, child.get()), m_stubWidth}}, cuttable, false});
        }
        auto total = [&] {
            Extent t{{e.rows[0]}};
            std::vector<int> counts;
            for (const Child& c : children) {
                const Extent& x = c.cut ? c.cutExtent : c.extent;
                if (t.rows.size() < x.rows.size() + 1) {
                    t.rows.resize(x.rows.size() + 1, 0.0);
                    counts.resize(x.rows.size() + 1, 0);
                }
                for (std::size_t d = 0; d < x.rows.size(); ++d) {
                    t.rows[d + 1] += x.rows[d] + (counts[d + 1] ? m_style.gapX : 0);
                    ++counts[d + 1];
                }
            }
            return t;
        };
        // The widest (or deepest) subtrees go to pages of their own until this one fits: cutting the
        // largest parts first gives the fewest pages when widths add up (Kundu and Misra).
        for (;;) {
            const Extent t = total();
            const bool tooWide = t.width() > m_maxWidth;
            if (!tooWide && t.levels() + reserved <= m_maxLevels)
                return t;
            Child* worst = nullptr;
            for (Child& c : children) {
                if (c.cut || !c.cuttable)
                    continue;
                if (!worst || (tooWide ? c.extent.width() > worst->extent.width()
                                       : c.extent.levels() > worst->extent.levels()))
                    worst = &c;
            }
            if (!worst || (tooWide ? worst->extent.width() <= worst->cutExtent.width()
                                   : worst->extent.levels() <= worst->cutExtent.levels()))
                return t; // nothing left to cut: the page is drawn smaller
            worst->cut = true;
            m_cuts.push_back(worst->section);
        }
    }

    const std::vector<const SectionRecord*>& cuts() const { return m_cuts; }

private:
    static double width(const std::unordered_map<const SectionRecord*, double>& of, const SectionRecord* s) {
        const auto found = of.find(s);
        return found == of.end() ? 0 : found->second;
    }

    const SchematicStyle& m_style;
    double m_maxWidth;
    int m_maxLevels;
    double m_stubWidth;
    std::unordered_map<const SectionRecord*, double> m_label;
    std::unordered_map<const SectionRecord*, double> m_nozzle;
    std::vector<const SectionRecord*> m_cuts;
};

// The parent page of every section that heads a page, found by walking each page from its root.
void collectCutsBelow(const SectionRecord& s, const std::unordered_map<const SectionRecord*, int>& heads,
                      int page, std::vector<std::pair<const SectionRecord*, int>>& found, bool isRoot) {
    if (!isRoot && heads.count(&s)) {
        found.emplace_back(&s, page);
        return;
    }
    if (s.children)
        for (const auto& c : *s.children)
            if (c)
                collectCutsBelow(*c, heads, page, found, false);
}

// The network cut into parts that each fit `maxWidth` x `maxLevels`: the battery's part first, then every
// subtree cut off, in the order in which the parts before it meet them.
struct Parts {
    std::vector<const SectionRecord*> roots; // nullptr: the battery's part
    std::vector<std::size_t> from;           // the part each one continues
    std::vector<SchematicScene> scenes;      // laid out with the widest page numbers
};

// The page number shown for a part on the stubs and the incoming marks; the widest there can be until
// the parts have their pages (every mark then names another sheet).
constexpr int kWidestPageNumber = 9999;

// A part's name on the marks: "ч. 3"; the battery's part is "ч. 1".
std::string partName(std::size_t p) {
    return "ч. " + std::to_string(p + 1);
}

// The stubs of all parts: the part a line goes on in, and its sheet (`pageOf`) when that is another
// sheet than the stub's.
std::unordered_map<const SectionRecord*, std::string> stubMarks(const Parts& parts,
                                                                const std::vector<int>& pageOf) {
    std::unordered_map<const SectionRecord*, std::string> cuts;
    for (std::size_t q = 1; q < parts.roots.size(); ++q) {
        std::string mark = "→ " + partName(q);
        if (pageOf[q] != pageOf[parts.from[q]])
            mark += ", лист " + std::to_string(pageOf[q]);
        cuts[parts.roots[q]] = std::move(mark);
    }
    return cuts;
}

// Lays out part `p` with the stubs `cuts`; its incoming mark names the part and, when it lies on another
// sheet, the sheet it continues.
SchematicScene layoutPart(const Parts& parts, std::size_t p, const std::vector<int>& pageOf,
                          const std::unordered_map<const SectionRecord*, std::string>& cuts,
                          const SchematicInput& input, const MeasureText& measure,
                          const SchematicStyle& style) {
    SchematicInput partInput = input;
    if (parts.roots[p]) {
        partInput.root = parts.roots[p];
        const std::size_t from = parts.from[p];
        partInput.incomingMark = partName(p) + " ← " + partName(from);
        if (pageOf[from] != pageOf[p])
            partInput.incomingMark += ", лист " + std::to_string(pageOf[from]);
    }
    partInput.cuts = &cuts;
    return layoutSchematic(partInput, measure, style);
}

Parts cutIntoParts(const BatareyRecord& network, const SchematicScene& whole, const SchematicInput& input,
                   const MeasureText& measure, const SchematicStyle& style, double maxWidth, int maxLevels,
                   double stubWidth) {
    Paginator paginator(whole, style, maxWidth, maxLevels, stubWidth);
    // The battery's part has the battery's level above the top-level sections.
    for (const auto& top : *network.sections)
        if (top)
            paginator.fit(*top, 1);
    std::unordered_map<const SectionRecord*, int> heads;
    for (const SectionRecord* s : paginator.cuts())
        heads[s] = 0;
    Parts parts;
    parts.roots.push_back(nullptr);
    parts.from.push_back(0);
    for (std::size_t p = 0; p < parts.roots.size(); ++p) {
        std::vector<std::pair<const SectionRecord*, int>> found;
        if (parts.roots[p]) {
            collectCutsBelow(*parts.roots[p], heads, static_cast<int>(p), found, true);
        } else {
            for (const auto& top : *network.sections)
                if (top)
                    collectCutsBelow(*top, heads, 0, found, true);
        }
        for (const auto& [head, from] : found) {
            parts.roots.push_back(head);
            parts.from.push_back(static_cast<std::size_t>(from));
        }
    }
    std::vector<int> widest(parts.roots.size(), kWidestPageNumber);
    for (std::size_t p = 0; p < widest.size(); ++p)
        widest[p] -= static_cast<int>(p % 1000); // four digits, another sheet than the part it continues
    const auto cuts = stubMarks(parts, widest);
    for (std::size_t p = 0; p < parts.roots.size(); ++p)
        parts.scenes.push_back(layoutPart(parts, p, widest, cuts, input, measure, style));
    return parts;
}

// Puts `part` into `page` at (dx, dy), its sizes times `k`.
void appendScene(SchematicScene& page, const SchematicScene& part, double dx, double dy, double k = 1) {
    auto move = [dx, dy, k](SchematicRect r) {
        r.x = r.x * k + dx;
        r.y = r.y * k + dy;
        r.width *= k;
        r.height *= k;
        return r;
    };
    for (SchematicNode n : part.nodes) {
        n.box = move(n.box);
        n.clickArea = move(n.clickArea);
        n.x = n.x * k + dx;
        page.nodes.push_back(n);
    }
    for (SchematicLine l : part.lines) {
        l.x1 = l.x1 * k + dx;
        l.x2 = l.x2 * k + dx;
        l.y1 = l.y1 * k + dy;
        l.y2 = l.y2 * k + dy;
        page.lines.push_back(l);
    }
    for (SchematicDot d : part.dots) {
        d.x = d.x * k + dx;
        d.y = d.y * k + dy;
        d.radius *= k;
        page.dots.push_back(d);
    }
    for (SchematicNozzle z : part.nozzles) {
        z.x = z.x * k + dx;
        z.y = z.y * k + dy;
        z.size *= k;
        page.nozzles.push_back(z);
    }
    for (SchematicFrame f : part.frames) {
        f.rect = move(f.rect);
        page.frames.push_back(f);
    }
    for (SchematicText t : part.texts) {
        t.x = t.x * k + dx;
        t.y = t.y * k + dy;
        t.size *= k;
        page.texts.push_back(std::move(t));
    }
}

// The sheets of a schematic file: A3 landscape (420 x 297 mm), margins of 10 mm, points.
constexpr double kSheetWidth = 420 * 72 / 25.4;
constexpr double kSheetHeight = 297 * 72 / 25.4;
constexpr double kSheetMargin = 10 * 72 / 25.4;
constexpr double kSheetHeadingSize = 10;
constexpr double kSheetMinFont = 6;

// The fitting positions the network's sections mark with their letters (neither tees nor nozzles), and
// whether a tee's dot is drawn.
void lettersUsed(const std::optional<SectionList>& sections, std::set<std::int32_t>& used, bool& tees) {
    if (!sections)
        return;
    for (const auto& s : *sections) {
        if (!s)
            continue;
        if (s->fittings)
            for (const FitingUse& use : *s->fittings) {
                if (isTee(use.fitingIndex))
                    tees = true;
                else if (use.fitingIndex != kNozzleFiting)
                    used.insert(use.fitingIndex);
            }
        lettersUsed(s->children, used, tees);
    }
}

// The legend's items: each fitting letter the network uses with its fitting's name, the tee's dot, the
// nozzles' marks, and with several parts what "ч. N" means.
std::vector<std::string> legendItems(const ObjectEntry& entry, const AppState& state, bool parts) {
    std::vector<std::string> items;
    std::set<std::int32_t> used;
    bool tees = false;
    if (entry.network)
        lettersUsed(entry.network->sections, used, tees);
    for (const std::int32_t f : used) {
        if (f < 0 || static_cast<std::size_t>(f) >= state.fitingList.size())
            continue;
        const FitingRecord& r = state.fitingList[static_cast<std::size_t>(f)];
        items.push_back(fieldText(r.abbrev) + " — " + fieldText(r.name));
    }
    if (tees)
        items.push_back("● — тройник");
    items.push_back("Н1… — насадки, как в спецификации");
    if (parts)
        items.push_back("ч. N — часть схемы (ч. 1 — от батареи)");
    return items;
}

constexpr const char* kLegendTitle = "Обозначения: ";
constexpr double kLegendMinWidth = 240; // points: a narrow network's legend is not cut into single words
constexpr const char* kLegendSeparator = ";  ";

// The legend as lines no wider than `width` (the scene's points).
std::vector<std::string> legendLines(const std::vector<std::string>& items, const MeasureText& measure,
                                     const SchematicStyle& style, double width) {
    std::vector<std::string> lines;
    std::string line = kLegendTitle;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string piece = items[i] + (i + 1 < items.size() ? kLegendSeparator : "");
        if (line != kLegendTitle && measure(line + piece, style.fontSize, false).width > width) {
            lines.push_back(line);
            line.clear();
        }
        line += piece;
    }
    lines.push_back(line);
    return lines;
}

// The height the legend's lines take below a page, points.
double legendHeight(std::size_t lines, const SchematicStyle& style) {
    return static_cast<double>(lines) * (style.fontSize * 1.2 + style.lineSpacing) + style.gapY;
}

// Writes the legend below the page's drawing; the page grows by its height, and by its width where a
// line is wider than the drawing.
void appendLegend(SchematicScene& page, const std::vector<std::string>& lines, const MeasureText& measure,
                  const SchematicStyle& style) {
    double y = page.height + style.gapY;
    for (const std::string& text : lines) {
        page.width = std::max(page.width, 2 * style.margin + measure(text, style.fontSize, false).width);
        SchematicText t;
        t.text = text;
        t.x = style.margin;
        t.y = y;
        t.size = style.fontSize;
        page.texts.push_back(std::move(t));
        y += style.fontSize * 1.2 + style.lineSpacing;
    }
    page.height += legendHeight(lines.size(), style);
}

} // namespace

SectionMarks schematicSectionMarks(const SectionRecord& s, const std::vector<FitingRecord>& fitingList,
                                   const std::vector<ZoneRecord>& zones) {
    SectionMarks m;
    m.title = s.number < 0 ? std::string("Коллектор") : "№" + std::to_string(s.number);
    m.lines.push_back(numberText(s.length) + " м");
    m.lines.push_back(numberText(s.diameter) + " мм");
    const FitingUse* nozzle = nullptr;
    if (s.fittings) {
        for (const FitingUse& use : *s.fittings) {
            if (use.fitingIndex == kNozzleFiting) {
                if (!nozzle)
                    nozzle = &use;
                continue;
            }
            if (isTee(use.fitingIndex)) {
                m.tee = true;
                continue;
            }
            if (use.count > 1)
                m.fittings += std::to_string(use.count);
            if (use.fitingIndex >= 0 && static_cast<std::size_t>(use.fitingIndex) < fitingList.size())
                m.fittings += fieldText(fitingList[static_cast<std::size_t>(use.fitingIndex)].abbrev);
            else
                m.fittings += "?";
        }
    }
    if (nozzle) {
        m.nozzle = true;
        m.nozzleLines.push_back(zoneName(zones, nozzle->zoneIndex));
    }
    return m;
}

SchematicOptions schematicOptions(const ObjectEditorModel& editor) {
    SchematicOptions options;
    options.moduleTypeText = editor.moduleText();
    options.figures = editor.workingCopy().header.hydraulicsDone != 0;
    if (const auto& network = editor.workingCopy().network; network && !editor.hydraulicsMessage().empty())
        options.highlight = highlightNamedIn(editor.hydraulicsMessage(), *network);
    for (const DesignWarning& w : editor.designWarnings())
        options.warnedSections.insert(options.warnedSections.end(), w.sections.begin(), w.sections.end());
    return options;
}

SchematicHighlight highlightNamedIn(std::string_view message, const BatareyRecord& network) {
    SchematicHighlight h;
    auto numbered = [&](std::string_view prefix) -> std::optional<std::int32_t> {
        if (message.substr(0, prefix.size()) != prefix)
            return std::nullopt;
        std::int32_t n = 0;
        const char* begin = message.data() + prefix.size();
        const auto [end, ec] = std::from_chars(begin, message.data() + message.size(), n);
        if (ec != std::errc() || end == begin)
            return std::nullopt;
        return n;
    };
    std::optional<std::int32_t> number;
    if (message.substr(0, std::string_view("Коллектор").size()) == "Коллектор")
        number = kCollectorNumber;
    else if (!(number = numbered("Участок №")))
        number = numbered("Узел №");
    if (number) {
        // Depth first, as the checks walk the network: the first section with that number.
        std::vector<const SectionRecord*> stack;
        if (network.sections)
            for (std::size_t i = network.sections->size(); i-- > 0;)
                if ((*network.sections)[i])
                    stack.push_back((*network.sections)[i].get());
        while (!stack.empty()) {
            const SectionRecord* s = stack.back();
            stack.pop_back();
            if (s->number == *number || (*number == kCollectorNumber && s->number < 0)) {
                h.section = s;
                return h;
            }
            if (s->children)
                for (std::size_t i = s->children->size(); i-- > 0;)
                    if ((*s->children)[i])
                        stack.push_back((*s->children)[i].get());
        }
        return h;
    }
    for (std::string_view battery : {"Количество баллонов", "Для батареи", "Необходимо выбрать рукав"})
        if (message.substr(0, battery.size()) == battery)
            h.battery = true;
    return h;
}

SchematicScene buildSchematic(const ObjectEntry& entry, const AppState& state,
                              const SchematicOptions& options) {
    const FigureMap figures = options.figures ? nozzleFigures(entry, state) : FigureMap{};
    SchematicScene scene =
        layoutSchematic(schematicInput(entry, state, options, figures), schematicTextMeasure());
    scene.highlightColour = options.highlightColour;
    return scene;
}

std::vector<SchematicScene> schematicSheets(const ObjectEntry& entry, const AppState& state,
                                            const SchematicOptions& options) {
    const SchematicStyle style;
    const double areaWidth = kSheetWidth - 2 * kSheetMargin;
    const double headingHeight = kSheetHeadingSize * 1.2 + style.gapY;
    const double areaHeight = kSheetHeight - 2 * kSheetMargin - headingHeight;
    const SchematicScene whole = buildSchematic(entry, state, options);
    if (whole.width <= areaWidth && whole.height <= areaHeight)
        return {};
    const std::vector<SchematicScene> pages =
        schematicPages(entry, state, options, areaWidth, areaHeight, kSheetMinFont);
    std::vector<SchematicScene> sheets;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const SchematicScene& page = pages[i];
        const double k =
            std::min({1.0, areaWidth / std::max(1.0, page.width), areaHeight / std::max(1.0, page.height)});
        SchematicScene sheet;
        sheet.width = kSheetWidth;
        sheet.height = kSheetHeight;
        sheet.highlightColour = options.highlightColour;
        SchematicText heading;
        heading.text =
            std::string(kSchematicHeading) + (pages.size() > 1 ? ", лист " + std::to_string(i + 1) : "");
        heading.x = kSheetMargin;
        heading.y = kSheetMargin;
        heading.size = kSheetHeadingSize;
        sheet.texts.push_back(std::move(heading));
        appendScene(sheet, page, kSheetMargin + (areaWidth - page.width * k) / 2,
                    kSheetMargin + headingHeight, k);
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

std::vector<std::string> writeSchematic(const ObjectEntry& entry, const AppState& state,
                                        const SchematicOptions& options, const std::string& fileName) {
    const auto format = drawingFormatOf(fileName);
    if (!format)
        throw VelkorError("Схему можно сохранить только в файл SVG, PDF или PNG: «" + fileName + "».");
    if (*format != DrawingFormat::Svg) {
        const std::vector<SchematicScene> sheets = schematicSheets(entry, state, options);
        if (!sheets.empty())
            return writeDrawingPages(sheets, *format, fileName);
    }
    // One picture: the whole network with the legend below it.
    SchematicScene scene = buildSchematic(entry, state, options);
    const SchematicStyle style;
    const MeasureText measure = schematicTextMeasure();
    appendLegend(scene,
                 legendLines(legendItems(entry, state, false), measure, style,
                             std::max(scene.width, kLegendMinWidth) - 2 * style.margin),
                 measure, style);
    writeDrawing(scene, *format, fileName);
    return {fileName};
}

std::optional<std::string> saveSchematic(const ObjectEntry& entry, const AppState& state,
                                         const SchematicOptions& options, UserInterface& ui) {
    FileDialogRequest request;
    request.title = "Сохранить схему";
    request.filter = kSchematicFilter;
    std::error_code ec;
    request.initialDir = std::filesystem::current_path(ec).string();
    const auto choice = ui.chooseSaveFile(request);
    if (!choice)
        return std::nullopt;
    static constexpr const char* extensions[] = {".svg", ".pdf", ".png"};
    const int type = std::clamp(choice->filterIndex, 1, 3) - 1;
    std::string file = choice->path;
    const auto asked = drawingFormatOf(file);
    if (!asked || static_cast<int>(*asked) != type)
        file += extensions[type];
    try {
        const std::vector<std::string> files = writeSchematic(entry, state, options, file);
        if (files.size() > 1)
            ui.message(
                "Схема не помещается на один лист и сохранена по листам, по рисунку на лист (листов: " +
                std::to_string(files.size()) + "): «" + files.front() + "» … «" + files.back() + "».");
    } catch (const VelkorError& e) {
        ui.message(e.what());
        return std::nullopt;
    }
    return file;
}

std::vector<SchematicScene> schematicPages(const ObjectEntry& entry, const AppState& state,
                                           const SchematicOptions& options, double width, double height,
                                           double minFontSize) {
    const SchematicStyle style;
    const MeasureText measure = schematicTextMeasure();
    const FigureMap figures = options.figures ? nozzleFigures(entry, state) : FigureMap{};
    SchematicInput input = schematicInput(entry, state, options, figures);
    SchematicScene whole = layoutSchematic(input, measure, style);
    const double minScale = minFontSize / style.fontSize;
    // Every page ends with the legend of the marks; the drawing has the room above it.
    const std::vector<std::string> oneLegend =
        legendLines(legendItems(entry, state, false), measure, style,
                    std::max(whole.width, kLegendMinWidth) - 2 * style.margin);
    if (!entry.network || !entry.network->sections ||
        (whole.width * minScale <= width &&
         (whole.height + legendHeight(oneLegend.size(), style)) * minScale <= height)) {
        appendLegend(whole, oneLegend, measure, style);
        std::vector<SchematicScene> pages;
        pages.push_back(std::move(whole));
        return pages;
    }
    const std::vector<std::string> legend =
        legendLines(legendItems(entry, state, true), measure, style, width / minScale - 2 * style.margin);
    height -= legendHeight(legend.size(), style) * minScale;
    // The page in the layout's own points, and the levels it holds at the mean height of a level.
    int depth = 0;
    for (const SchematicNode& node : whole.nodes)
        depth = std::max(depth, node.depth + 1);
    const double levelHeight = (whole.height - 2 * style.margin) / std::max(1, depth);
    int maxLevels = std::max(3, static_cast<int>((height / minScale - 2 * style.margin) / levelHeight));
    double maxWidth = width / minScale - 2 * style.margin;
    const double stubWidth = measure("→ ч. 9999, лист 9999", style.fontSize, false).width + 2 * style.padding;
    Parts parts;
    // The cutting estimates the widths; a part that still comes out too large makes it try again with
    // smaller parts.
    for (int attempt = 0; attempt < 8; ++attempt) {
        parts = cutIntoParts(*entry.network, whole, input, measure, style, maxWidth, maxLevels, stubWidth);
        double wide = 1;
        double tall = 1;
        for (const SchematicScene& part : parts.scenes) {
            wide = std::max(wide, part.width * minScale / width);
            tall = std::max(tall, part.height * minScale / height);
        }
        if (wide <= 1 && tall <= 1)
            break;
        if (wide > 1)
            maxWidth /= wide * 1.02;
        if (tall > 1)
            maxLevels = std::max(3, maxLevels - 1);
    }
    // Parts share pages: side by side in rows, the rows one under another. Each part, in the order the
    // cuts meet them, goes to the first page that has room for it (at the end of its last row, or in a
    // new row below), so that the small subtrees fill the pages before them instead of taking one each.
    const double pageWidth = width / minScale;
    const double pageHeight = height / minScale;
    struct Place {
        std::size_t sheet;
        double x;
        double y;
    };
    struct Shelf {
        double rowX = 0;      // where the next part of the last row starts
        double rowY = 0;      // the top of the last row
        double rowHeight = 0; // the tallest part of the last row
    };
    std::vector<Place> places(parts.roots.size());
    std::vector<int> pageOf(parts.roots.size(), 0);
    std::vector<Shelf> shelves;
    for (std::size_t p = 0; p < parts.roots.size(); ++p) {
        const double w = parts.scenes[p].width;
        const double h = parts.scenes[p].height;
        std::size_t sheet = shelves.size();
        for (std::size_t k = 0; k < shelves.size() && sheet == shelves.size(); ++k) {
            Shelf& f = shelves[k];
            if (f.rowX + w <= pageWidth && f.rowY + h <= pageHeight) {
                sheet = k; // beside the last part of the row
            } else if (f.rowY + f.rowHeight + h <= pageHeight && w <= pageWidth) {
                f.rowY += f.rowHeight; // a new row below
                f.rowX = 0;
                f.rowHeight = 0;
                sheet = k;
            }
        }
        if (sheet == shelves.size())
            shelves.emplace_back(); // a new page
        Shelf& f = shelves[sheet];
        places[p] = {sheet, f.rowX, f.rowY};
        pageOf[p] = static_cast<int>(sheet) + 1;
        f.rowX += w;
        f.rowHeight = std::max(f.rowHeight, h);
    }
    const std::size_t sheets = shelves.size();
    const auto cuts = stubMarks(parts, pageOf);
    std::vector<SchematicScene> pages(sheets);
    for (std::size_t p = 0; p < parts.roots.size(); ++p) {
        const SchematicScene part = layoutPart(parts, p, pageOf, cuts, input, measure, style);
        SchematicScene& page = pages[places[p].sheet];
        appendScene(page, part, places[p].x, places[p].y);
        page.width = std::max(page.width, places[p].x + part.width);
        page.height = std::max(page.height, places[p].y + part.height);
    }
    for (SchematicScene& page : pages)
        appendLegend(page, legend, measure, style);
    return pages;
}

} // namespace velkor
