// The file layer's errors in words for the user.
#include "core/SafeFile.h"

#include <cerrno>
#include <string>

namespace velkor {

// Takes one number from either of two ranges: the system's positive errno values, or the program's
// own codes from -1001 to -1005. The ranges cannot meet, so one switch serves both. Each phrase
// starts in lower case and has no full stop, which lets it stand inside a longer sentence.
std::string fileErrorText(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "нет доступа";
    case EISDIR:
        return "это папка, а не файл";
    case ENAMETOOLONG:
        return "слишком длинное имя";
    case ENOTDIR:
        return "в пути к файлу стоит не папка";
    case ENOENT:
        return "нет такого файла или папки";
    case ENOSPC:
    case EDQUOT:
        return "нет места на диске";
    case EROFS:
        return "диск только для чтения";
    case EIO:
        return "ошибка ввода-вывода";
    case ELOOP:
        return "слишком много ссылок";
    case kNotRegularFile:
        return "это не обычный файл (канал, устройство или сокет)";
    case kFileChanging:
        return "файл все время изменяется другой программой, прочитать его целиком не удалось";
    case kFileBusy:
        return "файл занят другой программой";
    case kFileChanged:
        return "файл изменен другой программой после того, как был прочитан";
    case kFileDamaged:
        return "файл поврежден: в нем меньше записей, чем в нем указано";
    // Opening a Unix socket fails with ENXIO, so no descriptor exists on which the file type could
    // be checked; hence a wording apart from kNotRegularFile.
    case ENXIO:
        return "на месте файла стоит сокет или устройство, которого нет";
    case ENODEV:
        return "устройство, на котором лежит файл, недоступно";
    case EBUSY:
    case ETXTBSY:
        return "файл занят системой или другой программой";
    // On Linux EWOULDBLOCK has the same value, so a separate case for it would not compile. A lock
    // still held at the deadline does not arrive here: lockWithin turns it into kFileBusy.
    case EAGAIN:
        return "файл временно недоступен, попробуйте еще раз";
    case EINTR:
        return "работа с файлом прервана";
    case EMFILE:
    case ENFILE:
        return "открыто слишком много файлов";
    case ENOMEM:
        return "не хватает памяти";
    case EFBIG:
    case EOVERFLOW:
        return "файл слишком большой";
    case EEXIST:
        return "файл с таким именем уже есть";
    case EXDEV:
        return "файл лежит на другом диске";
    case ESTALE:
        return "сетевая папка больше не узнает файл (он удален или заменен на сервере)";
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENOTCONN:
    case ECONNRESET:
    case ECONNABORTED:
    case ENETDOWN:
    case ENETUNREACH:
        return "нет связи с сетевой папкой";
    case EOPNOTSUPP:
        return "файловая система не поддерживает это действие";
    case EINVAL:
        return "недопустимое действие с файлом";
    case EBADF:
        return "файл закрыт до окончания работы с ним";
    case ENOLCK:
        return "файловая система не дает заблокировать файл";
    case EMLINK:
        return "у файла слишком много ссылок";
    // Keeps the number visible for values without a wording: ENOTEMPTY, 39 on Linux, ends in "(код
    // 39)". Zero lands here too.
    default:
        return "непредвиденная ошибка системы (код " + std::to_string(error) + ")";
    }
}

} // namespace velkor
