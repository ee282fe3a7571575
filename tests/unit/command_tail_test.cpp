// The command tail as the program reads it from the prefix: blanks skipped, case folded, cut at CR
// or NUL, then taken as a usage request, a tail without a blank, or split into the two parts.
#include <algorithm>

#include "support.h"

namespace {

enum class Road { none, usage, no_output_name, job };

struct TailCase {
    const char* name;
    std::string bytes;  // at PSP:81h, a CR after them
    Road road;
    std::string source, output;
};

const TailCase tail_cases[] = {
    {"empty", "", Road::none, "", ""},
    {"blanks_only", "   ", Road::none, "", ""},
    {"question_mark", "?", Road::usage, "", ""},
    {"slash_question_mark", "/?", Road::usage, "", ""},
    {"leading_blanks_before_usage", "   /?", Road::usage, "", ""},
    {"blank_then_question_mark", " ?", Road::usage, "", ""},
    {"leading_tab_is_kept", "\t?", Road::no_output_name, "", ""},
    {"question_mark_and_word", "? x", Road::job, "?", "X"},
    {"minus_question_mark", "-?", Road::no_output_name, "", ""},
    {"two_question_marks", "??", Road::no_output_name, "", ""},
    {"slash_question_mark_and_letter", "/?x", Road::no_output_name, "", ""},
    {"slash_letter", "/a", Road::no_output_name, "", ""},
    {"tab_is_no_separator", "C:\\ANSI\tOUT.ANS", Road::no_output_name, "", ""},
    {"lower_case_upper_cased", "c:\\ansi c:\\screen.ans", Road::job, "C:\\ANSI", "C:\\SCREEN.ANS"},
    {"two_blanks", "DIR  OUT", Road::job, "DIR", " OUT"},
    {"trailing_blank", "DIR ", Road::job, "DIR", ""},
    {"three_words", "DIR ONE TWO", Road::job, "DIR", "ONE TWO"},
    {"leading_blanks_before_job", "  a b", Road::job, "A", "B"},
    {"high_bytes_unchanged", "\x80\xE9{z \xFF" "b~", Road::job, "\x80\xE9{Z", "\xFF" "B~"},
    {"nul_ends_the_tail", std::string("AB\0 CD", 6), Road::no_output_name, "", ""},
    {"nul_after_a_blank", std::string("AB \0CD", 6), Road::job, "AB", ""},
};

class CommandTail : public test::ProgramTest, public ::testing::WithParamInterface<TailCase> {};

TEST_P(CommandTail, ChoosesTheRoadAndSplitsAtTheFirstBlank) {
    const TailCase& c = GetParam();
    given_listing("PICKED.ANS\r\n");
    redirect_output();
    m.set_tail(c.bytes);
    EXPECT_EQ(run().status, c.road == Road::no_output_name ? 1 : 0);

    std::string after_banner = program_output().substr(test::banner.size());
    switch (c.road) {
    case Road::none: EXPECT_EQ(after_banner, ""); break;
    case Road::usage: EXPECT_EQ(after_banner, "\r\n" + texts::usage + "\r\n\r\n"); break;
    case Road::no_output_name: EXPECT_EQ(after_banner, texts::no_output_name + "\r\n"); break;
    case Road::job: {
        std::string copy = c.source + "\\PICKED.ANS " + c.output;
        EXPECT_EQ(after_banner, "\r\nCopy " + copy + "\r\n");
        ASSERT_EQ(m.execs.size(), 2u);
        EXPECT_EQ(m.execs[0].command, "DIR " + c.source + "\\*.* /b>random");
        EXPECT_EQ(m.execs[1].command, "copy " + copy);
        break;
    }
    }
    if (c.road != Road::job) {
        EXPECT_TRUE(m.execs.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CommandTail, ::testing::ValuesIn(tail_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The prefix holds 127 bytes after its count; a tail that fills them without a CR is read no
// further (the machine flags any read past them).
TEST_F(CommandTail, TailWithoutCarriageReturnIsReadNoFurtherThanThePrefix) {
    given_listing("");
    redirect_output();
    std::fill(m.psp.begin() + 0x81, m.psp.end(), 'x');
    EXPECT_EQ(run().status, 1);
    EXPECT_EQ(program_output(), test::banner + texts::no_output_name + "\r\n");
}

// Every byte of the prefix's 127 is tail, with no CR after them: blanks all the way are no
// argument at all, and a last byte after the blanks is still read.
struct FullPrefixCase {
    const char* name;
    char last;  // byte 127, after 126 blanks
    Road road;
};

const FullPrefixCase full_prefix_cases[] = {
    {"blanks_only_is_no_argument", ' ', Road::none},
    {"question_mark_last_is_the_usage", '?', Road::usage},
    {"letter_last_has_no_output_name", 'x', Road::no_output_name},
};

class FullPrefix : public test::ProgramTest, public ::testing::WithParamInterface<FullPrefixCase> {};

TEST_P(FullPrefix, TakesTheRoadOfItsBytesAlone) {
    const FullPrefixCase& c = GetParam();
    given_listing("PICKED.ANS\r\n");
    m.files.add_file("random", "OLD\r\n");
    redirect_output();
    std::fill(m.psp.begin() + 0x81, m.psp.end(), ' ');
    m.psp.back() = static_cast<uint8_t>(c.last);
    EXPECT_EQ(run().status, c.road == Road::no_output_name ? 1 : 0);
    std::string after_banner = program_output().substr(test::banner.size());
    const std::string printed[] = {"", "\r\n" + texts::usage + "\r\n\r\n", texts::no_output_name + "\r\n"};
    EXPECT_EQ(after_banner, printed[static_cast<int>(c.road)]);
    EXPECT_TRUE(m.execs.empty());
    EXPECT_EQ(m.files.exists("C:\\WORK\\RANDOM"), c.road == Road::usage);  // every other road cleans up
}

INSTANTIATE_TEST_SUITE_P(Table, FullPrefix, ::testing::ValuesIn(full_prefix_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
