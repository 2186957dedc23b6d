/*
 * Turns CSV text into rows of cells in two passes. Lines are first joined into records for as long
 * as their quote count stays odd, then each record is cut at its commas, with pieces of a quoted
 * cell glued together again before the quotes are removed. The cell accessor and the range checks
 * work on the finished rows.
 */
#include "config/CsvReaderByString.h"

#include <algorithm>

#include "config/ResourceManager.h"

namespace {

size_t CountQuotes(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '"')); }

// The cell accessor returns a reference, so a cell missing from a short row needs an object that
// outlives the call.
const std::string kEmpty;

}  // namespace

CsvReaderByString::CsvReaderByString(const std::string& parseString) {
    std::string record;
    // Quotes counted as lines join, so a long open cell costs no rescans.
    size_t quotes = 0;
    ResourceManager::Reader(parseString, [&](const std::string& line) {
        // A record still being joined holds at least one quote, so an empty one means that a new
        // record starts.
        if (!record.empty()) record += "/r/n" + line;
        else record = line;
        quotes += CountQuotes(line);
        // An odd count means a cell is still open: a line holding only "a with its one quote
        // waits, and a next line b" brings the count to 2 and closes the record.
        if (quotes % 2 == 1) return;
        rowAL.push_back(SplitRecord(record));
        record.clear();
        quotes = 0;
    });
    if (!record.empty()) throw CsvError("CSV文件的格式有错误");
    for (const auto& row : rowAL) colCount_ = std::max(colCount_, static_cast<int>(row.size()));
}

bool CsvReaderByString::IfOddQuota(const std::string& s) { return CountQuotes(s) % 2 == 1; }

bool CsvReaderByString::IfOddStartQuota(const std::string& s) {
    // When s is empty or all quotes the search finds nothing and returns npos, which min turns
    // into the full length.
    const size_t run = std::min(s.find_first_not_of('"'), s.size());
    return run % 2 == 1;
}

bool CsvReaderByString::IfOddEndQuota(const std::string& s) {
    const size_t last = s.find_last_not_of('"');
    const size_t run = last == std::string::npos ? s.size() : s.size() - last - 1;
    return run % 2 == 1;
}

std::string CsvReaderByString::GetHandleData(const std::string& cell) {
    if (cell.empty()) return cell;
    if (IfOddStartQuota(cell)) {
        if (!IfOddEndQuota(cell)) throw CsvError("数据引号无法匹配" + cell);
    } else if (cell.size() < 3 || cell[0] != '"') {
        return cell;
    }
    // A lone quote has no inside.
    if (cell.size() < 2) return {};
    std::string out;
    out.reserve(cell.size() - 2);
    // Walks the inside only, skipping the second quote of each pair: "a""b" becomes a"b. The test
    // on i + 2 keeps the closing quote from being taken as half of a pair.
    for (size_t i = 1; i + 1 < cell.size(); ++i) {
        out += cell[i];
        if (cell[i] == '"' && i + 2 < cell.size() && cell[i + 1] == '"') ++i;
    }
    return out;
}

std::vector<std::string> CsvReaderByString::SplitRecord(const std::string& record) const {
    std::vector<std::string> cells;
    bool open = false;
    std::string acc;
    size_t start = 0;
    for (;;) {
        const size_t comma = record.find(',', start);
        const std::string piece = record.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (open) {
            // The comma that split the pieces was part of the cell, so it goes back in: "a,b"
            // arrives as "a and b", and is stored as a,b without its quotes.
            acc += ',';
            acc += piece;
            if (IfOddEndQuota(piece)) {
                cells.push_back(GetHandleData(acc));
                open = false;
            }
        } else if (IfOddStartQuota(piece)) {
            // A piece made only of quotes can have the same odd run at both ends, so the total
            // must be even too: "a" has two quotes and closes, while """ has three and stays open.
            const bool closesItself = IfOddEndQuota(piece) && piece.size() >= 3 && !IfOddQuota(piece);
            if (closesItself) {
                cells.push_back(GetHandleData(piece));
            } else {
                open = true;
                acc = piece;
            }
        } else {
            cells.push_back(GetHandleData(piece));
        }
        // Tested after the piece is stored, so a record ending in a comma still gets its last,
        // empty cell: "a," gives two cells.
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (open) throw CsvError("数据格式有问题");
    return cells;
}

const std::string& CsvReaderByString::operator()(int row, int col) const {
    CheckRowValid(row);
    CheckColValid(col);
    const auto& cells = rowAL[static_cast<size_t>(row - 1)];
    if (static_cast<int>(cells.size()) < col) return kEmpty;
    return cells[static_cast<size_t>(col - 1)];
}

void CsvReaderByString::CheckRowValid(int row) const {
    if (row <= 0) throw CsvError("行数不能小于0");
    if (row > RowCount()) throw CsvError("没有当前行的数据");
}

void CsvReaderByString::CheckColValid(int col) const {
    if (col <= 0) throw CsvError("列数不能小于0");
    if (col > ColCount()) throw CsvError("没有当前列的数据");
}

void CsvReaderByString::CheckMaxRowValid(int maxRow) const {
    if (maxRow == 0 || maxRow < -1) throw CsvError("行数不能等于0或小于-1");
    if (maxRow > 0 && maxRow > RowCount()) throw CsvError("没有当前行的数据");
}

void CsvReaderByString::CheckMaxColValid(int maxCol) const {
    if (maxCol == 0 || maxCol < -1) throw CsvError("列数不能等于0或小于-1");
    if (maxCol > 0 && maxCol > ColCount()) throw CsvError("没有当前列的数据");
}
