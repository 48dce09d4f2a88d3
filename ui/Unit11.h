// Warning box: the outcome of the hydraulic calculation and other notices, in bold maroon.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TForm11 final : public QDialog {
    Q_OBJECT
public:
    explicit TForm11(const QString& text, QWidget* parent = nullptr);

private:
    void BitBtn1Click();

    QLabel* m_label1;
    QPushButton* m_bitBtn1;
};
