#pragma once
#include <stdexcept>
#include <string>
#include <vector>

// Raised for malformed CSV text and for rows or columns out of range.
class CsvError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses a whole CSV table once, in the constructor, into rows of text cells; cells are then
// read by 1-based row and column. A quoted cell may hold commas, doubled quotes and line
// breaks; the lines of a multi-line cell are joined with the four characters "/r/n".
class CsvReaderByString {
public:
    // Parses the text; throws CsvError on malformed text, keeping nothing.
    explicit CsvReaderByString(const std::string& parseString);

    // Rows, header rows included.
    int RowCount() const { return static_cast<int>(rowAL.size()); }
    // Cells of the widest row.
    int ColCount() const { return colCount_; }
    // The cell at (row, col), 1-based; empty when the row is shorter. Throws CsvError for a
    // row or column outside the table.
    const std::string& operator()(int row, int col) const;

    void CheckRowValid(int row) const;
    void CheckColValid(int col) const;
    // -1 means no limit.
    void CheckMaxRowValid(int maxRow) const;
    void CheckMaxColValid(int maxCol) const;

    // An odd number of quote characters anywhere in s.
    static bool IfOddQuota(const std::string& s);
    // An odd run of quote characters at the start of s.
    static bool IfOddStartQuota(const std::string& s);
    // An odd run of quote characters at the end of s.
    static bool IfOddEndQuota(const std::string& s);
    // Unquotes a quoted cell (dropping the outer quotes and undoubling inner ones); throws
    // CsvError when its quotes do not match.
    static std::string GetHandleData(const std::string& cell);

    std::vector<std::vector<std::string>> rowAL;

private:
    std::vector<std::string> SplitRecord(const std::string& record) const;
    int colCount_ = 0;
};
