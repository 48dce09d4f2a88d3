#include "core/Cp1251.h"

#include "core/Errors.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>

namespace velkor {

namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using Converter = std::unique_ptr<void, IconvCloser>;

Converter openConverter(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw VelkorError("Не удалось преобразовать текст: кодировка недоступна");
    return Converter(cd);
}

// Converts with an open converter, from its initial state; returns false on the first character the
// target cannot hold (or that the source does not encode), with what came before it in `out`.
bool convert(void* converter, std::string_view in, std::string& out) {
    auto cd = static_cast<iconv_t>(converter);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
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

// UTF-8 to Windows-1251, opened once per thread and reused for every text: opening a converter costs far
// more than converting a field, and texts are converted by the thousand when a large file is saved.
void* toCp1251Converter() {
    thread_local const Converter converter = openConverter("CP1251", "UTF-8");
    return converter.get();
}

// The UTF-8 text of every Windows-1251 byte, worked out once by the system's converter: a field is
// then decoded by table, without a converter of its own. 0x98, the one byte without a character, is
// refused by glibc and shown as U+FFFD.
using DecodeTable = std::array<std::string, 256>;
DecodeTable makeDecodeTable() {
    const Converter converter = openConverter("UTF-8", "CP1251");
    DecodeTable table;
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        if (!convert(converter.get(), std::string_view(&byte, 1), table[static_cast<std::size_t>(b)]))
            table[static_cast<std::size_t>(b)] = "\xEF\xBF\xBD";
    }
    return table;
}

} // namespace

std::string toCp1251(std::string_view utf8) {
    std::string out;
    if (!convert(toCp1251Converter(), utf8, out))
        throw VelkorError("Недопустимый символ в тексте: он не может быть сохранен в кодировке Windows-1251");
    return out;
}

std::string fromCp1251(std::string_view cp1251) {
    static const DecodeTable table = makeDecodeTable();
    std::string out;
    out.reserve(cp1251.size() * 2);
    for (const char c : cp1251)
        out += table[static_cast<unsigned char>(c)];
    return out;
}

bool representableInCp1251(std::string_view utf8) {
    std::string out;
    return convert(toCp1251Converter(), utf8, out);
}

} // namespace velkor
