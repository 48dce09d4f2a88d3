// The network schematic of the object editor's tab "Участки": the picture with zoom, fit to the window, a
// click that names the section under it, and "Сохранить схему…".
#pragma once

#include "reports/Schematic.h"

#include <QWidget>

#include <functional>

class QScrollArea;
class QToolButton;

namespace velkor {
class UserInterface;
struct ObjectEntry;
struct AppState;
struct SectionRecord;
} // namespace velkor

class SchematicCanvas;

class SchematicView final : public QWidget {
    Q_OBJECT
public:
    explicit SchematicView(velkor::UserInterface& ui, QWidget* parent = nullptr);
    ~SchematicView() override;

    // The object whose network is shown (the editor's working copy; it must outlive the view or be
    // replaced first) and what the picture shows besides it. Lays out and redraws; nullptr shows nothing.
    void setNetwork(const velkor::ObjectEntry* entry, const velkor::AppState* state,
                    const velkor::SchematicOptions& options);
    // Lays out and redraws the same object again: after a network command or a calculation.
    void refresh();

    // Pixels per point of the picture (1 point = 1/72 inch).
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    // The zoom at which the whole picture fits the visible area.
    void fitToWindow();

    const velkor::SchematicScene& scene() const { return m_scene; }
    // The pixels drawn by the last paint: the part of the picture that was exposed, never the whole.
    QSize paintedPixels() const;
    // Where a section's label (or the battery block, for nullptr) stands on the picture widget.
    QPoint positionOf(const velkor::SectionRecord* section) const;

signals:
    // A click on a section or its nozzle, or on the battery block (nullptr).
    void nodeClicked(const velkor::SectionRecord* section);

public slots:
    // Draws the section (and its nozzle) highlighted; nullptr highlights nothing.
    void setHighlighted(const velkor::SectionRecord* section);
    // "Сохранить схему…": SVG, PDF or PNG by the chosen file type.
    void saveClick();

private:
    void layOut();
    void redraw();
    void canvasClicked(QPointF position);

    velkor::UserInterface& m_ui;
    const velkor::ObjectEntry* m_entry = nullptr;
    const velkor::AppState* m_state = nullptr;
    velkor::SchematicOptions m_options;
    velkor::SchematicScene m_scene;
    double m_zoom = 96.0 / 72.0;

    QToolButton* m_zoomIn;
    QToolButton* m_zoomOut;
    QToolButton* m_fit;
    QToolButton* m_save;
    QScrollArea* m_scroll;
    SchematicCanvas* m_canvas;
};
