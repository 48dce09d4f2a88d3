#include "editor/LoginModel.h"

#include "core/BoxText.h"
#include "core/SafeFile.h"
#include "refdata/Passwords.h"

#include <cerrno>
#include <string>

namespace velkor {

static_assert(kPasswordBoxLength == kPasswordMaxLength);

LoginModel::LoginModel(AppState& state, UserInterface& ui) : m_state(state), m_ui(ui) {}

bool LoginModel::continueClick(std::string_view typed) {
    const std::string text = firstChars(typed, kPasswordMaxLength);
    const auto block = readPasswordBlock(m_state);
    if (!block) {
        // Without the password block no level can be reached and the program ends: say why first.
        m_ui.message(kPasswordFileUnreadableText);
        return true;
    }
    // Slot 1 first: a password held in both slots gives the user level.
    if (checkPassword(*block, 1, text)) {
        m_state.accessLevel = kAccessUser;
        return true;
    }
    if (checkPassword(*block, 2, text)) {
        m_state.accessLevel = kAccessAdmin;
        return true;
    }
    m_state.accessLevel = kAccessNone;
    ++m_failures;
    m_ui.message(kWrongPasswordText);
    return m_failures >= kLoginAttempts;
}

LoginEffect afterLogin(bool cancelled, int accessLevel) {
    LoginEffect effect;
    if (cancelled || (accessLevel != kAccessUser && accessLevel != kAccessAdmin)) {
        effect.closeProgram = true;
        return effect;
    }
    effect.fitingsVisible = accessLevel == kAccessAdmin;
    effect.changePasswordVisible = accessLevel == kAccessAdmin;
    return effect;
}

ChangePasswordModel::ChangePasswordModel(const AppState& state, UserInterface& ui)
    : m_state(state), m_ui(ui) {}

std::string passwordRefusedText(int error) {
    return "Пароль не изменен: файл паролей Diametr.gaz " +
           std::string(error == kFileChanged ? "изменен другой копией программы после того, как был прочитан"
                                             : "занят другой программой") +
           ". Откройте окно смены пароля еще раз.";
}

bool ChangePasswordModel::fail(PasswordBox box, const char* text) {
    m_ui.message(text);
    m_focus = box;
    return false;
}

bool ChangePasswordModel::continueClick(std::string_view oldText, std::string_view newText,
                                        std::string_view confirmation) {
    m_focus.reset();
    if (charCount(trimBlanks(newText)) < kPasswordMinLength)
        return fail(PasswordBox::New, kNewPasswordWrongText);
    const auto block = readPasswordBlock(m_state);
    if (!block)
        return fail(PasswordBox::Old, kPasswordChangeUnreadableText);
    int slot = 0;
    if (checkPassword(*block, 1, oldText))
        slot = 1;
    else if (checkPassword(*block, 2, oldText))
        slot = 2;
    if (slot == 0)
        return fail(PasswordBox::Old, kOldPasswordWrongText);
    if (newText != confirmation)
        return fail(PasswordBox::Confirmation, kConfirmationWrongText);
    bool written = false;
    // The boxes refuse what Windows-1251 cannot hold; should such a text still arrive, its failure is
    // shown by the error convention and nothing is stored.
    // Written only over the block the old password was checked against, under the book's lock.
    int error = 0;
    if (!runHandler(m_ui, [&] {
            written = writePassword(m_state, slot, newText, &*block);
            error = errno;
        })) {
        m_focus = PasswordBox::Confirmation;
        return false;
    }
    if (!written && (error == kFileChanged || error == kFileBusy)) {
        m_ui.message(passwordRefusedText(error));
        m_focus = PasswordBox::Confirmation;
        return false;
    }
    if (!written)
        return fail(PasswordBox::Confirmation, kPasswordWriteFailedText);
    return true;
}

} // namespace velkor
