/*
 * Pins down the CSV dialect that the tables are read with, from quoting and line breaks to cell
 * access. The constructor parses the whole text, so malformed input fails there and later calls
 * only read the finished rows. The static quote helpers are checked apart from the parser. Error
 * messages are compared word for word, which is why many tests catch the error instead of only
 * expecting a throw.
 */
#include <string>
#include <vector>

#include "config/CsvReaderByString.h"
#include "gtest/gtest.h"

namespace {

using Row = std::vector<std::string>;

TEST(CsvReaderTest, RecordsSplitIntoCells) {
    struct Case {
        std::string text;
        std::vector<Row> rows;
    };
    // A line break inside quotes, in either style, becomes the literal text /r/n. Doubled quotes
    // shrink to one, yet a cell of just two quotes keeps both. A blank line is a row with one
    // empty cell, a final line end adds no row, and empty text has no rows.
    const std::vector<Case> cases = {
        {"a,\"b\",d", {{"a", "b", "d"}}},
        {"a,\"b,c\",d", {{"a", "b,c", "d"}}},
        {"\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
        {"1,\"first\nsecond\",3", {{"1", "first/r/nsecond", "3"}}},
        {"1,\"first\r\nsecond\",3\r\nx", {{"1", "first/r/nsecond", "3"}, {"x"}}},
        {"\"\"", {{"\"\""}}},
        {"\"\"x\"\"", {{"\"x\""}}},
        {"\"a\"b\",c\"", {{"a\"b\",c"}}},
        {"a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {" a , b ", {{" a ", " b "}}},
        {",", {{"", ""}}},
        {"", {}},
        {"\",\"", {{","}}},
    };
    for (const Case& c : cases) {
        CsvReaderByString csv(c.text);
        EXPECT_EQ(csv.rowAL, c.rows) << "text: " << c.text;
    }
}

TEST(CsvReaderTest, MalformedTextFailsWithItsMessage) {
    struct Case {
        std::string text;
        std::string message;
    };
    // The first three texts hold 1, 1 and 3 quotes, and an odd total can never pair up.
    const std::vector<Case> cases = {
        {"1,\"never closed\n2,3", "CSV文件的格式有错误"},
        {"\"", "CSV文件的格式有错误"},
        {"\"a\"\"b", "CSV文件的格式有错误"},
        // Even in total, but the opening piece is never closed by an odd end.
        {"\"a,b\"c", "数据格式有问题"},
    };
    for (const Case& c : cases) {
        try {
            CsvReaderByString csv(c.text);
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const CsvError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << "text: " << c.text;
        }
    }
}

TEST(CsvReaderTest, CellCleaning) {
    EXPECT_EQ(CsvReaderByString::GetHandleData(""), "");
    EXPECT_EQ(CsvReaderByString::GetHandleData("ab"), "ab");
    // The outer quotes go and each inner pair becomes one, so four inner quotes leave two.
    EXPECT_EQ(CsvReaderByString::GetHandleData("\"a\"\"\"\"b\""), "a\"\"b");
    try {
        CsvReaderByString::GetHandleData("\"ab\"\"");
        ADD_FAILURE();
    } catch (const CsvError& e) {
        EXPECT_EQ(std::string(e.what()), "数据引号无法匹配\"ab\"\"");
    }
}

TEST(CsvReaderTest, QuotePredicates) {
    // The start and end checks look at the run of quotes at that edge, so one or three is odd and
    // two is even. IfOddQuota counts the whole text, and empty text counts as even.
    EXPECT_TRUE(CsvReaderByString::IfOddStartQuota("\"a"));
    EXPECT_FALSE(CsvReaderByString::IfOddStartQuota("\"\"a"));
    EXPECT_TRUE(CsvReaderByString::IfOddEndQuota("\"\"\""));
    EXPECT_FALSE(CsvReaderByString::IfOddEndQuota("a\"\""));
    EXPECT_TRUE(CsvReaderByString::IfOddQuota("\"a\"b\""));
    EXPECT_FALSE(CsvReaderByString::IfOddQuota(""));
}

TEST(CsvReaderTest, CellsByOneBasedRowAndColumn) {
    CsvReaderByString csv("a,b,c,d\ne,f\n");
    EXPECT_EQ(csv.RowCount(), 2);
    EXPECT_EQ(csv.ColCount(), 4);
    EXPECT_EQ(csv(1, 4), "d");
    EXPECT_EQ(csv(2, 2), "f");
    // The second row has two cells, but column 4 is within the table's width, so it reads as empty
    // text. Column 5 is beyond the width and throws.
    EXPECT_EQ(csv(2, 4), "");
    struct Case {
        int row, col;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{{0, 1, "行数不能小于0"},
                                           {3, 1, "没有当前行的数据"},
                                           {1, 0, "列数不能小于0"},
                                           {1, 5, "没有当前列的数据"}}) {
        try {
            (void)csv(c.row, c.col);
            ADD_FAILURE() << c.row << "," << c.col;
        } catch (const CsvError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // The row check lets -1 pass, although 0 and -2 throw. The upper bound is inclusive: 4 columns
    // allow column 4.
    EXPECT_NO_THROW(csv.CheckMaxRowValid(-1));
    EXPECT_NO_THROW(csv.CheckMaxColValid(4));
    EXPECT_THROW(csv.CheckMaxRowValid(0), CsvError);
    EXPECT_THROW(csv.CheckMaxRowValid(-2), CsvError);
    EXPECT_THROW(csv.CheckMaxRowValid(3), CsvError);
    EXPECT_THROW(csv.CheckMaxColValid(5), CsvError);
    EXPECT_EQ(CsvReaderByString("").ColCount(), 0);
}

}  // namespace
