// Zone parameters: the group, the nozzle count and the area of one nozzle of a zone, and the inputs of
// its pressure-relief opening.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace velkor {
class UserInterface;
class ZoneParamsDialogModel;
enum class ZoneParamsBox;
} // namespace velkor

class TForm10 final : public QDialog {
    Q_OBJECT
public:
    // Messages of the checks go through the model's user interface. Accepted when "Сохранить" passed and the
    // zone took the values.
    TForm10(velkor::ZoneParamsDialogModel& model, velkor::UserInterface& ui, QWidget* parent = nullptr);

private:
    void Edit1Change();
    void Edit2Change();
    void Edit3Change();
    void Edit4Change();
    void ComboBox1Change(int index);
    void BitBtn1Click(); // "Сохранить"
    void BitBtn2Click(); // "Выход"
    void showModel();
    void focusBox(velkor::ZoneParamsBox box);

    velkor::ZoneParamsDialogModel& m_model;
    bool m_showing = false;
    QLineEdit* m_edit1;     // "Кол-во насадков:"
    QComboBox* m_comboBox1; // "Группа:"
    QLineEdit* m_edit2;     // "Площадь насадков:"
    QLineEdit* m_edit3;     // "Допустимое избыточное давление, Па:"
    QLineEdit* m_edit4;     // "Площадь открытых проемов, кв.м:"
    QPushButton* m_bitBtn1;
    QPushButton* m_bitBtn2;
};
