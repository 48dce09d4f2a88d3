// The network schematic of the object editor's tab "Участки": the picture with zoom, fit to the window, a
// click that names the section under it, and "Сохранить схему…".
#pragma once

#include "reports/Schematic.h"

#include <QWidget>

#include <cstdint>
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

    // The desktop theme's selection colour, 0xRRGGBB: what the chosen section is drawn in.
    std::uint32_t selectionColour() const;

    // Pixels per point of the picture (1 point = 1/72 inch).
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    // The zoom at which the whole picture fits the visible area.
    void fitToWindow();

    const velkor::SchematicScene& scene() const {
        ensureLaidOut();
        return m_scene;
    }
    // The pixels drawn by the last paint: the part of the picture that was exposed, never the whole.
    QSize paintedPixels() const;
    // Where a section's label (or the battery block, for nullptr) stands on the picture widget.
    QPoint positionOf(const velkor::SectionRecord* section) const;

signals:
    // The user chose a section by a click on it or its nozzle, or the battery block (nullptr); the view
    // has highlighted it already. The view tells its window nothing else: the window only listens.
    void sectionChosen(const velkor::SectionRecord* section);

public slots:
    // Draws the section (and its nozzle) highlighted in the theme's selection colour and scrolls the
    // picture to it; nullptr highlights nothing. A highlight that setNetwork's options bring (a section
    // at fault) is drawn in their colour, red.
    void setHighlighted(const velkor::SectionRecord* section);
    // "Сохранить схему…": SVG, PDF or PNG by the chosen file type.
    void saveClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lays the picture out now, or, while the view is hidden (another tab of the editor), when it is
    // next shown or asked for: a big network is not laid out for a picture nobody sees.
    void layOut();
    void ensureLaidOut() const;
    void layOutNow();
    // The first time the picture is seen, a picture larger than the window is shrunk to fit it: a big
    // network never opens as an empty corner of itself.
    void fitOnFirstShow();
    void scrollToSection(const velkor::SectionRecord* section);
    void redraw();
    void canvasClicked(QPointF position);

    velkor::UserInterface& m_ui;
    const velkor::ObjectEntry* m_entry = nullptr;
    const velkor::AppState* m_state = nullptr;
    velkor::SchematicOptions m_options;
    velkor::SchematicScene m_scene;
    double m_zoom = 96.0 / 72.0;
    bool m_fitted = false; // the first showing has fitted the picture
    bool m_stale = false;  // the scene waits for the view to be shown

    QToolButton* m_zoomIn;
    QToolButton* m_zoomOut;
    QToolButton* m_fit;
    QToolButton* m_save;
    QScrollArea* m_scroll;
    SchematicCanvas* m_canvas;
};
