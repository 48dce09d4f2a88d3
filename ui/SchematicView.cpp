// The network schematic of the object editor's tab "Участки": the picture with zoom, fit to the window, a
// click that names the section under it, and "Сохранить схему…".
#include "ui/SchematicView.h"

#include "core/UserInterface.h"
#include "drawing/SchematicDrawing.h"
#include "model/AppState.h"
#include "model/ObjectRecords.h"
#include "ui/BusyUi.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// Turns a network into a scene of nodes, shows it on a scrolled canvas and translates clicks back
// into sections. A new network, option or highlight goes through layOut, which rebuilds the scene
// at once or, while the view is hidden, marks it stale for ensureLaidOut. A zoom change keeps the
// scene and goes only through redraw. The canvas holds a bare pointer to m_scene and its own copy
// of the zoom, so both paths must end in redraw. Node boxes are in points; multiplied by m_zoom
// they become canvas pixels.
constexpr double kMinZoom = 0.05;
constexpr double kMaxZoom = 8;
// Steps multiply: from 1.333 one step in gives 1.667, and one step out returns to 1.333.
constexpr double kZoomStep = 1.25;
// The largest side a widget can have, logical pixels.
constexpr double kMaxSide = QWIDGETSIZE_MAX;
} // namespace

// The picture itself: draws the part of the scene that is exposed, at the zoom, whenever it is painted
// (so a network of any size can be zoomed in until its labels read well, and no image of the whole is
// ever held), and reports clicks in its own coordinates.
class SchematicCanvas final : public QWidget {
public:
    explicit SchematicCanvas(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("SchematicImage"));
        setAccessibleName(QStringLiteral("Схема трубопроводной разводки"));
        // Qt does not erase the background of such a widget, so paintEvent must cover the whole
        // exposed rectangle itself, with white where there is no picture.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Keeps the pointer, not a copy, so the scene must outlive its use here. A scene without nodes
    // counts as none and shrinks the canvas to nothing.
    void setScene(const velkor::SchematicScene* scene, double zoom) {
        m_scene = scene && !scene->nodes.empty() ? scene : nullptr;
        m_zoom = zoom;
        // Rounded up so that the last partial pixel is not cut off: 100.2 points at zoom 1.25 are
        // 125.25 pixels, giving a side of 126.
        setFixedSize(m_scene ? QSize(static_cast<int>(std::ceil(m_scene->width * zoom)),
                                     static_cast<int>(std::ceil(m_scene->height * zoom)))
                             : QSize(0, 0));
        // Needed even when the size stays the same, as after a change of highlight.
        update();
    }
    QSize paintedPixels() const { return m_painted; }
    std::function<void(QPointF)> clicked;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const QRect r = event->rect();
        if (!m_scene || r.isEmpty()) {
            painter.fillRect(r, Qt::white);
            return;
        }
        const double dpr = std::max(1.0, devicePixelRatioF());
        // The exposed rectangle goes from logical pixels to points. At zoom 2, x 100 and width 50
        // become 50 and 25 points; with a device ratio of 1.5 the drawing scale is 3, so those 25
        // points span 75 device pixels.
        const velkor::SchematicRect region{r.x() / m_zoom, r.y() / m_zoom, r.width() / m_zoom,
                                           r.height() / m_zoom};
        velkor::ArgbImage drawn;
        velkor::runHandler(m_failures,
                           [&] { drawn = velkor::drawingRegion(*m_scene, m_zoom * dpr, region); });
        if (drawn.pixels.empty()) {
            painter.fillRect(r, Qt::white);
            return;
        }
        // The image wraps the pixel buffer without copying it, so `drawn` must stay alive and
        // unchanged until drawImage is done.
        QImage image(drawn.pixels.data(), drawn.width, drawn.height, drawn.stride,
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        painter.drawImage(r.topLeft(), image);
        m_painted = QSize(drawn.width, drawn.height);
    }
    // The position is relative to the canvas, which moves inside the scroll area, so the scroll
    // offset is already included.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && clicked)
            clicked(event->position());
    }

