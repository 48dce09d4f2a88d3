#pragma once

// The word-processor component the reports and the documentation command drive. It offers the members of
// Word's automation model that the program uses, under Word's own names, and behaves as the program
// relies on: the document lives in memory and SaveAs writes it as an Office Open XML document (.docx)
// that Word and LibreOffice open: it builds the document model (DocumentModel.h) of the text, which the
// package writer (DocxPackage.h) writes. Texts are UTF-8. Every failure is a VelkorError with a message for
// the user.

#include <cstddef>
#include <memory>
#include <string>

namespace velkor {

class UserInterface;

namespace word {

// Values of the members that take numbers, as Word numbers them.
inline constexpr int wdAlignParagraphLeft = 0;
inline constexpr int wdAlignParagraphCenter = 1;
inline constexpr int wdAlignParagraphRight = 2;
inline constexpr int wdAlignParagraphJustify = 3;
inline constexpr int wdCollapseEnd = 0;
inline constexpr int wdCollapseStart = 1;
inline constexpr int wdLineStyleNone = 0;
inline constexpr int wdLineStyleSingle = 1;
inline constexpr int wdLineStyleDouble = 7;
inline constexpr int wdOrientPortrait = 0;
inline constexpr int wdOrientLandscape = 1;

struct DocumentState;
struct Story;
struct TableState;
struct PictureState;
struct RangeSpan;

} // namespace word

class WordRange;
class WordTable;
class WordInlineShapes;

// The font of a range.
class WordFont final {
public:
    // Sets the font of every character of the range (and of text inserted through it later at its end).
    void Name(const std::string& name);
    // The font name of the range's first character ("" when the range's characters differ or none is set).
    std::string Name() const;

private:
    friend class WordRange;
    explicit WordFont(const WordRange& range);
    std::shared_ptr<word::DocumentState> m_doc;
    word::Story* m_story;
    std::shared_ptr<word::RangeSpan> m_span;
};

// The paragraph formatting of a range.
class WordParagraphFormat final {
public:
    // Sets the alignment (wdAlignParagraph...) of every paragraph the range touches.
    void Alignment(int alignment);
    // The alignment of the first paragraph the range touches.
    int Alignment() const;

private:
    friend class WordRange;
    explicit WordParagraphFormat(const WordRange& range);
    std::shared_ptr<word::DocumentState> m_doc;
    word::Story* m_story;
    std::shared_ptr<word::RangeSpan> m_span;
};

// The tables of a document, reached through one of its ranges.
class WordTables final {
public:
    // Adds a table of rows x columns at the range (its text, when it has any, is replaced). The range
    // must lie outside every table. A new table has single borders and empty cells.
    WordTable Add(const WordRange& at, int rows, int columns);
    // Number of tables in the document.
    int Count() const;

private:
    friend class WordRange;
    explicit WordTables(std::shared_ptr<word::DocumentState> doc) : m_doc(std::move(doc)) {}
    std::shared_ptr<word::DocumentState> m_doc;
};

// A span of a document's text: of the document outside the tables, or of one table cell. Copies of a
// range are the same range (as references to one Word range are). Positions count characters; a
// paragraph mark and a table count one each.
class WordRange final {
public:
    // Inserts the text at the end of the range and extends the range over it. A line break ("\n", "\r"
    // or "\r\n") ends a paragraph; a tab stays a tab.
    void InsertAfter(const std::string& text);
    WordFont Font() const;
    WordParagraphFormat ParagraphFormat() const;
    // Collapses the range to its end (wdCollapseEnd) or its start (wdCollapseStart).
    void Collapse(int direction);
    WordTables Tables() const;
    // The inline pictures of the document, added at this range.
    WordInlineShapes InlineShapes() const;

