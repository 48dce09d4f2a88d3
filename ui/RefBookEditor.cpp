// Reference-book editor dialog: the base of the five editors, which differ only by their data.
#include "ui/RefBookEditor.h"
#include "ui/Controls.h"

#include "ui/BoxFilters.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Builds a modal dialog from a list of field definitions and keeps its boxes in step with the
// editor model. The constructor makes one box per field, fills it from the model and places it in
// the upper or lower panel. Text typed in a line edit goes through EditChange into the model,
// which decides what is kept, and the box then shows the model's version. The save button closes
// the dialog only when the model's save succeeds. The per-field arrays share the model's field
// index.
constexpr int kBottomHeight = 41;
// Boxes of the lower panel side by side in one row, each this wide.
constexpr int kLowerPanelColumns = 4;
constexpr int kLowerBoxWidth = 90;
// The boxes of the upper panel are at least this wide: a whole name shows in its box.
constexpr int kBoxMinWidth = 170;

} // namespace

// Both per-field arrays start filled with nulls, and only line edits replace them, so a gas type
// field keeps null entries that later code must check for. The buttons have no parent until the
// bottom panel adopts them.
RefBookEditor::RefBookEditor(velkor::RefBookEditorModel& model, const QString& objectName, QWidget* parent)
    : QDialog(parent), m_model(model), m_edits(model.fieldCount(), nullptr),
      m_notes(model.fieldCount(), nullptr), m_bitBtn1(new QPushButton(QStringLiteral("Сохранить"))),
      m_bitBtn2(new QPushButton(QStringLiteral("Выход"))) {
    const velkor::RefBookEditorDef& def = model.def();
    setObjectName(objectName);
    setWindowTitle(velkor::qtText(def.caption));
    setModal(true);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    QGroupBox* lower = nullptr;
    QGridLayout* lowerGrid = nullptr;
    // Without a lower caption there is no group box, and fields marked for the lower panel fall
    // back to the upper grid.
    if (def.lowerCaption != nullptr) {
        lower = new QGroupBox(QString::fromUtf8(def.lowerCaption), this);
        lower->setObjectName(QStringLiteral("GroupBox1"));
        lowerGrid = new QGridLayout(lower);
        lowerGrid->setHorizontalSpacing(6);
        lowerGrid->setVerticalSpacing(3);
        lowerGrid->setContentsMargins(8, 4, 8, 6);
    }

    QWidget* previous = nullptr;
    int row = 0;
    int lowerIndex = 0;
    for (std::size_t i = 0; i < model.fieldCount(); ++i) {
        const velkor::RefBookField& f = model.field(i);
        QWidget* parentPanel = f.lowerPanel && lower ? static_cast<QWidget*>(lower) : panel;
        auto* label = new QLabel(QString::fromUtf8(f.caption), parentPanel);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        QWidget* box = nullptr;
        if (f.kind == velkor::RefBookFieldKind::GasType) {
            auto* combo = new QComboBox(parentPanel);
            for (const char* item : velkor::kGasTypeItems)
                combo->addItem(QString::fromUtf8(item));
            combo->setCurrentIndex(model.comboIndex(i));
            combo->setEnabled(model.enabled(i));
            combo->setToolTip(velkor::qtText(model.boxHint(i)));
            box = combo;
        } else {
            auto* edit = new QLineEdit(parentPanel);
            // A limit of zero leaves QLineEdit's own default limit in force.
            if (model.maxLength(i) > 0)
                edit->setMaxLength(model.maxLength(i));
            {
                const QSignalBlocker blocker(edit);
                edit->setText(velkor::qtText(model.text(i)));
            }
            // Setting the text leaves the cursor at its end, which would scroll a long value so
            // that its beginning is hidden.
            edit->setCursorPosition(0);
            // A shown text says what the record is for: it can be read and copied, not changed.
            edit->setReadOnly(!model.enabled(i));
            m_edits[i] = edit;
            // The sign of a stored value the box cannot show: an information mark at the box's end.
            m_notes[i] = edit->addAction(style()->standardIcon(QStyle::SP_MessageBoxInformation),
                                         QLineEdit::TrailingPosition);
            m_notes[i]->setObjectName(QStringLiteral("%1Stored").arg(QLatin1String(f.box)));
            // The tooltip is read at the moment of the click, so it shows the note last set by
            // showStoredNote. A click on the mark thus gives the same text as hovering over the
            // box.
            connect(m_notes[i], &QAction::triggered, this, [this, i] {
                QToolTip::showText(m_edits[i]->mapToGlobal(m_edits[i]->rect().bottomLeft()),
                                   m_edits[i]->toolTip(), m_edits[i]);
            });
            // Needs both array entries of this field, so it runs after they are assigned.
            showStoredNote(i);
            box = edit;
            // Connected last, so that filling the box does not reach the model as an edit and
            // EditChange finds the field's entries in place.
            connect(edit, &QLineEdit::textChanged, this, [this, i] { EditChange(i); });
        }
        if (f.lowerPanel && lower)
            box->setFixedWidth(kLowerBoxWidth);
        else
            box->setMinimumWidth(kBoxMinWidth);
        box->setObjectName(QLatin1String(f.box));
        velkor::labelBox(label, box);
        QLabel* unit = nullptr;
        if (f.unit != nullptr) {
            unit = new QLabel(QString::fromUtf8(f.unit), parentPanel);
            unit->setObjectName(QStringLiteral("Unit%1").arg(i + 1));
        }
        if (f.lowerPanel && lowerGrid) {
            // Each lower field takes two grid columns, label then box. For example, lowerIndex 5
            // gives row 1 and column (5 % 4) * 2 = 2, so the label is in column 2 and the box in
            // column 3.
            const int r = lowerIndex / kLowerPanelColumns;
            const int c = (lowerIndex % kLowerPanelColumns) * 2;
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lowerGrid->addWidget(label, r, c);
            lowerGrid->addWidget(box, r, c + 1);
            ++lowerIndex;
        } else {
            grid->addWidget(label, row, 0);
            grid->addWidget(box, row, 1);
            if (unit)
                grid->addWidget(unit, row, 2);
            // Counts upper fields only, so lower fields in between leave no empty rows.
            ++row;
        }
        // Tab follows the order of the fields in the model, even where it crosses from one panel
        // to the other.
        if (previous)
            setTabOrder(previous, box);
        previous = box;
    }
    grid->setColumnStretch(1, 1);

    auto* bottomPanel = new QWidget(this);
    bottomPanel->setObjectName(QStringLiteral("Panel2"));
    bottomPanel->setFixedHeight(kBottomHeight);
    m_bitBtn1->setParent(bottomPanel);
    m_bitBtn2->setParent(bottomPanel);
    m_bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_bitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    m_bitBtn1->setAccessibleName(m_bitBtn1->text());
    m_bitBtn2->setAccessibleName(m_bitBtn2->text());
    m_bitBtn1->setToolTip(QStringLiteral("Проверить поля и записать их в запись справочника"));
    m_bitBtn2->setToolTip(QStringLiteral("Закрыть окно, ничего не меняя"));
    m_bitBtn1->setDefault(true);
    // Keeps the exit button from becoming the default when it gets the focus, so Enter still means
    // save.
    m_bitBtn2->setAutoDefault(false);
    auto* bottom = new QHBoxLayout(bottomPanel);
    bottom->setContentsMargins(8, 6, 8, 6);
    bottom->addStretch(1);
    bottom->addWidget(m_bitBtn1);
    bottom->addWidget(m_bitBtn2);
    // Null when the model has no fields; the tab chain then starts at the buttons.
    if (previous)
        setTabOrder(previous, m_bitBtn1);
    setTabOrder(m_bitBtn1, m_bitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    if (lower) {
        auto* lowerHolder = new QVBoxLayout;
        lowerHolder->setContentsMargins(10, 0, 10, 4);
        lowerHolder->addWidget(lower);
        layout->addLayout(lowerHolder);
    }
    // Takes up spare height, which keeps the button panel at the lower edge.
    layout->addStretch(1);
    layout->addWidget(bottomPanel);

    // A fixed dialog of the member's size, grown where its captions need more room.
    const QSize hint = layout->sizeHint();
    // The hint covers only what the layouts already hold, so the size is fixed after everything is
    // added. A defined width of 300 with a hint of 340 gives 340.
    setFixedSize(std::max(def.width, hint.width()), std::max(def.height, hint.height()));

    // The first line edit that can be changed gets the focus; null entries and read-only boxes are
    // passed over.
    for (QLineEdit* edit : m_edits) {
        if (edit && !edit->isReadOnly()) {
            edit->setFocus();
            break;
        }
    }

    connect(m_bitBtn1, &QPushButton::clicked, this, &RefBookEditor::BitBtn1Click);
    connect(m_bitBtn2, &QPushButton::clicked, this, &RefBookEditor::BitBtn2Click);
}

// Runs on every text change, including the rewrite below. If the model keeps "12" of a typed
// "12a", the box is rewritten and the nested call finds both texts equal. This ends only because
// text the model has kept comes back unchanged when set again.
void RefBookEditor::EditChange(std::size_t field) {
    QLineEdit* edit = m_edits[field];
    m_model.setText(field, edit->text().toUtf8().toStdString());
    // The box shows what the filter kept; the rewrite raises this handler again, which finds it clean.
    if (edit->text() != velkor::qtText(m_model.text(field)))
        velkor::LineEditBox(edit).setText(m_model.text(field), m_model.caret(field));
    showStoredNote(field);
}

// Valid only for line edit fields, since it uses both array entries unchecked. An empty note hides
// the mark, brings back the ordinary hint and clears the accessible description left by an earlier
// note.
void RefBookEditor::showStoredNote(std::size_t field) {
    // A box that keeps a stored value it cannot show says so; the others say what they take.
    const QString note = velkor::qtText(m_model.storedNote(field));
    m_notes[field]->setVisible(!note.isEmpty());
    m_notes[field]->setToolTip(note);
    const QString hint = note.isEmpty() ? velkor::qtText(m_model.boxHint(field)) : note;
    m_edits[field]->setToolTip(hint);
    m_edits[field]->setAccessibleDescription(note);
}

// A failed save leaves the dialog open with the typed text and moves the focus to the field the
// model names, if it names one. A gas type field has no line edit, so the focus then stays where
// it is.
void RefBookEditor::BitBtn1Click() {
    if (m_model.save()) {
        accept();
        return;
    }
    if (const auto focus = m_model.focusedField(); focus && m_edits[*focus])
        m_edits[*focus]->setFocus();
}

// Ends the dialog as rejected without calling the model's save, although the model already holds
// the typed text.
void RefBookEditor::BitBtn2Click() {
    reject();
}