private:
    const velkor::SchematicScene* m_scene = nullptr;
    double m_zoom = 1;
    QSize m_painted;
    // A drawing that fails in a paint leaves the paper white; the paint cannot show a message box.
    velkor::RecordingUi m_failures;
};

namespace {
QToolButton* toolButton(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setAccessibleName(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}
} // namespace

SchematicView::SchematicView(velkor::UserInterface& ui, QWidget* parent)
    : QWidget(parent), m_ui(ui),
      m_zoomIn(toolButton(QStringLiteral("SchematicZoomIn"), QStringLiteral("+"), this)),
      m_zoomOut(toolButton(QStringLiteral("SchematicZoomOut"), QStringLiteral("−"), this)),
      m_fit(toolButton(QStringLiteral("SchematicFit"), QStringLiteral("По размеру окна"), this)),
      m_save(toolButton(QStringLiteral("SchematicSave"), QStringLiteral("Сохранить схему…"), this)),
      m_scroll(new QScrollArea(this)), m_canvas(new SchematicCanvas(m_scroll)) {
    setObjectName(QStringLiteral("SchematicView"));
    setAccessibleName(QStringLiteral("Схема"));
    // Replaces the bare sign that toolButton set as the accessible name.
    m_zoomIn->setAccessibleName(QStringLiteral("Увеличить"));
    m_zoomIn->setToolTip(QStringLiteral("Увеличить"));
    m_zoomOut->setAccessibleName(QStringLiteral("Уменьшить"));
    m_zoomOut->setToolTip(QStringLiteral("Уменьшить"));
    m_fit->setToolTip(QStringLiteral("Показать всю схему в окне"));
    m_save->setToolTip(QStringLiteral("Сохранить схему в файл: рисунок или документ"));
    m_canvas->setToolTip(QStringLiteral("Щелчок по участку выбирает его в дереве"));
    m_scroll->setObjectName(QStringLiteral("SchematicScroll"));
    m_scroll->setWidget(m_canvas);
    // The canvas keeps the size setScene gives it; a resizable widget would be stretched by the
    // scroll area instead of following the zoom.
    m_scroll->setWidgetResizable(false);
    m_scroll->setBackgroundRole(QPalette::Base);
    m_scroll->setAlignment(Qt::AlignCenter);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_zoomIn);
    buttons->addWidget(m_zoomOut);
    buttons->addWidget(m_fit);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(m_scroll, 1);

    connect(m_zoomIn, &QToolButton::clicked, this, &SchematicView::zoomIn);
    connect(m_zoomOut, &QToolButton::clicked, this, &SchematicView::zoomOut);
    connect(m_fit, &QToolButton::clicked, this, &SchematicView::fitToWindow);
    connect(m_save, &QToolButton::clicked, this, &SchematicView::saveClick);
    m_canvas->clicked = [this](QPointF p) { canvasClicked(p); };
    setTabOrder(m_zoomIn, m_zoomOut);
    setTabOrder(m_zoomOut, m_fit);
    setTabOrder(m_fit, m_save);
    layOut();
}

SchematicView::~SchematicView() = default;

void SchematicView::setNetwork(const velkor::ObjectEntry* entry, const velkor::AppState* state,
                               const velkor::SchematicOptions& options) {
    // Compared before m_options is overwritten below; afterwards the old highlight is gone.
    const bool newHighlight = options.highlight.battery != m_options.highlight.battery ||
                              options.highlight.section != m_options.highlight.section;
    m_entry = entry;
    m_state = state;
    m_options = options;
    layOut();
    // A part newly highlighted (a section at fault, the battery) is brought into view.
    if (newHighlight && isVisible()) {
        if (m_options.highlight.battery) {
            const QPoint p = positionOf(nullptr);
            const QSize area = m_scroll->viewport()->size();
            m_scroll->ensureVisible(p.x(), p.y(), area.width() / 4, area.height() / 4);
        } else {
            scrollToSection(m_options.highlight.section);
        }
    }
}

