// The real quarn program runs main.scp, whose on_error handler ignores every handled error, and
// which makes a.html and runs child.scp (b.html and c.html). When the child dies after b.html,
// the run still completes, but it cut work short: c.html stays in html/ and in htmlgen.log, so
// that no upload deletes it. The next run that completes without an error removes it. A run that
// fails leaves no pending list behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/fixtures/quarn_program_dir.h"
#include "tests/fixtures/temp_dir.h"

namespace {

constexpr std::string_view kComplete = "Script execution complete.\n";

class ListsProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.Ok()) << m_dir.Error(); }

    void Put(const std::string& name, const std::string& text) const {
        std::string error;
        ASSERT_TRUE(fixtures::WriteTextFile(m_dir.Project(name), text, &error)) << error;
    }
    std::string Read(const std::string& name) const {
        return fixtures::ReadTextFile(m_dir.Project(name)).value_or("<missing>");
    }
    bool Exists(const std::string& name) const {
        return std::filesystem::exists(m_dir.Project(name));
    }
    // Runs main.scp; its exit status, and its output in `output`.
    int Run(std::string& output) const { return m_dir.RunScript("main.scp", &output); }

    const fixtures::QuarnProgramDir m_dir{QUARN_BINARY};
};

TEST_F(ListsProgramTest, AnIgnoredFailureDeletesNothing) {
    Put("main.scp",
        "&defsub(\"on_error\"){&ignore()}&html(\"a.html\", 2){A}&runscript(\"child.scp\")");
    Put("child.scp", "&html(\"b.html\", 2){B}&html(\"c.html\", 2){C}");
    std::string output;
    ASSERT_EQ(Run(output), 0) << output;

    Put("child.scp", "&html(\"b.html\", 2){B2}&die()&html(\"c.html\", 2){C}");
    EXPECT_EQ(Run(output), 0);
    EXPECT_TRUE(output.ends_with(kComplete)) << output;
    EXPECT_EQ(Read("html/b.html"), "B2");
    EXPECT_EQ(Read("html/c.html"), "C");
    EXPECT_NE(Read("htmlgen.log").find("c.html\r\n"), std::string::npos) << Read("htmlgen.log");
    EXPECT_FALSE(Exists("htmlgen.new"));
    EXPECT_FALSE(Exists("dirgen.new"));

    Put("child.scp", "&html(\"b.html\", 2){B3}");
    EXPECT_EQ(Run(output), 0);
    EXPECT_TRUE(output.ends_with(kComplete)) << output;
    EXPECT_FALSE(Exists("html/c.html"));
    EXPECT_EQ(Read("htmlgen.log"), "b.html\r\na.html\r\n");
}

TEST_F(ListsProgramTest, AFailedRunLeavesNoPendingList) {
    Put("main.scp", "&html(\"a.html\", 2){A}&runscript(\"child.scp\")");
    Put("child.scp", "&directory(\"d\")&html(\"d/b.html\", 2){B}&die()");
    std::string output;
    EXPECT_NE(Run(output), 0);
    EXPECT_NE(output.find("ERROR 99- "), std::string::npos) << output;
    EXPECT_EQ(Read("html/d/b.html"), "B");
    EXPECT_FALSE(Exists("htmlgen.new"));
    EXPECT_FALSE(Exists("dirgen.new"));
    EXPECT_FALSE(Exists("htmlgen.log"));
}

}  // namespace
