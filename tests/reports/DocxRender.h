#pragma once

// A .docx rendered by LibreOffice into a PDF, and the PDF's pages read back with poppler's tools: the
// size of every page and the text on it.

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace velkor::test {

inline std::string commandOutput(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run " + command);
    std::string out;
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        out.append(buffer.data(), n);
    if (::pclose(pipe) != 0)
        throw std::runtime_error(command + " failed: " + out);
    return out;
}

// Converts the document into a PDF beside it (LibreOffice with a profile of its own in `dir`).
inline std::filesystem::path renderPdf(const std::filesystem::path& docx, const std::filesystem::path& dir) {
    commandOutput("cd '" + dir.string() + "' && HOME='" + dir.string() +
                  "' libreoffice --headless -env:UserInstallation=file://" + (dir / "lo-profile").string() +
                  " --convert-to pdf --outdir '" + dir.string() + "' '" + docx.string() + "' 2>&1");
    std::filesystem::path pdf = dir / docx.filename();
    pdf.replace_extension(".pdf");
    if (!std::filesystem::exists(pdf))
        throw std::runtime_error("LibreOffice made no " + pdf.string());
    return pdf;
}

struct PdfPage {
    double width = 0; // points
    double height = 0;
};

// The pages of the PDF with their sizes, as pdfinfo tells them.
inline std::vector<PdfPage> pdfPages(const std::filesystem::path& pdf) {
    const std::string info = commandOutput("pdfinfo -f 1 -l 100000 '" + pdf.string() + "' 2>&1");
    std::vector<PdfPage> pages;
    std::istringstream in(info);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Page ", 0) != 0 || line.find(" size: ") == std::string::npos)
            continue;
        PdfPage p;
        std::sscanf(line.c_str() + line.find(" size: ") + 7, "%lf x %lf", &p.width, &p.height);
        pages.push_back(p);
    }
    return pages;
}

// The text of one page (from 1), as pdftotext lays it out.
inline std::string pdfPageText(const std::filesystem::path& pdf, int page) {
    return commandOutput("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) +
                         " '" + pdf.string() + "' - 2>&1");
}

// One page (from 1) as a grey image at `dpi`: rows of bytes, 0 black to 255 white.
struct GreyPage {
    int width = 0;
    int height = 0;
    std::string pixels;
    unsigned char at(int x, int y) const {
        return static_cast<unsigned char>(pixels[std::size_t(y) * width + x]);
    }
};

inline GreyPage pdfPageImage(const std::filesystem::path& pdf, int page, int dpi) {
    const std::string pgm =
        commandOutput("pdftoppm -gray -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                      std::to_string(page) + " '" + pdf.string() + "'");
    // "P5 width height 255" and the pixels.
    GreyPage image;
    std::istringstream in(pgm);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.width >> image.height >> maxValue;
    in.get();
    if (magic != "P5" || maxValue != 255)
        throw std::runtime_error("pdftoppm gave no grey image");
    image.pixels = pgm.substr(static_cast<std::size_t>(in.tellg()));
    if (image.pixels.size() < std::size_t(image.width) * image.height)
        throw std::runtime_error("pdftoppm gave a short image");
    return image;
}

} // namespace velkor::test