void SchematicView::refresh() {
    layOut();
}

// The active palette group keeps the colour the same when the window loses focus. The mask drops
// the alpha byte: 0xFF3080C0 becomes 0x3080C0.
std::uint32_t SchematicView::selectionColour() const {
    return palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFF;
}

// Lays out again only when the section, the battery highlight or the colour differs, but scrolls
// in either case, so choosing the same section again brings it back into view.
void SchematicView::setHighlighted(const velkor::SectionRecord* section) {
    const std::uint32_t colour = selectionColour();
    if (m_options.highlight.section != section || m_options.highlight.battery ||
        m_options.highlightColour != colour) {
        m_options.highlight = {};
        m_options.highlight.section = section;
        m_options.highlightColour = colour;
        layOut();
    }
    scrollToSection(section);
}

void SchematicView::scrollToSection(const velkor::SectionRecord* section) {
    // While hidden, positionOf would force the very layout that layOut has postponed.
    if (!section || !isVisible())
        return;
    const QPoint p = positionOf(section);
    if (p.x() < 0)
        return;
    const QSize area = m_scroll->viewport()->size();
    // Keeps a quarter of the window free around the section where the scroll range allows: 200 and
    // 150 pixels in a window of 800 by 600.
    m_scroll->ensureVisible(p.x(), p.y(), area.width() / 4, area.height() / 4);
}

void SchematicView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The scene must exist before the fit, which does nothing on an empty one.
    ensureLaidOut();
    fitOnFirstShow();
}

void SchematicView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Retries the fit if the viewport was still too small when the view was shown.
    fitOnFirstShow();
}

void SchematicView::fitOnFirstShow() {
    if (m_fitted || m_scene.nodes.empty() || !isVisible())
        return;
    const QSize area = m_scroll->viewport()->size();
    if (area.width() < 2 || area.height() < 2)
        return;
    // From here on later resizes and layouts leave the user's zoom alone.
    m_fitted = true;
    // The tighter side decides: 2400 by 1200 points in 800 by 600 pixels give min(0.333, 0.5) =
    // 0.333. A small picture is not enlarged, because only a fit below the current zoom is
    // applied.
    const double fit = std::min(area.width() / m_scene.width, area.height() / m_scene.height);
    if (fit < m_zoom)
        setZoom(fit);
    if (m_options.highlight.section) {
        scrollToSection(m_options.highlight.section);
        return;
    }
    // A picture that stays larger than the window even at the smallest zoom opens at its start, the
    // battery with the first branches below it.
    const QPoint battery = positionOf(nullptr);
    if (battery.x() >= 0)
        m_scroll->ensureVisible(battery.x(), battery.y(), area.width() / 2, area.height() / 2);
}

// The buttons follow the network even while the view is hidden; only the costly layout waits.
void SchematicView::layOut() {
    const bool shown = m_entry && m_state;
    m_save->setEnabled(shown);
    m_zoomIn->setEnabled(shown);
    m_zoomOut->setEnabled(shown);
    m_fit->setEnabled(shown);
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    layOutNow();
}

// Lets the const getters finish a postponed layout, hence the cast; without it they would read the
// old scene.
void SchematicView::ensureLaidOut() const {
    if (m_stale)
        const_cast<SchematicView*>(this)->layOutNow();
}

void SchematicView::layOutNow() {
    // Cleared first, because fitOnFirstShow reaches ensureLaidOut again through setZoom and
    // positionOf and would repeat the layout.
    m_stale = false;
    const bool shown = m_entry && m_state;
    // Replaces the nodes, so node pointers taken earlier are no longer valid; the address of
    // m_scene, which the canvas holds, does not change.
    m_scene = shown ? velkor::buildSchematic(*m_entry, *m_state, m_options) : velkor::SchematicScene{};
    redraw();
    fitOnFirstShow();
}

