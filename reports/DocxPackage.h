#pragma once

// The writer of the Office Open XML package (.docx) of a document model: the XML of the body, of every
// header and footer, of the styles and the settings, the pictures, their relationships and content
// types, zipped (libzip) with fixed times so that the same document gives the same bytes. Failures are
// VelkorErrors with a message for the user.

#include "reports/DocumentModel.h"

#include <string>
#include <utility>
#include <vector>

namespace velkor::docx {

// The package's parts, name and bytes, in the order they are stored.
std::vector<std::pair<std::string, std::string>> packageParts(const Document& doc);

// The package zipped.
std::string packageBytes(const Document& doc);

// The name a document is saved under, as Word does: one without an extension gets ".docx"; a blank
// name is refused.
std::string docxFileName(const std::string& name);

// Writes the package under exactly this file name; the file is replaced as a whole or not at all.
void save(const Document& doc, const std::string& fileName);

} // namespace velkor::docx
