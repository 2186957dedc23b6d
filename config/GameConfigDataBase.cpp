/*
 * Builds typed records from a CSV table by way of the reflected field list. The header row picks a
 * field for each column, then each data cell is converted to JSON according to its field's type
 * and handed to that field's reader, which writes it into the record. A "key" or "id" cell files
 * the record in the table. Errors leave ReadTable as exceptions, so the caller gets either the
 * whole table or none of it.
 */
#include "config/GameConfigDataBase.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

#include "config/CsvReaderByString.h"
#include "config/ResourceManager.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace {

enum class CellType { Int32, Int64, Text, Float, Other };

CellType TypeOf(const engine::FieldInfo& f) {
    if (f.typeName == typeid(int32_t).name()) return CellType::Int32;
    // int64_t may be long or long long depending on the platform, and these are distinct types
    // with distinct names, so both are accepted.
    if (f.typeName == typeid(int64_t).name() || f.typeName == typeid(long long).name()) return CellType::Int64;
    if (f.typeName == typeid(std::string).name()) return CellType::Text;
    if (f.typeName == typeid(float).name()) return CellType::Float;
    return CellType::Other;
}

std::string_view TrimView(std::string_view s) {
    const char* space = " \t\n\r\f\v";
    const size_t first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// A whole-cell integer: optional spaces around, an optional sign, decimal digits.
template <class I>
bool ParseInteger(const std::string& cell, I& out) {
    std::string_view s = TrimView(cell);
    // One sign at most: "+-5" is no number.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return false;
    }
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// A whole-cell number with "." as the decimal point whatever the locale; false otherwise.
bool ParseFloat(const std::string& cell, float& out) {
    const std::string_view s = TrimView(cell);
    if (s.empty()) return false;
    std::istringstream in{std::string(s)};
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    // Reaching the end proves the whole cell was used: "1.5x" reads 1.5 but stops before the 'x'
    // and is refused.
    if (in.fail() || !in.eof()) return false;
    // Beyond the float range the value has no float form.
    if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(v);
    return true;
}

// The cell as the JSON value the field's reader takes, and the record's key text.
engine::Json CellValue(CellType type, const std::string& cell, const std::string& column, int row,
                       std::string& keyText) {
    const auto fail = [&](const char* what) {
        return std::runtime_error("row " + std::to_string(row) + ", column \"" + column + "\": \"" + cell +
                                  "\" is not " + what);
    };
    switch (type) {
    case CellType::Int32: {
        int32_t v = 0;
        if (!ParseInteger(cell, v)) throw fail("a 32-bit whole number");
        // The key is made from the number, not from the cell, so "7", "+7" and "07" all give the
        // key "7" and collide as duplicates.
        keyText = std::to_string(v);
        return v;
    }
    case CellType::Int64: {
        int64_t v = 0;
        if (!ParseInteger(cell, v)) throw fail("a 64-bit whole number");
        keyText = std::to_string(v);
        return v;
    }
    case CellType::Text:
        keyText = cell;
        return cell;
    case CellType::Float: {
        float v = 0;
        // Unlike the integer cases, a cell that is empty or no number does not throw here but
        // counts as 0.
        if (!ParseFloat(cell, v)) v = 0;
        keyText = fmt::format("{}", v);
        return v;
    }
    case CellType::Other:
        break;
    }
    engine::Log::Info("error data type");
    throw std::runtime_error("column \"" + column + "\": the field's type cannot be read from a table");
}

}  // namespace

GameConfigDataBase::Table GameConfigDataBase::ReadTable(const std::string& file,
                                                        const std::vector<engine::FieldInfo>& fields,
                                                        const std::string& typeName, Maker make) {
    auto text = ResourceManager::Load<engine::TextAsset>(file);
    if (!text) throw std::runtime_error("GameConfigDataBase: no table \"" + file + "\"");
    const CsvReaderByString csv(text->text);
    if (csv.RowCount() < 1) throw std::runtime_error("GameConfigDataBase: \"" + file + "\" has no header row");
    // Holds the field of column c at index c - 1, resolved once so the data rows need no lookup by
    // name.
    std::vector<const engine::FieldInfo*> columns;
    for (int c = 1; c <= csv.ColCount(); ++c) {
        const std::string& header = csv(1, c);
        const engine::FieldInfo* f = engine::FindField(fields, header);
        if (!f) throw std::runtime_error("GameConfigDataBase: " + typeName + " has no field \"" + header + "\"");
        columns.push_back(f);
    }
    Table table;
    // Records start at row 3: row 1 is the header and row 2 is passed over, so a table of one or
    // two rows gives an empty result.
    for (int r = 3; r <= csv.RowCount(); ++r) {
        auto [record, object] = make();
        for (int c = 1; c <= csv.ColCount(); ++c) {
            const engine::FieldInfo& f = *columns[static_cast<size_t>(c - 1)];
            std::string keyText;
            const engine::Json value = CellValue(TypeOf(f), csv(r, c), f.name, r, keyText);
            // A new context for each cell, so the check below speaks of this cell alone.
            engine::ReadContext ctx(file);
            f.read(object, value, ctx);
            if (!ctx.ok()) throw std::runtime_error(ctx.ErrorText());
            // This is the one way into the table: without a "key" or "id" column the rows are
            // still converted and checked, but not kept. Filing happens as soon as the key cell is
            // read, and cells further right are written through object afterwards.
            if (f.name != "key" && f.name != "id") continue;
            if (!table.byKey.emplace(keyText, record).second)
                throw std::runtime_error("GameConfigDataBase: \"" + file + "\" has the key \"" + keyText + "\" twice");
            table.entries.push_back(record);
        }
    }
    return table;
}