void SchematicView::redraw() {
    if (!m_scene.nodes.empty()) {
        // A picture wider or taller than a widget can be stays at the largest zoom it can have.
        m_zoom = std::min(
            {m_zoom, kMaxSide / std::max(1.0, m_scene.width), kMaxSide / std::max(1.0, m_scene.height)});
    }
    m_canvas->setScene(&m_scene, m_zoom);
}

QSize SchematicView::paintedPixels() const {
    ensureLaidOut();
    return m_canvas->paintedPixels();
}

void SchematicView::setZoom(double zoom) {
    ensureLaidOut();
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == m_zoom)
        return;
    // The point of the picture in the middle of the window stays there.
    QScrollBar* h = m_scroll->horizontalScrollBar();
    QScrollBar* v = m_scroll->verticalScrollBar();
    const QSize area = m_scroll->viewport()->size();
    // Taken with the old zoom, before it changes. With scroll 100, width 400 and zoom 1 the middle
    // is at point 300; at zoom 1.25 the new scroll value is 375 - 200 = 175.
    const double cx = (h->value() + area.width() / 2.0) / m_zoom;
    const double cy = (v->value() + area.height() / 2.0) / m_zoom;
    m_zoom = zoom;
    redraw();
    // Set after redraw, once the canvas has its new size, since a scroll bar cuts values to its
    // range. Uses m_zoom, which redraw may have capped, and not the requested zoom.
    h->setValue(static_cast<int>(cx * m_zoom - area.width() / 2.0));
    v->setValue(static_cast<int>(cy * m_zoom - area.height() / 2.0));
}

void SchematicView::zoomIn() {
    setZoom(m_zoom * kZoomStep);
}

void SchematicView::zoomOut() {
    setZoom(m_zoom / kZoomStep);
}

// Unlike the first showing, this also enlarges a small picture, up to the largest zoom. The check
// for nodes comes before the division by the scene's size.
void SchematicView::fitToWindow() {
    ensureLaidOut();
    if (m_scene.nodes.empty())
        return;
    const QSize area = m_scroll->viewport()->size();
    setZoom(std::min(area.width() / m_scene.width, area.height() / m_scene.height));
}

QPoint SchematicView::positionOf(const velkor::SectionRecord* section) const {
    ensureLaidOut();
    for (const velkor::SchematicNode& n : m_scene.nodes) {
        // The part is compared as well as the section, so another kind of node that carries the
        // same section is not taken for its label.
        const bool match = section ? n.part == velkor::SchematicPart::Section && n.section == section
                                   : n.part == velkor::SchematicPart::Battery;
        if (match)
            return QPointF((n.box.x + n.box.width / 2) * m_zoom, (n.box.y + n.box.height / 2) * m_zoom)
                .toPoint();
    }
    // Callers test for a negative x to learn that the scene has no such node.
    return QPoint(-1, -1);
}

void SchematicView::canvasClicked(QPointF position) {
    // Canvas pixels go back to points: 300 at zoom 1.5 is point 200.
    const velkor::SchematicNode* node =
        velkor::hitTest(m_scene, position.x() / m_zoom, position.y() / m_zoom);
    if (!node)
        return;
    // Highlighting lays the picture out anew, which replaces its nodes: what was hit is read first.
    const bool battery = node->part == velkor::SchematicPart::Battery;
    const velkor::SectionRecord* section = node->section;
    if (battery) {
        // The battery clears the section highlight and is reported as nullptr. The highlight is
        // set before the signal, so listeners find the view already updated.
        setHighlighted(nullptr);
        emit sectionChosen(nullptr);
    } else if (section) {
        setHighlighted(section);
        emit sectionChosen(section);
    }
}

void SchematicView::saveClick() {
    if (!m_entry || !m_state)
        return;
    // A large network's picture takes a moment: the busy cursor shows it.
    BusyUi busy(m_ui, this, {});
    // Saves from the network and the options, highlight included, and not from m_scene, so the
    // zoom on the screen is not passed on.
    velkor::runHandler(busy, [&] { velkor::saveSchematic(*m_entry, *m_state, m_options, busy); });
}