    // The text of the range: paragraphs separated by "\n", a table as nothing.
    std::string Text() const;
    std::size_t Start() const;
    std::size_t End() const;

private:
    friend class WordDocument;
    friend class WordFont;
    friend class WordParagraphFormat;
    friend class WordTables;
    friend class WordCell;
    friend class WordInlineShapes;
    WordRange(std::shared_ptr<word::DocumentState> doc, word::Story* story, std::size_t start,
              std::size_t end);
    std::shared_ptr<word::DocumentState> m_doc;
    word::Story* m_story;
    std::shared_ptr<word::RangeSpan> m_span;
};

// An inline picture: a character of its paragraph, sized in points.
class WordInlineShape final {
public:
    // The size on the page; a new PNG shows its pixels at 96 per inch, an EMF its own frame.
    void Width(double points);
    void Height(double points);
    double Width() const;
    double Height() const;

private:
    friend class WordInlineShapes;
    WordInlineShape(std::shared_ptr<word::DocumentState> doc, word::PictureState* picture)
        : m_doc(std::move(doc)), m_picture(picture) {}
    std::shared_ptr<word::DocumentState> m_doc;
    word::PictureState* m_picture;
};

// The inline pictures of a document, reached through the range where the next one goes.
class WordInlineShapes final {
public:
    // Puts the picture of a PNG or EMF file at the range (its text, when it has any, is replaced). The file
    // is read now and saved with the document; a linked picture is not supported.
    WordInlineShape AddPicture(const std::string& fileName, bool linkToFile = false,
                               bool saveWithDocument = true);
    // Number of pictures in the document.
    int Count() const;

private:
    friend class WordRange;
    WordInlineShapes(std::shared_ptr<word::DocumentState> doc, word::Story* story,
                     std::shared_ptr<word::RangeSpan> span)
        : m_doc(std::move(doc)), m_story(story), m_span(std::move(span)) {}
    std::shared_ptr<word::DocumentState> m_doc;
    word::Story* m_story;
    std::shared_ptr<word::RangeSpan> m_span;
};

// The borders of a table.
class WordBorders final {
public:
    // The lines between the cells, and the frame around the table (wdLineStyle...).
    void InsideLineStyle(int style);
    void OutsideLineStyle(int style);
    int InsideLineStyle() const;
    int OutsideLineStyle() const;

private:
    friend class WordTable;
    WordBorders(std::shared_ptr<word::DocumentState> doc, word::TableState* table)
        : m_doc(std::move(doc)), m_table(table) {}
    std::shared_ptr<word::DocumentState> m_doc;
    word::TableState* m_table;
};

// One cell of a table.
class WordCell final {
public:
    // The cell's content.
    WordRange Range() const;

private:
    friend class WordTable;
    WordCell(std::shared_ptr<word::DocumentState> doc, word::Story* story)
        : m_doc(std::move(doc)), m_story(story) {}
    std::shared_ptr<word::DocumentState> m_doc;
    word::Story* m_story;
};

// One column of a table.
class WordColumn final {
public:
    // The column's width, points; a column whose width was never set takes an equal share of the page's
    // text width.
    void Width(double points);
    double Width() const;

private:
    friend class WordTable;
    WordColumn(std::shared_ptr<word::DocumentState> doc, word::TableState* table, int column)
        : m_doc(std::move(doc)), m_table(table), m_column(column) {}
    std::shared_ptr<word::DocumentState> m_doc;
    word::TableState* m_table;
    int m_column;
};

// A table of a document.
class WordTable final {
public:
    WordBorders Borders() const;
    // The cell at row and column, both counted from 1.
    WordCell Cell(int row, int column) const;
    int Rows() const;
    int Columns() const;
    // The column counted from 1.
    WordColumn Columns(int column) const;

private:
    friend class WordTables;
    WordTable(std::shared_ptr<word::DocumentState> doc, word::TableState* table)
        : m_doc(std::move(doc)), m_table(table) {}
    std::shared_ptr<word::DocumentState> m_doc;
    word::TableState* m_table;
};

// The page of a document: A4, portrait (wdOrientPortrait) unless turned to landscape.
class WordPageSetup final {
public:
    void Orientation(int orientation);
    int Orientation() const;
    // The page's width and the width between its margins, points, in the current orientation.
    double PageWidth() const;
    double TextWidth() const;

private:
    friend class WordDocument;
    explicit WordPageSetup(std::shared_ptr<word::DocumentState> doc) : m_doc(std::move(doc)) {}
    std::shared_ptr<word::DocumentState> m_doc;
};

// A document of the application: a new one (Add) or a file opened for the user to see (Open).
class WordDocument final {
public:
    // The whole document (outside and inside its tables).
    WordRange Range() const;
    WordPageSetup PageSetup() const;
    // Writes the document as a .docx under the file name; a name without an extension gets ".docx".
    // The file is replaced as a whole or not at all.
    void SaveAs(const std::string& fileName);
    // Closes the document without saving it; it can no longer be used.
    void Close();

private:
    friend class WordDocuments;
    explicit WordDocument(std::shared_ptr<word::DocumentState> doc) : m_doc(std::move(doc)) {}
    std::shared_ptr<word::DocumentState> m_doc;
};

struct WordApplicationState;

// The documents of the application.
class WordDocuments final {
public:
    // A new empty document.
    WordDocument Add();
    // Opens an existing file; once the application is visible it is shown in the user's word processor.
    WordDocument Open(const std::string& fileName, bool confirmConversions);
    int Count() const;

private:
    friend class WordApplication;
    explicit WordDocuments(std::shared_ptr<WordApplicationState> app) : m_app(std::move(app)) {}
    std::shared_ptr<WordApplicationState> m_app;
};

// The application. It starts hidden, with no documents.
class WordApplication final {
public:
    explicit WordApplication(UserInterface& ui);
    WordDocuments Documents() const;
    // Making the application visible hands the opened files to the user's word processor.
    void Visible(bool visible);
    bool Visible() const;
    // Ends the application: every document still open is closed without saving.
    void Quit();

private:
    std::shared_ptr<WordApplicationState> m_app;
};

} // namespace velkor
