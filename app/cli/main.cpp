// velkor-cli: the command-line companion of the desktop program. It works in the current directory as
// the program's start-up does and runs the program's own code; it only parses arguments and prints.
#include "app/cli/Commands.h"

#include "core/SafeFile.h"
#include "core/UserInterface.h"
#include "editor/Startup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace velkor::cli {

void printBookTroubles(const std::vector<BookTrouble>& troubles) {
    for (const BookTrouble& trouble : troubles)
        std::fprintf(stderr, "velkor-cli: %s\n", bookTroubleText(trouble).c_str());
}

// The start-up talks to a RecordingUi, which gathers its messages instead of showing windows. They
// are printed only when the start-up fails; after a successful one they are dropped and just the
// book troubles are named.
bool startUpHere(AppState& state, std::vector<BookTrouble>* troubles) {
    RecordingUi ui;
    std::vector<BookTrouble> found;
    const bool started = startUp(state, ui, &found);
    if (!started)
        for (const auto& text : ui.texts())
            std::fprintf(stderr, "velkor-cli: %s\n", text.c_str());
    printBookTroubles(found);
    // Moved only after printing, since the move may leave `found` empty. Whatever the caller's
    // vector held before is replaced, also when the start-up failed.
    if (troubles != nullptr)
        *troubles = std::move(found);
    return started;
}

namespace {

// The system's error number of the first write to standard output that failed; 0 while none did.
int firstOutputError = 0;

} // namespace

bool writeStandardOutput(std::string_view bytes) {
    // Cleared first, so that a number left by an earlier, unrelated call is not recorded as the
    // reason of this failure.
    errno = 0;
    // A short count is a failure too. Empty `bytes` succeed, as 0 of 0 bytes are written.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size())
        return true;
    // The first reason is kept, since later failures often just follow from it. If the system gave
    // none, the value stays 0 and the next failure may still fill it.
    if (firstOutputError == 0)
        firstOutputError = errno;
    return false;
}

// Standard output may be buffered, so text that writeStandardOutput accepted can still be refused
// here.
bool flushStandardOutput() {
    errno = 0;
    if (std::fflush(stdout) == 0)
        return true;
    if (firstOutputError == 0)
        firstOutputError = errno;
    return false;
}

bool objectFileMissing(const std::string& path) {
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling link does not count as missing.
    // The error code overload does not throw on a system error: a folder that may not be searched,
    // for instance, gives a type other than not_found, and the function returns false.
    const auto status = std::filesystem::symlink_status(path, ec);
    if (status.type() != std::filesystem::file_type::not_found)
        return false;
    std::fprintf(stderr, "velkor-cli: Файл объектов \"%s\" не найден\n", path.c_str());
    return true;
}

std::string parseArguments(const std::vector<std::string>& args, const std::vector<Option>& options,
                           std::vector<std::string>& positional) {
    // Counted by index because an option with a value consumes two words. With "a.vlk 3 --time 45
    // --save" the step at i = 2 takes "45" and the loop goes on at i = 4, so `positional` gets
    // just "a.vlk" and "3".
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (!word.starts_with("--")) {
            positional.push_back(word);
            continue;
        }
        // The whole word must equal the name, so "--time=45" is unknown even where "--time" is an
        // option.
        const auto option =
            std::find_if(options.begin(), options.end(), [&](const Option& o) { return word == o.name; });
        if (option == options.end())
            return "неизвестный параметр \"" + word + "\"";
        std::string value;
        if (option->value != nullptr) {
            if (i + 1 >= args.size())
                return "параметр \"" + word + "\": не указано значение " + option->value;
            // Without this check "--time --save" would take "--save" as the time and lose the
            // option. A single dash is let through, so "-5" reaches `take`, which decides on it.
            if (args[i + 1].starts_with("--"))
                return "параметр \"" + word + "\": не указано значение " + option->value +
                       " (на его месте стоит параметр \"" + args[i + 1] + "\")";
            value = args[++i];
        }
        // Options act at once, in the order of the line, and a repeated one is taken again. When a
        // later word is at fault, the earlier ones have already been taken and `positional` is
        // partly filled.
        const std::string refused = option->take(value);
        if (!refused.empty())
            return "параметр \"" + word + "\": " + refused;
    }
    return "";
}

