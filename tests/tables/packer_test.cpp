/*
 * Checks the table packer on TSV text held in memory, so no table files are needed. One test feeds
 * broken headers and cells to the parser and checks the place and wording of the error; the other
 * parses, encodes and dumps a table with each column type and compares the resulting text.
 */
#include <gtest/gtest.h>

#include "tools/tablepack/TablePack.h"

namespace {

// A bad header or cell names its file, line and column.
TEST(TablePacker, RejectsBadInputWithItsPlace) {
    // Lines and columns count from 1; column 0 marks an error of the header as a whole. The
    // message is a fragment to be found in the full error text.
    struct Case {
        const char* tsv;
        int line, column;
        const char* message;
    };
    const Case cases[] = {
        {"id:int:key\tv:int\n1\t2\n\n2\tx\n", 4, 2, "column v: \"x\" is not a whole number"},
        {"id:int:key\tv:int\n1\t2147483648\n", 2, 2, "is not a whole number from -2147483648 to 2147483647"},
        {"id:int:key\tv:byte\n1\t256\n", 2, 2, "from 0 to 255"},
        {"id:int:key\tv:float\n1\t1.5x\n", 2, 2, "is not a number"},
        {"id:int:key\tv:bool\n1\tyes\n", 2, 2, "is not true, false, 1 or 0"},
        {"id:int:key\tv:int[]\n1\t1,,2\n", 2, 2, "empty list element"},
        {"id:int:key\tv:ulong\n1\t-1\n", 2, 2, "not an unsigned 64-bit number"},
        {"id:int:key\tv:int\n1\t2\t3\n", 2, 3, "row has 3 cells, the header 2"},
        {"id:int:key\tv:int\n1\n", 2, 2, "row has 1 cells, the header 2"},
        {"id:int:key\tv:int\n1\t2\n1\t3\n", 3, 1, "duplicate key 1"},
        {"id:int:key\tv:int\n\t3\n", 2, 1, "the key cell is empty"},
        {"id:int\tv:int\n1\t2\n", 1, 0, "exactly one column as key"},
        {"id:int:key\tv:string:key\n", 1, 2, "the key column must be a single int"},
        {"id:int:key\tv:long\n", 1, 2, "unknown column type \"long\""},
        {"id:int:key\tv:int:del\n", 1, 2, "unknown marker \"del\""},
        {"id:int:key\tv\n", 1, 2, "is not name:type"},
        {"", 1, 0, "no header line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tsv);
        try {
            tablepack::ParseTsv(c.tsv, "t.tsv");
            ADD_FAILURE() << "accepted";
        } catch (const tablepack::PackError& e) {
            EXPECT_EQ(e.file, "t.tsv");
            EXPECT_EQ(e.line, c.line);
            EXPECT_EQ(e.column, c.column);
            std::string prefix = "t.tsv:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": error: ";
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix such as "t.tsv:4:2: error: ".
            EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(TablePacker, DumpPrintsEveryTypeBack) {
    // The input starts with a byte order mark and has CRLF line ends, neither of which may reach
    // the names or cells. In the row with key 7, empty number cells come back as 0, and the bool
    // given as 0 as false. The dump shows c1 to c9 instead of the column names.
    const std::string tsv =
        "\xEF\xBB\xBFid:int:key\tb:byte\ts:short\tf:float\tok:bool\ttext:string:translate\tbig:ulong\tl:int[]\tn:string[]\r\n"
        "-1\t255\t-2\t0.25\ttrue\t两行\\n文本\t18446744073709551615\t1,-300,70000\ta,b\r\n"
        "7\t\t\t\t0\t\t\t\t\r\n";
    auto bytes = tablepack::Encode(tablepack::ParseTsv(tsv, "t.tsv"));
    EXPECT_EQ(tablepack::Dump("t", bytes),
              "c1:int:key\tc2:byte\tc3:short\tc4:float\tc5:bool\tc6:string:translate\tc7:ulong\tc8:int[]\tc9:string[]\n"
              "-1\t255\t-2\t0.25\ttrue\t两行\\n文本\t18446744073709551615\t1,-300,70000\ta,b\n"
              "7\t0\t0\t0\tfalse\t\t0\t\t\n");
}

}  // namespace
