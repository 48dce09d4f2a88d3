#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace velkor::test {

// Reads a .docx with python-docx (tests/reports/read_docx.py) and returns what it found: {"body": [...]}
// with paragraphs {"type":"p","text","align","runs":[{"text","font"}],"markFont"} and tables
// {"type":"table","rows","columns","borders":{side: value},"cells":[[[paragraph...]]]}.
inline nlohmann::json readDocx(const std::filesystem::path& file) {
    const std::string command = "/usr/bin/python3 '" VELKOR_DOCX_READER "' '" + file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run the docx reader");
    std::string out;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    if (::pclose(pipe) != 0)
        throw std::runtime_error("the docx reader failed: " + out);
    return nlohmann::json::parse(out);
}

// The paragraphs and tables of the body, in order.
inline const nlohmann::json& bodyOf(const nlohmann::json& docx) {
    return docx.at("body");
}

} // namespace velkor::test
