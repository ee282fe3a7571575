// Where the listing file is opened, searched for and deleted: "random" in the current directory of
// the current drive, be that a root directory or a subdirectory. A real kernel refuses a doubled
// backslash, and so does the simulated one.
#include "support.h"

namespace {

struct PlaceCase {
    const char* name;
    const char* current_directory;
    std::string listing;  // the full path of "random" there
};

const PlaceCase place_cases[] = {
    {"root_of_c", "C:\\", "C:\\RANDOM"},
    {"subdirectory", "C:\\WORK", "C:\\WORK\\RANDOM"},
    {"two_levels_down", "C:\\BBS\\ANSI", "C:\\BBS\\ANSI\\RANDOM"},
    {"root_of_d", "D:\\", "D:\\RANDOM"},
    {"subdirectory_of_d", "D:\\BBS", "D:\\BBS\\RANDOM"},
};

class ListingPlace : public test::ProgramTest, public ::testing::WithParamInterface<PlaceCase> {
protected:
    void SetUp() override {
        m.files.drives.insert(3);
        m.files.add_file("C:\\ANSI\\ONE.ANS", "one");
        m.files.add_directory(GetParam().current_directory);
        m.files.set_current_directory(GetParam().current_directory);
        redirect_output();
    }
};

TEST_P(ListingPlace, JobReadsAndTheCleanUpDeletesRandomInTheCurrentDirectory) {
    const std::string& listing = GetParam().listing;
    m.set_tail("C:\\ANSI C:\\OUT.ANS");
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(test::arguments_of(m, "open_read"), (std::vector<std::string>{listing, listing}));
    // Any entry of that name before the listing command (hidden, system, label, directory), and
    // only ordinary files in the clean-up.
    EXPECT_EQ(test::arguments_of(m, "find_first"), (std::vector<std::string>{listing + " 001E", listing + " 0000"}));
    EXPECT_EQ(test::arguments_of(m, "remove"), std::vector<std::string>{listing});
    EXPECT_EQ(m.files.bytes("C:\\OUT.ANS"), "one");
    EXPECT_EQ(program_output(), test::banner + "\r\nCopy C:\\ANSI\\ONE.ANS C:\\OUT.ANS\r\n");
    EXPECT_FALSE(m.files.exists(listing));
}

TEST_P(ListingPlace, CleanUpAloneDeletesAListingLeftThere) {
    const std::string& listing = GetParam().listing;
    m.files.add_file(listing, "OLD.ANS\r\n");
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(test::arguments_of(m, "remove"), std::vector<std::string>{listing});
    EXPECT_FALSE(m.files.exists(listing));
    EXPECT_EQ(report_output(), "");
}

INSTANTIATE_TEST_SUITE_P(Directories, ListingPlace, ::testing::ValuesIn(place_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