namespace {

// The usage line of each command, as a usage error shows it.
const std::map<std::string, std::string>& commandUsages() {
    // The keys are the command words of the table in main. A word without an entry here gets the
    // general usage line from usageError.
    static const std::map<std::string, std::string> usages = {
        {"init", "velkor-cli init"},
        {"objects", "velkor-cli objects [ФАЙЛ]"},
        {"calc", "velkor-cli calc ФАЙЛ N [ПАРАМЕТР]..."},
    };
    return usages;
}

void printUsage(std::FILE* out) {
    std::fputs(
        "Использование: velkor-cli КОМАНДА [АРГУМЕНТЫ]\n"
        "               velkor-cli --help | -h | --version\n"
        "\n"
        "Команды работают в текущей папке, как программа velkor при запуске: недостающие справочники\n"
        "создаются с заводским содержимым.\n"
        "\n"
        "  init                создать недостающие справочники\n"
        "  objects [ФАЙЛ]      вывести файл объектов (по умолчанию objects.vlk) в виде JSON\n"
        "  calc ФАЙЛ N [ПАРАМЕТР]...\n"
        "                      открыть объект N файла в окне объекта, выполнить расчет массы и\n"
        "                      гидравлический расчет, напечатать заказанные отчеты и вывести\n"
        "                      сообщения, результат и объект в виде JSON\n"
        "\n"
        "Параметры calc:\n"
        "  --modules K         количество модулей (счетчик на вкладке «Объект»)\n"
        "  --time T            нормативное время выпуска ГОТВ, с (как в его поле: 45, 45.5)\n"
        "  --manual            ручной режим расчета\n"
        "  --password-stdin    войти с паролем из первой строки стандартного ввода\n"
        "  --save              сохранить объект в ФАЙЛ (как «Сохранить» окна объекта и списка)\n"
        "  --text-report ИМЯ   результаты гидравлического расчета в текстовый файл ИМЯ.txt\n"
        "  --docx-report ИМЯ   результаты гидравлического расчета в документ Word\n"
        "  --mass-report ИМЯ   расчет массы в документ Word\n"
        "  --parts-report ИМЯ  спецификация оборудования в документ Word\n"
        "  --stamp КЛЮЧ=ЗНАЧЕНИЕ\n"
        "                      поле основной надписи спецификации вместо настройки пользователя:\n"
        "                      organisation, stage, developer, checker, normControl, approver,\n"
        "                      code, sheet (A3 или A4); можно несколько раз\n"
        "  --schematic ФАЙЛ    схема сети после расчета в ФАЙЛ.svg, .pdf или .png (можно несколько раз)\n"
        "  --room-pressure PA  допустимое избыточное давление в помещении первой зоны, Па\n"
        "  --open-area M2      площадь проемов первой зоны, открытых при выпуске ГОТВ, кв.м\n"
        "\n"
        "Коды завершения: 0 — выполнено; 1 — непригодные входные данные, отказ системы в записи файла\n"
        "или вывода; 2 — ошибка в аргументах; 3 — расчет (массы или гидравлический) не удался.\n"
        "Подробно: man velkor-cli.\n",
        out);
}

} // namespace

// An empty `command` stands for an error outside any command: it is not in the table, so the
// general line is shown.
int usageError(const std::string& command, const std::string& what) {
    const auto usage = commandUsages().find(command);
    std::fprintf(stderr, "velkor-cli: %s\nИспользование: %s (подробнее: velkor-cli --help)\n", what.c_str(),
                 usage != commandUsages().end() ? usage->second.c_str() : "velkor-cli КОМАНДА [АРГУМЕНТЫ]");
    return kExitUsage;
}

namespace {

// Whether all that a command printed reached standard output (a full disk or a closed pipe loses it):
// the buffer is flushed and the stream closed, and a failure of either turns the run into a failure.
int finishOutput(int status) {
    errno = 0;
    // The stream's error flag is checked as well, because a write that failed earlier can leave
    // nothing for the flush to fail on. This also covers printing whose result was not looked at,
    // such as printUsage.
    bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    int error = firstOutputError != 0 ? firstOutputError : errno;
    // Closing can report a failure that the flush did not. Nothing may be printed to standard
    // output afterwards, so this function has to come last in a run.
    if (std::fclose(stdout) != 0) {
        failed = true;
        if (error == 0)
            error = errno;
    }
    // Lost output outweighs the command's own status: a `calc` that ended with 3 returns 1 if its
    // output could not be written.
    if (!failed)
        return status;
    std::fprintf(stderr, "velkor-cli: не удалось записать вывод%s%s\n", error != 0 ? ": " : "",
                 error != 0 ? fileErrorText(error).c_str() : "");
    return kExitBadInput;
}

// --help, -h and --version: the only word of the command line.
int runGlobalOption(const std::string& option, const std::vector<std::string>& rest) {
    if (!rest.empty())
        return usageError("", "параметр \"" + option + "\": лишний аргумент \"" + rest.front() + "\"");
    if (option == "--version")
        std::printf("velkor-cli %s\n", VELKOR_VERSION);
    else
        printUsage(stdout);
    return finishOutput(kExitOk);
}

} // namespace

} // namespace velkor::cli

int main(int argc, char** argv) {
    using namespace velkor::cli;
    const std::map<std::string, Command> commands = {
        {"init", commandInit},
        {"objects", commandObjects},
        {"calc", commandCalc},
    };
    if (argc < 2)
        return usageError("", "не указана команда");
    const std::string first = argv[1];
    // The check of argc above keeps argv + 2 within the array; with the command word alone the
    // range is empty.
    const std::vector<std::string> rest(argv + 2, argv + argc);
    // Recognised only as the first word; after a command word they are left to that command.
    if (first == "--help" || first == "-h" || first == "--version")
        return runGlobalOption(first, rest);
    const auto it = commands.find(first);
    if (it == commands.end())
        return usageError("", first.starts_with("-") ? "неизвестный параметр \"" + first + "\""
                                                     : "неизвестная команда \"" + first + "\"");
    int status = kExitOk;
    try {
        status = it->second(rest);
    } catch (const std::exception& e) {
        // An exception ends the command but not the run: what it had already printed is still
        // flushed and checked by finishOutput.
        std::fprintf(stderr, "velkor-cli: %s\n", e.what());
        status = kExitBadInput;
    }
    return finishOutput(status);
}
