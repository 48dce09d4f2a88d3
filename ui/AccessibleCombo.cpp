// Combo boxes named for accessibility clients by their labels.
#include "ui/AccessibleCombo.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>

namespace velkor {

namespace {

// The combo's shown value is also its text (read only here; an editable box's line edit child edits it)
// and its value, as screen readers ask a combo for them.
class AccessibleComboBox final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleValueInterface {
public:
    // The base keeps the box as object(), and combo() reads it back from there, so no second
    // pointer is stored.
    explicit AccessibleComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    // Clients reach the text and value interfaces through this call. The result is a void pointer
    // and each base sits at its own address inside the object, so the cast to the exact base has
    // to come first; a plain this would hand the caller a wrong address.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // QAccessibleTextInterface: the shown value, without a selection of its own.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    // Agrees with selection(), which reports the empty range 0 to 0.
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        // The end offset is exclusive while mid() takes a length: offsets 2 and 5 of "Диаметр"
        // give the three characters "аме".
        return value().mid(startOffset, endOffset - startOffset);
    }
    // Counts UTF-16 units, the same units in which text() takes its offsets.
    int characterCount() const override { return static_cast<int>(value().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

    // QAccessibleValueInterface: the shown item; the choice is made through the list.
    QVariant currentValue() const override { return value(); }
    void setCurrentValue(const QVariant&) override {}
    // Invalid variants say that there is no numeric range or step, since the value is text.
    QVariant maximumValue() const override { return {}; }
    QVariant minimumValue() const override { return {}; }
    QVariant minimumStepSize() const override { return {}; }

    // The list (child 0, also while it is closed) and the text part of an editable box (child 1).
    int childCount() const override { return combo()->lineEdit() != nullptr ? 2 : 1; }

    // The numbering must agree with childCount() and indexOfChild(): 0 is the list, and 1 exists
    // only while the box has a line edit. Any other index gives null.
    QAccessibleInterface* child(int index) const override {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->lineEdit() != nullptr)
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* item) const override {
        if (item == nullptr)
            return -1;
        // Children are matched by the widget behind the interface, not by the interface pointer.
        if (item->object() == combo()->view())
            return 0;
        if (combo()->lineEdit() != nullptr && item->object() == combo()->lineEdit())
            return 1;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        QLineEdit* edit = combo()->lineEdit();
        // The point comes in screen coordinates while rect() starts at 0,0, so it is mapped first:
        // with the edit's corner at 100,40 on screen, 110,45 becomes 10,5.
        if (edit != nullptr && edit->rect().contains(edit->mapFromGlobal(QPoint(x, y))))
            return child(1);
        return nullptr;
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name: {
            // The accessible name, else the buddy label; a box with neither speaks its item.
            const QString name = QAccessibleWidget::text(QAccessible::Name);
            return name.isEmpty() ? value() : name;
        }
        case QAccessible::Value:
            return value();
        case QAccessible::Accelerator:
            return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        s.editable = combo()->isEditable();
        return s;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& action) override {
        // Both offered names lead to the same toggle, which opens or closes by the visibility that
        // state() reports as expanded; any other name is ignored.
        if (action != showMenuAction() && action != pressAction())
            return;
        if (combo()->view()->isVisible())
            combo()->hidePopup();
        else
            combo()->showPopup();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The cast relies on comboFactory(), which builds this class only for objects that Qt presents
    // as QComboBox.
    QComboBox* combo() const { return static_cast<QComboBox*>(object()); }
    QString value() const {
        return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
    }
};

// Qt tries the object's own class name and then those of its bases, so a subclass of QComboBox can
// arrive here too. Null leaves the object to other factories; a returned interface is owned by
// Qt's accessibility cache.
QAccessibleInterface* comboFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QComboBox") && object != nullptr && object->isWidgetType())
        return new AccessibleComboBox(static_cast<QComboBox*>(object));
    return nullptr;
}

} // namespace

void installAccessibleCombos() {
    // The initialiser of a function static runs once, even under concurrent calls. A box whose
    // interface Qt has already cached keeps that one, so install before the first accessibility
    // query.
    static const bool installed = [] {
        QAccessible::installFactory(comboFactory);
        return true;
    }();
    (void)installed;
}

} // namespace velkor
