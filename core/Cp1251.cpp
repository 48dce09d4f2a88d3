#include "core/Cp1251.h"

#include "core/Errors.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace velkor {

namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// Converts with iconv; returns false on the first character the target cannot hold.
bool convert(const char* to, const char* from, std::string_view in, std::string& out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw VelkorError("Не удалось преобразовать текст: кодировка недоступна");
    std::unique_ptr<void, IconvCloser> guard(cd);
    out.clear();
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[1024];
    while (srcLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG)
            return false;
    }
    return true;
}

} // namespace

std::string toCp1251(std::string_view utf8) {
    std::string out;
    if (!convert("CP1251", "UTF-8", utf8, out))
        throw VelkorError("Недопустимый символ в тексте: он не может быть сохранен в кодировке Windows-1251");
    return out;
}

std::string fromCp1251(std::string_view cp1251) {
    std::string out;
    out.reserve(cp1251.size() * 2);
    // 0x98 is the one byte without a character in Windows-1251; glibc refuses it, so it is mapped here.
    std::size_t start = 0;
    for (std::size_t i = 0; i <= cp1251.size(); ++i) {
        if (i == cp1251.size() || static_cast<unsigned char>(cp1251[i]) == 0x98) {
            std::string part;
            convert("UTF-8", "CP1251", cp1251.substr(start, i - start), part);
            out += part;
            if (i < cp1251.size())
                out += "\xEF\xBF\xBD";
            start = i + 1;
        }
    }
    return out;
}

bool representableInCp1251(std::string_view utf8) {
    std::string out;
    return convert("CP1251", "UTF-8", utf8, out);
}

} // namespace velkor
