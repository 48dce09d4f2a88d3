#pragma once

#include "core/UserInterface.h"
#include "model/AppState.h"

#include <optional>
#include <string>
#include <string_view>

namespace velkor {

inline constexpr const char* kWrongPasswordText = "Неправильно введен пароль !";
// Said before the program ends because the password block cannot be read.
inline constexpr const char* kPasswordFileUnreadableText =
    "Не удалось открыть файл паролей Diametr.gaz в рабочей папке. Работа программы будет завершена.";
// Said when a password change cannot read the password block; the dialog stays open.
inline constexpr const char* kPasswordChangeUnreadableText =
    "Не удалось открыть файл паролей Diametr.gaz. Пароль не изменен.";
inline constexpr const char* kNewPasswordWrongText = "Новый пароль указан неверно !";
inline constexpr const char* kOldPasswordWrongText = "Неверно указан старый пароль !";
inline constexpr const char* kConfirmationWrongText = "Неверно указано подтверждение пароля !";
inline constexpr const char* kPasswordWriteFailedText = "Ошибка изменения пароля!";
// Said when the password file changed since the dialog read it (another copy changed a password), or was
// held beyond the wait (kFileChanged, kFileBusy): nothing is written.
std::string passwordRefusedText(int error);

// The password boxes hold at most this many characters (the password block stores ten).
inline constexpr int kPasswordBoxLength = 10;
// New passwords have at least this many characters (blanks at the ends not counted).
inline constexpr std::size_t kPasswordMinLength = 6;
// Wrong passwords after which the login gives up.
inline constexpr int kLoginAttempts = 3;

// The login dialog ("Пароль", TEdPassword): it sets the access level of the run or gives up.
class LoginModel final {
public:
    LoginModel(AppState& state, UserInterface& ui);

    // "Продолжить" with the box's text, exactly as typed (at most ten characters are in the box). True
    // when the dialog closes: a password matched (the access level is set), the third one failed, or the
    // password block cannot be read (said first; the level stays 0).
    bool continueClick(std::string_view typed);
    int failures() const { return m_failures; }

private:
    AppState& m_state;
    UserInterface& m_ui;
    int m_failures = 0;
};

// What the main window does after the login dialog.
struct LoginEffect {
    bool closeProgram = false;         // the dialog was cancelled or no level was reached
    bool fitingsVisible = false;       // "Справочники" → "Фитинги"
    bool changePasswordVisible = true; // "Файл" → "Изменить пароль"
};
LoginEffect afterLogin(bool cancelled, int accessLevel);

// The boxes of the change-password dialog.
enum class PasswordBox { Old, New, Confirmation };

// The change-password dialog ("Изменение пароля", TEdChPassword).
class ChangePasswordModel final {
public:
    ChangePasswordModel(const AppState& state, UserInterface& ui);

    // "Продолжить" with the three boxes as typed. True when the new password is stored and the dialog
    // closes; otherwise the message has been shown, focusedBox() names the box to focus, and the
    // dialog stays open.
    bool continueClick(std::string_view oldText, std::string_view newText, std::string_view confirmation);
    std::optional<PasswordBox> focusedBox() const { return m_focus; }

private:
    bool fail(PasswordBox box, const char* text);

    const AppState& m_state;
    UserInterface& m_ui;
    std::optional<PasswordBox> m_focus;
};

} // namespace velkor
