#pragma once

// The object editor's windows as the tests drive them: a recording network dialog runner and the
// widgets' lookups.

#include "editor/EditorTestSupport.h"
#include "editor/NetworkTabModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace velkor::test {

// The network dialogs answered as a user would: the fitting dialog confirms its choice (a nozzle of the
// first zone), the battery dialog takes the first hose, the section dialog does what `section` says (by
// default a 10 m section of 20 mm with a nozzle). Every dialog that opens is recorded by its caption.
struct RecordingDialogs final : NetworkDialogRunner {
    std::vector<std::string> opened;
    std::function<bool(SectionDialogModel&)> section = [this](SectionDialogModel& d) {
        d.setLengthText("10");
        d.setDiameterText("20");
        d.addFitingClick(*this);
        return d.save();
    };
    bool runFitingDialog(FitingDialogModel& d) override {
        opened.emplace_back(kFitingCaption);
        return d.save();
    }
    bool runSectionDialog(SectionDialogModel& d) override {
        opened.push_back(d.caption());
        return section(d);
    }
    bool runBatareyDialog(BatareyDialogModel& d) override {
        opened.emplace_back(kBatareyCaption);
        d.chooseHose(0);
        return d.save();
    }
};

// A child widget by its object name; the test fails when there is none.
template <class W> W* child(QWidget& window, const char* name) {
    W* w = window.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Types the text key by key, Cyrillic and other characters beyond ASCII included.
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const Qt::Key key = c.unicode() < 0x80 && c.isLetterOrNumber()
                                ? static_cast<Qt::Key>(c.toUpper().unicode())
                                : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

// Replaces a box's text as a user does: select all, then type.
inline void retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        typeText(edit, text);
}

// A double click as the mouse gives it: the first click, then the second press that the system reports
// as a double click.
inline void doubleClick(QWidget* widget, QPoint position) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, position);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, position);
}

} // namespace velkor::test
