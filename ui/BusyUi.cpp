// Long work of a window: busy cursor, repaint, and the message that the document is written.
#include "ui/BusyUi.h"

#include <QApplication>
#include <QCursor>
#include <QString>
#include <QWidget>

#include <system_error>

BusyUi::BusyUi(velkor::UserInterface& ui, QWidget* window,
               std::function<std::string(const velkor::FileChoice&)> documentOf)
    : ForwardingUi(ui), m_window(window), m_documentOf(std::move(documentOf)) {}

BusyUi::~BusyUi() {
    busy(false);
}

void BusyUi::busy(bool on) {
    if (on == m_busy)
        return;
    m_busy = on;
    if (on) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // The window is drawn again now, without the dialog that just closed, before the work holds
        // the event loop (a repaint, not the event loop: no click can start another command meanwhile).
        if (m_window)
            m_window->window()->repaint();
    } else {
        QApplication::restoreOverrideCursor();
    }
}

std::optional<velkor::FileChoice> BusyUi::chooseSaveFile(const velkor::FileDialogRequest& request) {
    const bool was = m_busy;
    busy(false);
    auto choice = ForwardingUi::chooseSaveFile(request);
    if (choice && m_documentOf) {
        m_document = m_documentOf(*choice);
        std::error_code ec;
        const auto time = std::filesystem::last_write_time(*m_document, ec);
        m_before = ec ? std::nullopt : std::optional(time);
    }
    if (choice || was)
        busy(true);
    return choice;
}

void BusyUi::message(const std::string& text) {
    m_told = true;
    const bool was = m_busy;
    busy(false);
    ForwardingUi::message(text);
    busy(was);
}

void BusyUi::warning(const std::string& text) {
    m_told = true;
    const bool was = m_busy;
    busy(false);
    ForwardingUi::warning(text);
    busy(was);
}

velkor::Answer BusyUi::ask(const std::string& text, bool withCancel) {
    const bool was = m_busy;
    busy(false);
    const velkor::Answer answer = ForwardingUi::ask(text, withCancel);
    busy(was);
    return answer;
}

void BusyUi::finish() {
    busy(false);
    if (!m_document || m_told)
        return;
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(*m_document, ec);
    if (ec || (m_before && time == *m_before))
        return;
    m_ui.message(QString::fromUtf8(kWrittenMessage).arg(QString::fromStdString(*m_document)).toStdString());
}
