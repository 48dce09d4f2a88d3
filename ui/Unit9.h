// About box: what the program does, for whom, and where it runs.
#pragma once

#include <QDialog>

class QPushButton;
class QTextEdit;

class TForm9 final : public QDialog {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);

private:
    void BitBtn1Click();

    QTextEdit* m_richEdit1;
    QPushButton* m_bitBtn1;
};
